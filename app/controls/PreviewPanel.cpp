/*
 * Lets the user pick the preview source and edit its controls, and copies knob and switch values
 * into the PreviewControls it was given. Each knob is paired with a numeric field: a change to
 * either updates the other through the unit conversions, and storeKnobs() then writes all three
 * knob values, so the knobs are what the preview gets and the fields are their display in user
 * units. Source clicks only go to the owner's handler, and the panel changes when showSource() is
 * called. Position changes also move the wavetable display's cursor.
 */
#include "app/controls/PreviewPanel.h"

#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/tglbtn.h>

#include "app/controls/Knob.h"
#include "app/controls/WaveDisplay.h"
#include "core/document/Document.h"
#include "core/model/Wavetable.h"
#include "core/view/KnobUnits.h"
#include "core/voice/PreviewControls.h"
#include "core/voice/PreviewEngine.h"

namespace {

constexpr int kGap = 5;
constexpr int kBorder = 2;
constexpr int kCursorMarker = 0;
constexpr int kInitialTravel = 4;  // passes per minute

wxSpinCtrl* makeField(wxWindow* parent, int min, int max, int initial) {
  return new wxSpinCtrl(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                        wxSP_ARROW_KEYS | wxALIGN_RIGHT, min, max, initial);
}

wxToggleButton* makeToggle(wxWindow* parent, const wxString& label, const wxString& tip) {
  auto* button = new wxToggleButton(parent, wxID_ANY, label);
  button->SetToolTip(tip);
  return button;
}

Knob* makeKnob(wxWindow* parent, bool bipolar, const wxString& tip) {
  auto* knob = new Knob(parent);
  knob->setBipolar(bipolar);
  knob->SetToolTip(tip);
  return knob;
}

// Valid only for EVT_KNOB_CHANGED events, whose client data is read here as a pointer to the
// knob's value.
double knobValueOf(const wxCommandEvent& event) { return *static_cast<const double*>(event.GetClientData()); }

}  // namespace

// The controls have to exist before storeKnobs() reads them. Knobs and switches are then written
// out once, so the shared struct agrees with the panel before the user touches anything.
PreviewPanel::PreviewPanel(wxWindow* parent, PreviewControls& controls, const Document& document)
    : wxPanel(parent), controls_(controls), document_(document) {
  createControls();
  storeKnobs();
  controls_.keytrack = keytrack_;
  controls_.loop = loop_;
  // The wavetable's controls take the most room; reserving it keeps the
  // panel's size, and so the window around it, steady when the source changes.
  showSource(PREVIEW_WAVETABLE, true);
  // Measured while the wavetable's controls are shown, so this has to stay between the two
  // showSource() calls.
  SetMinSize(GetBestSize());
  showSource(PREVIEW_SAMPLE, true);
}

