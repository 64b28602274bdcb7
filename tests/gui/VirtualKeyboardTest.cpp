// The on-screen keyboard played with the real pointer on the X server, and
// what it paints, read back from the screen.
#include <gtest/gtest.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/sizer.h>
#include <wx/uiaction.h>

#include <vector>

#include "app/controls/VirtualKeyboard.h"
#include "tests/gui/GuiTestSupport.h"

namespace {

struct Heard {
  bool on;
  int note;
  bool operator==(const Heard&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Heard& h) { return out << (h.on ? "on " : "off ") << h.note; }

// A frame holding a keyboard 600 x 90 pixels with lowest key 24, as the
// editor sets it up; every note event that reaches the frame is recorded.
class KeyboardFrame {
 public:
  KeyboardFrame() {
    frame = new wxFrame(nullptr, wxID_ANY, "Keyboard", wxPoint(600, 600), wxDefaultSize);
    keyboard = new VirtualKeyboard(frame, wxID_ANY, wxDefaultPosition, wxSize(600, 90));
    keyboard->SetMinSize(wxSize(600, 90));
    keyboard->setLowestKey(24);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(keyboard, 0, wxALL, 20);
    frame->SetSizerAndFit(sizer);
    frame->Bind(EVT_KEYBOARD_NOTE_ON, [this](wxCommandEvent& e) { record(e, true); });
    frame->Bind(EVT_KEYBOARD_NOTE_OFF, [this](wxCommandEvent& e) { record(e, false); });
    keyboard->Bind(wxEVT_PAINT, [this](wxPaintEvent& e) {
      ++paints;
      e.Skip();
    });
    frame->Show();
    EXPECT_TRUE(pumpEventsUntil([&] { return keyboard->IsShownOnScreen() && paints > 0; }));
  }
  // Gone from the screen and deleted before the test returns, so that no
  // event still pending for it reaches handlers that point into this object,
  // and the next test's windows are not drawn over.
  ~KeyboardFrame() {
    frame->Hide();
    pumpEventsUntil([] { return false; }, 100);
    delete frame;
  }

  void record(wxCommandEvent& e, bool on) {
    EXPECT_EQ(e.GetEventObject(), keyboard);
    heard.push_back({on, e.GetInt()});
  }

  wxPoint screenAt(int x, int y) const { return keyboard->ClientToScreen(wxPoint(x, y)); }

  // Moves the real pointer and lets the events arrive.
  void moveTo(wxPoint p) {
    sim.MouseMove(p);
    settle();
  }
  static void settle() {
    pumpEventsUntil([] { return false; }, 60);
  }

  wxImage paintAndGrab() {
    const int before = paints;
    keyboard->Refresh();
    EXPECT_TRUE(pumpEventsUntil([&] { return paints > before; }));
    settle();
    const wxSize size = keyboard->GetClientSize();
    wxClientDC window(keyboard);
    wxBitmap bitmap(size.x, size.y, 24);
    wxMemoryDC memory(bitmap);
    memory.Blit(0, 0, size.x, size.y, &window, 0, 0);
    memory.SelectObject(wxNullBitmap);
    return bitmap.ConvertToImage();
  }

  wxFrame* frame;
  VirtualKeyboard* keyboard;
  wxUIActionSimulator sim;
  std::vector<Heard> heard;
  int paints = 0;
};

TEST(VirtualKeyboard, ClickPlaysTheKeyUnderThePointer) {
  KeyboardFrame k;
  struct Case {
    int x, y;
    int note;
  } cases[] = {{20, 80, 26}, {12, 10, 25}, {120, 80, 36}};
  for (const Case& c : cases) {
    k.heard.clear();
    k.moveTo(k.screenAt(c.x, c.y));
    k.sim.MouseDown();
    ASSERT_TRUE(pumpEventsUntil([&] { return k.heard.size() == 1; })) << c.x << ", " << c.y;
    EXPECT_EQ(k.keyboard->pressedKey(), c.note);
    k.sim.MouseUp();
    ASSERT_TRUE(pumpEventsUntil([&] { return k.heard.size() == 2; }));
    EXPECT_EQ(k.heard, (std::vector<Heard>{{true, c.note}, {false, c.note}})) << c.x << ", " << c.y;
    EXPECT_EQ(k.keyboard->pressedKey(), -1);
  }
}

TEST(VirtualKeyboard, DragPlaysEveryKeyCrossedAndReleasesOutside) {
  KeyboardFrame k;
  // Along the lower half: D (16..31), E (32..47), F (48..63), then below the
  // keyboard, where the pointer is over no key of the window.
  k.moveTo(k.screenAt(20, 80));
  k.sim.MouseDown();
  KeyboardFrame::settle();
  for (int x : {24, 36, 40, 52}) k.moveTo(k.screenAt(x, 80));
  k.moveTo(k.screenAt(52, 200));
  k.sim.MouseUp();
  ASSERT_TRUE(pumpEventsUntil([&] { return !k.heard.empty() && !k.heard.back().on && !k.keyboard->HasCapture(); }));
  const std::vector<Heard> expected{{true, 26}, {false, 26}, {true, 28}, {false, 28}, {true, 29}, {false, 29}};
  EXPECT_EQ(k.heard, expected);
  EXPECT_EQ(k.keyboard->pressedKey(), -1);
}

TEST(VirtualKeyboard, OwnerPressesAndMarksKeys) {
  KeyboardFrame k;
  k.keyboard->setKeyState(VirtualKeyboard::MARKED_KEY, 25, false);
  EXPECT_TRUE(k.heard.empty()) << "marking a key plays nothing";
  k.keyboard->setKeyState(VirtualKeyboard::PRESSED_KEY, 26, true);
  k.keyboard->setKeyState(VirtualKeyboard::PRESSED_KEY, 26, false);
  EXPECT_EQ(k.heard, (std::vector<Heard>{{true, 26}}));

  // What the keys look like: the pressed D, the marked C sharp, plain white
  // and black keys, the outlines and the highlight on a black key.
  const wxImage image = k.paintAndGrab();
  struct Spot {
    const char* what;
    int x, y;
    unsigned char r, g, b;
  } spots[] = {
      {"pressed D", 22, 70, 255, 102, 102},
      {"marked C sharp", 15, 30, 165, 255, 135},
      {"white C", 4, 70, 255, 252, 248},
      {"black D sharp", 33, 30, 0, 0, 0},
      {"outline between C and D", 16, 70, 0, 0, 0},
      {"highlight down the D sharp", 29, 30, 192, 192, 192},
      {"highlight along the D sharp", 35, 45, 192, 192, 192},
  };
  for (const Spot& s : spots) {
    EXPECT_EQ(image.GetRed(s.x, s.y), s.r) << s.what;
    EXPECT_EQ(image.GetGreen(s.x, s.y), s.g) << s.what;
    EXPECT_EQ(image.GetBlue(s.x, s.y), s.b) << s.what;
  }

  k.keyboard->setKeyState(VirtualKeyboard::PRESSED_KEY, -1, true);
  EXPECT_EQ(k.heard.back(), (Heard{false, -1}));
  EXPECT_EQ(k.keyboard->pressedKey(), -1);
}

}  // namespace
