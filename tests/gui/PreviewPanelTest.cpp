// The preview panel on a real X server: its buttons clicked with the real
// pointer, its knobs and fields kept in step, and the controls it writes for
// the audio thread.
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/tglbtn.h>
#include <wx/uiaction.h>

#include <memory>
#include <vector>

#include "app/controls/Knob.h"
#include "app/controls/PreviewPanel.h"
#include "app/controls/WaveDisplay.h"
#include "core/document/Document.h"
#include "core/model/Wavetable.h"
#include "core/voice/PreviewControls.h"
#include "core/voice/PreviewEngine.h"
#include "tests/gui/GuiTestSupport.h"

namespace {

template <typename T>
T* childLabelled(wxWindow* parent, const wxString& label) {
  for (wxWindow* child : parent->GetChildren()) {
    if (auto* found = dynamic_cast<T*>(child); found && found->GetLabel() == label) return found;
    if (T* found = childLabelled<T>(child, label)) return found;
  }
  return nullptr;
}

// The fields in the order they are created: position, travel, spectrum.
std::vector<wxSpinCtrl*> fieldsOf(wxWindow* parent) {
  std::vector<wxSpinCtrl*> fields;
  for (wxWindow* child : parent->GetChildren()) {
    if (auto* field = dynamic_cast<wxSpinCtrl*>(child)) fields.push_back(field);
    for (wxSpinCtrl* inner : fieldsOf(child)) fields.push_back(inner);
  }
  return fields;
}

// The panel in a frame, with the owner's side wired as the main window does
// it: a source button switches the source only when it differs.
class PanelFrame {
 public:
  PanelFrame() {
    frame = new wxFrame(nullptr, wxID_ANY, "Preview", wxPoint(30, 30), wxDefaultSize);
    panel = new PreviewPanel(frame, controls, document);
    display = new WaveDisplay(frame);
    display->SetMinSize(wxSize(300, 60));
    panel->setWavetableDisplay(display);
    panel->setSourceHandler([this](int source) {
      chosen.push_back(source);
      if (source != previewSource) {
        previewSource = source;
        panel->showSource(source, true);
      }
    });
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(panel, 0, wxEXPAND);
    sizer->Add(display, 0, wxEXPAND);
    frame->SetSizerAndFit(sizer);
    frame->Show();
    EXPECT_TRUE(pumpEventsUntil([&] { return panel->IsShownOnScreen(); }));
    const auto fields = fieldsOf(panel);
    EXPECT_EQ(fields.size(), 3u);
    position = fields.at(0);
    travel = fields.at(1);
    spectrum = fields.at(2);
  }
  // Gone from the screen and deleted before the test returns, so that no
  // event still pending for it reaches handlers that point into this object,
  // and the next test's windows are not drawn over.
  ~PanelFrame() {
    frame->Hide();
    pumpEventsUntil([] { return false; }, 100);
    delete frame;
  }

  wxToggleButton* button(const char* label) {
    auto* found = childLabelled<wxToggleButton>(panel, label);
    EXPECT_NE(found, nullptr) << label;
    return found;
  }

  // Clicks the middle of a window with the real pointer.
  void click(wxWindow* window) {
    const wxRect r = window->GetScreenRect();
    sim.MouseMove(r.GetLeft() + r.width / 2, r.GetTop() + r.height / 2);
    pumpEventsUntil([] { return false; }, 60);
    sim.MouseClick();
    pumpEventsUntil([] { return false; }, 150);
  }

  // The user types a value into a field and confirms it.
  void type(wxSpinCtrl* field, int value) {
    click(field);
    sim.KeyDown('A', wxMOD_CONTROL);
    sim.KeyUp('A', wxMOD_CONTROL);
    sim.Text(wxString::Format("%d", value).utf8_str());
    sim.Char(WXK_RETURN);
    pumpEventsUntil([&] { return field->GetValue() == value; });
    pumpEventsUntil([] { return false; }, 100);
  }

  // One wheel notch as the application hands it to a knob.
  static void notch(Knob* knob, int direction) {
    wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
    wheel.m_wheelRotation = 120 * direction;
    wheel.m_wheelDelta = 120;
    knob->onWheel(wheel);
  }