void PreviewPanel::createControls() {
  auto* box = new wxStaticBoxSizer(wxVERTICAL, this, _("Preview:"));
  wxWindow* inner = box->GetStaticBox();

  sampleButton_ = makeToggle(inner, _("Sample"), _("Play the sample."));
  wavetableButton_ = makeToggle(inner, _("Wavetable"), _("Play the wavetable."));
  sineButton_ = makeToggle(inner, _("Sine"), _("Play a sine wave."));
  sampleButton_->Bind(wxEVT_TOGGLEBUTTON, [this](wxCommandEvent&) { chooseSource(PREVIEW_SAMPLE); });
  wavetableButton_->Bind(wxEVT_TOGGLEBUTTON, [this](wxCommandEvent&) { chooseSource(PREVIEW_WAVETABLE); });
  sineButton_->Bind(wxEVT_TOGGLEBUTTON, [this](wxCommandEvent&) { chooseSource(PREVIEW_SINE); });

  positionLabel_ = new wxStaticText(inner, wxID_ANY, _("Position"));
  travelLabel_ = new wxStaticText(inner, wxID_ANY, _("Travel"));
  spectrumLabel_ = new wxStaticText(inner, wxID_ANY, _("Spectrum"));
  positionKnob_ = makeKnob(inner, false, _("Set wavetable position."));
  travelKnob_ = makeKnob(inner, true, _("Set wavetable travel speed."));
  spectrumKnob_ = makeKnob(inner, true, _("Set spectrum translation."));
  // The position field counts the waves of the table shown, none until then.
  positionField_ = makeField(inner, 0, 0, 0);
  // The field's limits are the knob's full deflection in user units, the same in both directions.
  const int travelMax = kTravelUnits.fieldFor(1.0);
  travelField_ = makeField(inner, -travelMax, travelMax, kInitialTravel);
  // Set from the same constant as the field, so that both start at 4 passes per minute.
  travelKnob_->setValue(kTravelUnits.knobFor(kInitialTravel));
  const int spectrumMax = kSpectrumUnits.fieldFor(1.0);
  spectrumField_ = makeField(inner, -spectrumMax, spectrumMax, 0);

  positionKnob_->Bind(EVT_KNOB_CHANGED, &PreviewPanel::onPositionKnob, this);
  travelKnob_->Bind(EVT_KNOB_CHANGED, &PreviewPanel::onTravelKnob, this);
  spectrumKnob_->Bind(EVT_KNOB_CHANGED, &PreviewPanel::onSpectrumKnob, this);
  positionField_->Bind(wxEVT_SPINCTRL, &PreviewPanel::onPositionField, this);
  travelField_->Bind(wxEVT_SPINCTRL, &PreviewPanel::onTravelField, this);
  spectrumField_->Bind(wxEVT_SPINCTRL, &PreviewPanel::onSpectrumField, this);

  keytrackButton_ = makeToggle(inner, _("Keytrack"), _("Enable spectrum keytrack."));
  keytrackButton_->Bind(wxEVT_TOGGLEBUTTON, [this](wxCommandEvent&) { toggleKeytrack(); });
  loopLabel_ = new wxStaticText(inner, wxID_ANY, _("Loop sample"));
  loopButton_ = makeToggle(inner, _("On"), _("Loop the sample selection."));
  loopButton_->Bind(wxEVT_TOGGLEBUTTON, [this](wxCommandEvent&) { toggleLoop(); });
  keytrackButton_->SetValue(keytrack_);
  loopButton_->SetValue(loop_);

  auto* sources = new wxBoxSizer(wxHORIZONTAL);
  for (wxToggleButton* button : {sampleButton_, wavetableButton_, sineButton_}) {
    sources->Add(button, 1, wxEXPAND | wxALL, kBorder);
  }
  box->Add(sources, 0, wxEXPAND | wxALL, kBorder);
  // Three columns: rebuildGrid() relies on this to put each label, knob and field under one
  // another.
  grid_ = new wxFlexGridSizer(3, kGap, kGap);
  box->Add(grid_, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, kBorder);
  SetSizer(box);
}

// The buttons show the source the owner chose, so a click never changes
// them by itself: the toolkit's own toggle is undone before the owner hears
// of the click.
void PreviewPanel::chooseSource(int source) {
  setSourceButtons();
  if (sourceHandler_) sourceHandler_(source);
}

void PreviewPanel::setSourceButtons() {
  sampleButton_->SetValue(source_ == PREVIEW_SAMPLE);
  wavetableButton_->SetValue(source_ == PREVIEW_WAVETABLE);
  sineButton_->SetValue(source_ == PREVIEW_SINE);
}

void PreviewPanel::showSource(int source, bool relayout) {
  source_ = source;
  setSourceButtons();
  const bool wavetable = source == PREVIEW_WAVETABLE;
  for (wxWindow* w :
       std::initializer_list<wxWindow*>{positionLabel_, travelLabel_, spectrumLabel_, positionKnob_, travelKnob_,
                                        spectrumKnob_, positionField_, travelField_, spectrumField_, keytrackButton_}) {
    // Visibility changes even without relayout; the sizer's contents then stay as they were. For
    // the sine, both this group and the loop controls are hidden.
    w->Show(wavetable);
  }
  loopLabel_->Show(source == PREVIEW_SAMPLE);
  loopButton_->Show(source == PREVIEW_SAMPLE);
  if (relayout) {
    rebuildGrid();
    Layout();
  }
}

void PreviewPanel::rebuildGrid() {
  // False detaches the controls without destroying them; they belong to the static box and are
  // added again for a later source.
  grid_->Clear(false);
  const auto centred = wxSizerFlags().Center();
  if (source_ == PREVIEW_WAVETABLE) {
    // The order fills the grid row by row: three labels, three knobs, three fields. Keytrack then
    // starts a fourth row, under Position. The sine adds nothing and leaves the grid empty.
    for (wxWindow* w :
         std::initializer_list<wxWindow*>{positionLabel_, travelLabel_, spectrumLabel_, positionKnob_, travelKnob_,
                                          spectrumKnob_, positionField_, travelField_, spectrumField_}) {
      grid_->Add(w, centred);
    }
    grid_->Add(keytrackButton_, wxSizerFlags().Expand());
  } else if (source_ == PREVIEW_SAMPLE) {
    grid_->Add(loopLabel_, centred);
    grid_->Add(loopButton_, centred);
  }
}

