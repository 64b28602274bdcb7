// A knob turned with the real pointer on the X server.
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/uiaction.h>

#include <vector>

#include "app/controls/Knob.h"
#include "tests/gui/GuiTestSupport.h"

namespace {

TEST(Knob, DragAndDoubleClickWithThePointer) {
  auto* frame = new wxFrame(nullptr, wxID_ANY, "Knob", wxPoint(40, 40), wxSize(200, 200));
  auto* panel = new wxPanel(frame);
  auto* knob = new Knob(panel);
  knob->Move(80, 80);
  knob->setValue(0.5);
  // The change event reaches the parent, carrying the new value.
  std::vector<double> reported;
  panel->Bind(EVT_KNOB_CHANGED, [&](wxCommandEvent& e) {
    EXPECT_EQ(e.GetEventObject(), knob);
    reported.push_back(*static_cast<double*>(e.GetClientData()));
  });
  frame->Show();
  ASSERT_TRUE(pumpEventsUntil([&] { return knob->IsShownOnScreen(); }));
  EXPECT_EQ(knob->GetSize(), wxSize(Knob::kSize, Knob::kSize));

  wxUIActionSimulator sim;
  const wxPoint centre = knob->ClientToScreen(wxPoint(Knob::kSize / 2, Knob::kSize / 2));
  sim.MouseMove(centre);
  pumpEventsUntil([] { return false; }, 100);
  sim.MouseDown();
  pumpEventsUntil([] { return false; }, 100);
  sim.MouseMove(centre + wxPoint(0, -4));  // starts the drag
  ASSERT_TRUE(pumpEventsUntil([&] { return knob->HasCapture(); }));
  EXPECT_TRUE(reported.empty()) << "starting a drag changes nothing";
  sim.MouseMove(centre + wxPoint(0, -10));
  ASSERT_TRUE(pumpEventsUntil([&] { return !reported.empty(); }));
  sim.MouseUp();
  ASSERT_TRUE(pumpEventsUntil([&] { return !knob->HasCapture(); }));
  EXPECT_NEAR(knob->getValue(), 0.6, 1e-6) << "ten pixels up turn a unipolar knob by 0.1";
  EXPECT_NEAR(reported.back(), 0.6, 1e-9);

  // Double-click resets, and reports it.
  knob->setBipolar(true);
  const std::size_t before = reported.size();
  sim.MouseDblClick();
  ASSERT_TRUE(pumpEventsUntil([&] { return reported.size() > before && knob->getValue() == 0.0f; }));
  EXPECT_EQ(reported.back(), 0.0);
  pumpEventsUntil([] { return false; }, 100);
  EXPECT_FALSE(knob->HasCapture());

  // The wheel as the application hands it over: one notch, Shift for finer.
  knob->setValue(0.9);
  wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
  wheel.m_wheelRotation = 120;
  wheel.m_wheelDelta = 120;
  wheel.SetShiftDown(true);
  knob->onWheel(wheel);
  EXPECT_NEAR(knob->getValue(), 0.95, 1e-6);
  EXPECT_NEAR(reported.back(), 0.95, 1e-9);
  frame->Destroy();
}

}  // namespace
