// The wave display on a real X server: what it paints, read back from the
// screen, and what a drag with the real pointer reports.
#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/sizer.h>
#include <wx/uiaction.h>

#include <cstdint>
#include <vector>

#include "app/controls/WaveDisplay.h"
#include "tests/gui/GuiTestSupport.h"

namespace {

constexpr int kWidth = 400;
constexpr int kHeight = 300;

struct Rgb {
  int r, g, b;
};

// A frame whose only child is a display kWidth x kHeight pixels; the owner's
// share of the wiring (the left button) is bound as a panel would.
class DisplayFrame {
 public:
  DisplayFrame() {
    frame = new wxFrame(nullptr, wxID_ANY, "Wave display", wxPoint(20, 20), wxDefaultSize);
    display = new WaveDisplay(frame);
    display->SetMinSize(wxSize(kWidth, kHeight));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(display, 1, wxEXPAND);
    frame->SetSizerAndFit(sizer);
    display->Bind(wxEVT_LEFT_DOWN, &WaveDisplay::onLeftDown, display);
    display->Bind(wxEVT_PAINT, [this](wxPaintEvent& e) {
      ++paints;
      e.Skip();
    });
  }
  ~DisplayFrame() { frame->Destroy(); }

  // Shows the frame, waits for a paint after every change made so far and
  // reads back what the X server shows in the window, top row first.
  std::vector<Rgb> paintAndRead() {
    if (!frame->IsShown()) frame->Show();
    const int before = paints;
    display->Refresh();
    if (!pumpEventsUntil([&] { return paints > before && display->IsShownOnScreen(); })) return {};
    pumpEventsUntil([] { return false; }, 100);  // let the server take the swapped buffer
    const wxSize size = display->GetClientSize();
    wxScreenDC screen;
    wxBitmap bitmap(size.x, size.y, 24);
    wxMemoryDC memory(bitmap);
    const wxPoint origin = display->ClientToScreen(wxPoint(0, 0));
    memory.Blit(0, 0, size.x, size.y, &screen, origin.x, origin.y);
    memory.SelectObject(wxNullBitmap);
    const wxImage image = bitmap.ConvertToImage();
    width = size.x;
    height = size.y;
    std::vector<Rgb> pixels;
    pixels.reserve(static_cast<std::size_t>(size.x) * size.y);
    for (int y = 0; y < size.y; ++y) {
      for (int x = 0; x < size.x; ++x)
        pixels.push_back(Rgb{image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)});
    }
    return pixels;
  }

  wxFrame* frame;
  WaveDisplay* display;
  int paints = 0;
  int width = 0, height = 0;
};