void PreviewPanel::toggleKeytrack() {
  keytrack_ = !keytrack_;
  // The button is set from the member, so the two agree whatever state the toolkit's own toggle
  // left.
  keytrackButton_->SetValue(keytrack_);
  controls_.keytrack = keytrack_;
}

void PreviewPanel::toggleLoop() {
  loop_ = !loop_;
  loopButton_->SetValue(loop_);
  controls_.loop = loop_;
}

// Copies all three knobs whichever one changed, so a knob set from code must have its new value
// before this is called.
void PreviewPanel::storeKnobs() {
  controls_.position = positionKnob_->getValue();
  controls_.travel = travelKnob_->getValue();
  controls_.spectrum = spectrumKnob_->getValue();
}

void PreviewPanel::moveCursor(int sample) {
  // The display is optional: until setWavetableDisplay() is called, the position controls work
  // without a cursor.
  if (!wavetableDisplay_) return;
  wavetableDisplay_->setMarker(kCursorMarker, static_cast<float>(sample), 0);
  wavetableDisplay_->Refresh(false);
}

void PreviewPanel::showPosition(double wave, int waveCount) {
  // The range comes first, as a value outside the old range would not be kept. For wave 2.5 of 8
  // the field then shows 2, while the knob is set from 2.5.
  positionField_->SetRange(0, waveCount);
  positionField_->SetValue(static_cast<int>(wave));
  // Without waves there is no share to compute, so the knob keeps its value.
  if (waveCount > 0) positionKnob_->setValue(positionUnits(waveCount).knobFor(wave));
  storeKnobs();
}

void PreviewPanel::followWavetable() {
  const Wavetable* table = document_.wavetable();
  const int waveCount = table ? table->header.waveCount : 0;
  // The knob is read but not moved, so the shared controls need no update. A missing or empty
  // table gives wave 0.
  const int wave = waveCount > 0 ? positionUnits(waveCount).fieldFor(positionKnob_->getValue()) : 0;
  positionField_->SetRange(0, waveCount);
  positionField_->SetValue(wave);
  // The cursor counts samples, not waves: wave 3 of a table with 128 samples per wave puts it at
  // 384.
  if (table) moveCursor(wave * table->header.waveLength);
}

void PreviewPanel::onPositionKnob(wxCommandEvent& event) {
  // Skip() lets other handlers of this event run as well.
  event.Skip();
  // Stored before the table is checked, so the position reaches the preview controls even when
  // there is no table to show it in.
  storeKnobs();
  const Wavetable* table = document_.wavetable();
  if (!table || table->header.waveCount == 0) return;
  const int waveCount = table->header.waveCount;
  const int wave = positionUnits(waveCount).fieldFor(knobValueOf(event));
  positionField_->SetRange(0, waveCount);
  positionField_->SetValue(wave);
  moveCursor(wave * table->header.waveLength);
}

void PreviewPanel::onPositionField(wxSpinEvent& event) {
  const Wavetable* table = document_.wavetable();
  if (!table || table->header.waveCount == 0) return;
  // The reverse path: the typed wave number sets the knob, and only then does storeKnobs() pass
  // the knob's value on. Without waves the entry has no effect on the knob or the controls.
  positionKnob_->setValue(positionUnits(table->header.waveCount).knobFor(event.GetPosition()));
  storeKnobs();
  moveCursor(event.GetPosition() * table->header.waveLength);
}

void PreviewPanel::onTravelKnob(wxCommandEvent& event) {
  event.Skip();
  storeKnobs();
  // The preview controls already hold the knob's own value; the field only shows it converted to a
  // whole number of user units.
  travelField_->SetValue(kTravelUnits.fieldFor(knobValueOf(event)));
}

void PreviewPanel::onTravelField(wxSpinEvent& event) {
  // The knob must be set before storeKnobs(), which reads the knob and not the field.
  travelKnob_->setValue(kTravelUnits.knobFor(event.GetPosition()));
  storeKnobs();
}

void PreviewPanel::onSpectrumKnob(wxCommandEvent& event) {
  event.Skip();
  storeKnobs();
  // As with travel, the field follows the knob and is not read back into it.
  spectrumField_->SetValue(kSpectrumUnits.fieldFor(knobValueOf(event)));
}

void PreviewPanel::onSpectrumField(wxSpinEvent& event) {
  spectrumKnob_->setValue(kSpectrumUnits.knobFor(event.GetPosition()));
  storeKnobs();
}
