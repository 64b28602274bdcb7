// The wheel acts on the display or knob under the pointer, whatever has the
// focus, one step per notch: with the real pointer on the X server.
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/textctrl.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/WheelRouter.h"
#include "app/controls/Knob.h"
#include "app/controls/WaveDisplay.h"
#include "tests/gui/GuiTestSupport.h"

namespace {

// What the application does in FilterEvent.
struct WheelFilter : wxEventFilter {
  WheelRouter& router;
  explicit WheelFilter(WheelRouter& r) : router(r) { wxEvtHandler::AddFilter(this); }
  ~WheelFilter() override { wxEvtHandler::RemoveFilter(this); }
  int FilterEvent(wxEvent& event) override {
    if (event.GetEventType() == wxEVT_MOUSEWHEEL && router.route(static_cast<wxMouseEvent&>(event)))
      return Event_Processed;
    return Event_Skip;
  }
};

// One notch up or down with the X server's pointer at `screen`.
void realNotch(wxPoint screen, bool up) {
  const std::string command =
      "xdotool mousemove " + std::to_string(screen.x) + " " + std::to_string(screen.y) + " click " + (up ? "4" : "5");
  ASSERT_EQ(std::system(command.c_str()), 0);
}

TEST(WheelRouter, EachNotchStepsTheControlUnderThePointerOnce) {
  auto* frame = new wxFrame(nullptr, wxID_ANY, "Wheel", wxPoint(40, 40), wxSize(520, 320));
  auto* panel = new wxPanel(frame);
  auto* knob = new Knob(panel);
  knob->Move(20, 20);
  auto* display = new WaveDisplay(panel);
  display->SetSize(100, 20, 400, 150);
  std::vector<std::int16_t> samples(65536);
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<std::int16_t>((i * 37) % 20000);
  display->setData(samples.data(), samples.size());
  auto* text = new wxTextCtrl(panel, wxID_ANY, "focus here", wxPoint(20, 220), wxSize(200, 30));
  WheelRouter router([&] { return std::vector<wxWindow*>{display, knob}; });
  WheelFilter filter(router);
  frame->Show();
  ASSERT_TRUE(pumpEventsUntil([&] { return display->IsShownOnScreen() && knob->IsShownOnScreen(); }));
  display->resetView();
  text->SetFocus();
  pumpEventsUntil([] { return false; }, 200);

  // The knob: 0.2 per notch.
  knob->setValue(0.0);
  realNotch(knob->ClientToScreen(wxPoint(Knob::kSize / 2, Knob::kSize / 2)), true);
  ASSERT_TRUE(pumpEventsUntil([&] { return knob->getValue() > 0.0f; }));
  pumpEventsUntil([] { return false; }, 300);
  EXPECT_NEAR(knob->getValue(), 0.2, 1e-6);
  EXPECT_TRUE(text->HasFocus()) << "the focus stays where it was";

  // The display: one notch up zooms in by a factor of three.
  const float before = display->zoom();
  realNotch(display->ClientToScreen(wxPoint(200, 75)), true);
  ASSERT_TRUE(pumpEventsUntil([&] { return display->zoom() != before; }));
  pumpEventsUntil([] { return false; }, 300);
  EXPECT_FLOAT_EQ(display->zoom(), before / 3);

  // Outside every target the wheel is left to normal dispatch.
  wxMouseEvent elsewhere(wxEVT_MOUSEWHEEL);
  elsewhere.SetEventObject(text);
  elsewhere.SetPosition(wxPoint(5, 5));
  elsewhere.m_wheelRotation = 120;
  elsewhere.m_wheelDelta = 120;
  EXPECT_FALSE(router.route(elsewhere));
  EXPECT_NEAR(knob->getValue(), 0.2, 1e-6);

  // The same notch reported again (the canvas and its parent) steps once; a
  // later notch steps again.
  wxMouseEvent notch(wxEVT_MOUSEWHEEL);
  notch.SetEventObject(text);
  notch.SetPosition(text->ScreenToClient(knob->ClientToScreen(wxPoint(10, 10))));
  notch.m_wheelRotation = -120;
  notch.m_wheelDelta = 120;
  notch.SetTimestamp(1000);
  wxMouseEvent copy(notch), later(notch);
  later.SetTimestamp(1040);
  later.m_wheelRotation = 120;
  knob->setValue(0.6);
  EXPECT_TRUE(router.route(notch));
  EXPECT_TRUE(router.route(copy));
  EXPECT_NEAR(knob->getValue(), 0.4, 1e-6);
  EXPECT_TRUE(router.route(later));
  EXPECT_NEAR(knob->getValue(), 0.6, 1e-6);
  frame->Destroy();
}

}  // namespace