  PreviewControls controls;
  Document document;
  wxFrame* frame;
  PreviewPanel* panel;
  WaveDisplay* display;
  wxSpinCtrl* position;
  wxSpinCtrl* travel;
  wxSpinCtrl* spectrum;
  wxUIActionSimulator sim;
  int previewSource = PREVIEW_SAMPLE;
  std::vector<int> chosen;
};

std::unique_ptr<Wavetable> tableOf(int waveCount, int waveLength) {
  auto table = std::make_unique<Wavetable>();
  table->header.waveCount = static_cast<std::uint16_t>(waveCount);
  table->header.waveLength = static_cast<std::uint16_t>(waveLength);
  return table;
}

TEST(PreviewPanel, StartsOnTheSampleWithTravelFourAndKeytrack) {
  PanelFrame p;
  EXPECT_EQ(p.panel->source(), PREVIEW_SAMPLE);
  EXPECT_TRUE(p.button("Sample")->GetValue());
  EXPECT_FALSE(p.button("Wavetable")->GetValue());
  EXPECT_FALSE(p.button("Sine")->GetValue());
  EXPECT_TRUE(p.button("On")->IsShown());
  EXPECT_FALSE(p.panel->travelKnob()->IsShown());
  EXPECT_EQ(p.travel->GetValue(), 4);
  EXPECT_FLOAT_EQ(p.panel->travelKnob()->getValue(), 4.0f / 240);
  EXPECT_TRUE(p.panel->travelKnob()->bipolar());
  EXPECT_TRUE(p.panel->spectrumKnob()->bipolar());
  EXPECT_FALSE(p.panel->positionKnob()->bipolar());
  EXPECT_EQ(p.position->GetMax(), 0) << "no table shown yet";
  // The audio thread sees the same from the start.
  EXPECT_FLOAT_EQ(p.controls.travel, 4.0f / 240);
  EXPECT_TRUE(p.controls.keytrack);
  EXPECT_FALSE(p.controls.loop);
}

TEST(PreviewPanel, SourceButtonsShowTheOwnersChoice) {
  PanelFrame p;
  p.click(p.button("Sample"));
  EXPECT_EQ(p.chosen, std::vector<int>{PREVIEW_SAMPLE});
  EXPECT_TRUE(p.button("Sample")->GetValue()) << "pressing the source already chosen leaves it pressed";

  p.click(p.button("Wavetable"));
  EXPECT_EQ(p.chosen.back(), PREVIEW_WAVETABLE);
  EXPECT_FALSE(p.button("Sample")->GetValue());
  EXPECT_TRUE(p.button("Wavetable")->GetValue());
  EXPECT_TRUE(p.panel->positionKnob()->IsShownOnScreen());
  EXPECT_TRUE(p.spectrum->IsShownOnScreen());
  EXPECT_TRUE(p.button("Keytrack")->IsShownOnScreen());
  EXPECT_FALSE(p.button("On")->IsShown());

  p.click(p.button("Sine"));
  EXPECT_TRUE(p.button("Sine")->GetValue());
  EXPECT_FALSE(p.button("Wavetable")->GetValue());
  EXPECT_FALSE(p.panel->positionKnob()->IsShown());
  EXPECT_FALSE(p.button("On")->IsShown());

  // Without the owner's consent nothing changes.
  p.panel->setSourceHandler({});
  p.click(p.button("Sample"));
  EXPECT_TRUE(p.button("Sine")->GetValue());
  EXPECT_FALSE(p.button("Sample")->GetValue());
}

TEST(PreviewPanel, SwitchesInvertOnEachClick) {
  PanelFrame p;
  p.click(p.button("On"));
  EXPECT_TRUE(p.button("On")->GetValue());
  EXPECT_TRUE(p.controls.loop);
  p.click(p.button("On"));
  EXPECT_FALSE(p.button("On")->GetValue());
  EXPECT_FALSE(p.controls.loop);

  p.panel->showSource(PREVIEW_WAVETABLE, true);
  pumpEventsUntil([&] { return p.button("Keytrack")->IsShownOnScreen(); });
  p.click(p.button("Keytrack"));
  EXPECT_FALSE(p.button("Keytrack")->GetValue());
  EXPECT_FALSE(p.controls.keytrack);
  p.click(p.button("Keytrack"));
  EXPECT_TRUE(p.button("Keytrack")->GetValue());
  EXPECT_TRUE(p.controls.keytrack);
}

TEST(PreviewPanel, TypedFieldsSetTheKnobs) {
  PanelFrame p;
  p.document.setWavetable(tableOf(64, 256));
  p.panel->showSource(PREVIEW_WAVETABLE, true);
  p.panel->showPosition(0, 64);
  pumpEventsUntil([&] { return p.travel->IsShownOnScreen(); });
  struct Case {
    const char* what;
    wxSpinCtrl* field;
    Knob* knob;
    const std::atomic<float>& control;
    int typed;
    double knobValue;
  } cases[] = {
      {"travel, four passes per second", p.travel, p.panel->travelKnob(), p.controls.travel, 240, 1.0},
      {"travel backwards", p.travel, p.panel->travelKnob(), p.controls.travel, -120, -0.5},
      {"spectrum, full", p.spectrum, p.panel->spectrumKnob(), p.controls.spectrum, 64, 1.0},
      {"spectrum, half", p.spectrum, p.panel->spectrumKnob(), p.controls.spectrum, 32, 0.5},
      {"position, a quarter through", p.position, p.panel->positionKnob(), p.controls.position, 16, 0.25},
  };
  for (const Case& c : cases) {
    p.type(c.field, c.typed);
    EXPECT_FLOAT_EQ(c.knob->getValue(), c.knobValue) << c.what;
    EXPECT_FLOAT_EQ(c.control, c.knobValue) << c.what;
  }
  EXPECT_EQ(p.display->marker(0).position, 16 * 256) << "the cursor goes to the wave typed";
}

TEST(PreviewPanel, TurnedKnobsShowUserUnits) {
  PanelFrame p;
  p.document.setWavetable(tableOf(64, 128));
  Knob* position = p.panel->positionKnob();
  Knob* travel = p.panel->travelKnob();
  Knob* spectrum = p.panel->spectrumKnob();

  // One notch turns a knob by 0.2.
  travel->setValue(-0.3);
  PanelFrame::notch(travel, -1);
  EXPECT_EQ(p.travel->GetValue(), -120);
  EXPECT_FLOAT_EQ(p.controls.travel, -0.5f);

  spectrum->setValue(0.3);
  PanelFrame::notch(spectrum, 1);
  EXPECT_EQ(p.spectrum->GetValue(), 32);
  EXPECT_FLOAT_EQ(p.controls.spectrum, 0.5f);

  position->setValue(0.9);
  PanelFrame::notch(position, 1);
  EXPECT_EQ(p.position->GetMax(), 64);
  EXPECT_EQ(p.position->GetValue(), 64) << "the whole table";
  EXPECT_EQ(p.display->marker(0).position, 64 * 128) << "the cursor at the end of the table";
  EXPECT_FLOAT_EQ(p.controls.position, 1.0f);

  PanelFrame::notch(position, -1);
  EXPECT_EQ(p.position->GetValue(), 51) << "0.8 of 64 waves, rounded down";
  EXPECT_EQ(p.display->marker(0).position, 51 * 128);

  // Without a table the position knob still reaches the audio thread, but
  // there is no wave to show.
  p.document.setWavetable(nullptr);
  PanelFrame::notch(position, -1);
  EXPECT_FLOAT_EQ(p.controls.position, 0.6f);
  EXPECT_EQ(p.position->GetValue(), 51);
}

TEST(PreviewPanel, CursorOfTheWavetablePanelSetsThePosition) {
  PanelFrame p;
  p.panel->showPosition(10.5, 42);
  EXPECT_EQ(p.position->GetMax(), 42);
  EXPECT_EQ(p.position->GetValue(), 10);
  EXPECT_FLOAT_EQ(p.panel->positionKnob()->getValue(), 10.5f / 42);
  EXPECT_FLOAT_EQ(p.controls.position, 10.5f / 42);
}

}  // namespace