bool near(Rgb a, Rgb b, int tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

TEST(WaveDisplay, HalfScaleSquareFillsTheMiddleHalfOfTheRows) {
  // Period 4: every pixel column of the whole-run view holds both extremes.
  std::vector<std::int16_t> samples(4096);
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = (i / 2) % 2 ? 16384 : -16384;
  DisplayFrame f;
  f.display->setBackground(0, 0, 1);
  f.display->setData(samples.data(), samples.size());
  // In the middle of pixel column 200 (10.24 samples per pixel).
  f.display->setMarker(5, 2048 + 5.12f, 0);
  f.display->setMarkerColour(5, 0, 1, 0, 1);
  f.display->setMarkerFlags(5, MARKER_VISIBLE);
  f.frame->Show();
  ASSERT_TRUE(pumpEventsUntil([&] { return f.display->width() == kWidth; }));
  f.display->resetView();
  const std::vector<Rgb> pixels = f.paintAndRead();
  ASSERT_FALSE(pixels.empty()) << "the display did not paint";
  ASSERT_EQ(f.width, kWidth);
  auto at = [&](double fx, double fy) {
    return pixels[static_cast<std::size_t>(fy * f.height) * f.width + static_cast<std::size_t>(fx * f.width)];
  };
  const Rgb fill{191, 31, 15};  // (0.75, 0.12, 0.06)
  const Rgb blue{0, 0, 255};
  struct Case {
    double fy;  // row, as a share of the height from the top
    bool filled;
  } rows[] = {{0.22, false}, {0.28, true}, {0.4, true}, {0.6, true}, {0.72, true}, {0.78, false}};
  for (const Case& row : rows) {
    for (double fx : {0.05, 0.3, 0.7, 0.95}) {
      const Rgb p = at(fx, row.fy);
      EXPECT_TRUE(near(p, row.filled ? fill : blue, 12))
          << "row " << row.fy << " column " << fx << ": " << p.r << ", " << p.g << ", " << p.b;
    }
  }
  // The marker line crosses the fill at the middle column.
  const Rgb line = at(0.5 + 0.5 / kWidth, 0.5);
  EXPECT_GT(line.g, 200) << line.r << ", " << line.g << ", " << line.b;
  EXPECT_LT(line.r, 60);
  // The top band tints the background without hiding it.
  const Rgb top = at(0.3, 0.02);
  EXPECT_GT(top.b, 200);
  EXPECT_FALSE(near(top, blue, 3)) << "the translucent band is drawn";
}

TEST(WaveDisplay, DragWithThePointerSelectsAndReports) {
  std::vector<std::int16_t> samples(kWidth * 10);
  DisplayFrame f;
  f.display->setData(samples.data(), samples.size());
  f.display->setOptions(WaveDisplayModel::kOptionPressSelects | WaveDisplayModel::kOptionDragSelects);
  std::vector<int> markerEvents, rangeEvents;
  long lastMaxOffset = -1;
  f.display->Bind(EVT_WAVEDISPLAY_MARKER, [&](wxCommandEvent& e) {
    markerEvents.push_back(e.GetInt());
    EXPECT_EQ(e.GetClientData(), &f.display->marker(e.GetInt()));
  });
  f.display->Bind(EVT_WAVEDISPLAY_RANGE, [&](wxCommandEvent& e) {
    rangeEvents.push_back(e.GetInt());
    EXPECT_EQ(e.GetClientData(), &f.display->range(0));
  });
  f.display->Bind(EVT_WAVEDISPLAY_SCROLL, [&](wxCommandEvent& e) { lastMaxOffset = e.GetExtraLong(); });
  f.frame->Show();
  ASSERT_TRUE(pumpEventsUntil([&] { return f.display->IsShownOnScreen() && f.display->width() == kWidth; }));
  f.display->resetView();
  // Nine tenths of a notch (a = 9) at the left edge: one sample per pixel.
  wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
  wheel.m_wheelRotation = 540;
  wheel.m_wheelDelta = 120;
  f.display->onWheel(wheel);
  ASSERT_FLOAT_EQ(f.display->zoom(), 1.0f);
  EXPECT_EQ(lastMaxOffset, kWidth * 10 - kWidth) << "the scroll event carries the scroll extent";

  wxUIActionSimulator sim;
  const wxPoint origin = f.display->ClientToScreen(wxPoint(0, 0));
  const int y = kHeight / 2;
  sim.MouseMove(origin + wxPoint(100, y));
  pumpEventsUntil([] { return false; }, 100);
  sim.MouseDown();
  ASSERT_TRUE(pumpEventsUntil([&] { return f.display->dragKind() == DRAG_SELECT; }));
  EXPECT_TRUE(f.display->HasCapture());
  EXPECT_EQ(f.display->getMarkerPosition(0), 100.0f);
  for (int x : {120, 160, 200}) {
    sim.MouseMove(origin + wxPoint(x, y));
    pumpEventsUntil([&] { return f.display->getMarkerPosition(0) == static_cast<float>(x); }, 2000);
  }
  sim.MouseUp();
  ASSERT_TRUE(pumpEventsUntil([&] { return f.display->dragKind() == DRAG_NONE; }));
  EXPECT_FALSE(f.display->HasCapture());
  EXPECT_EQ(f.display->getMarkerPosition(0), 200.0f);
  EXPECT_TRUE(f.display->isRangeVisible(0));
  const auto [start, end] = f.display->getRange(0);
  EXPECT_EQ(start, 120.0f) << "the selection opens where the pointer first moved";
  EXPECT_EQ(end, 200.0f);
  ASSERT_GE(markerEvents.size(), 4u);
  EXPECT_GE(rangeEvents.size(), 4u);
  for (int index : markerEvents) EXPECT_EQ(index, 0);
}

}  // namespace
