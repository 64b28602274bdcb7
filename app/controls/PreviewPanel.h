#pragma once
#include <wx/panel.h>

#include <functional>
#include <memory>

struct PreviewControls;
class Knob;
class Document;
class WaveDisplay;
class wxFlexGridSizer;
class wxSpinCtrl;
class wxSpinEvent;
class wxStaticText;
class wxToggleButton;

// Chooses what the keyboard plays (the sample, the wavetable or a sine) and
// holds the controls of the wavetable preview (position, travel speed and
// spectrum translation, each a knob with a numeric field in user units, and
// the spectrum keytrack switch) and of the sample preview (the loop switch).
// The knobs and switches write the preview controls that the audio thread
// reads; the owner keeps that struct alive for the panel's life.
class PreviewPanel : public wxPanel {
 public:
  // `wavetable` is the owner's current wavetable, read when the position
  // controls move the wavetable display's cursor.
  PreviewPanel(wxWindow* parent, PreviewControls& controls, const Document& document);

  // Called with the source (2 sample, 3 wavetable, 4 sine) when the user
  // presses a source button; the owner switches the source and calls
  // showSource when it changed.
  void setSourceHandler(std::function<void(int source)> handler) { sourceHandler_ = std::move(handler); }
  // The display whose cursor the position controls move.
  void setWavetableDisplay(WaveDisplay* display) { wavetableDisplay_ = display; }

  // Presses the button of `source` and shows only that source's controls;
  // with relayout the control grid is rebuilt and the panel laid out again.
  void showSource(int source, bool relayout);
  int source() const { return source_; }

  // The wavetable's cursor moved to wave `wave` of `waveCount` (fractional
  // when a selection starts inside a wave): the field shows the whole wave,
  // the knob the exact share.
  void showPosition(double wave, int waveCount);
  // Another table became current: the knob stays where it is, and the
  // Position field and the cursor show where that is in the new table.
  void followWavetable();

  // For the application's wheel routing.
  Knob* positionKnob() const { return positionKnob_; }
  wxSpinCtrl* positionField() const { return positionField_; }
  Knob* travelKnob() const { return travelKnob_; }
  Knob* spectrumKnob() const { return spectrumKnob_; }

  bool keytrack() const { return keytrack_; }
  bool loop() const { return loop_; }

 private:
  void createControls();
  void chooseSource(int source);
  void setSourceButtons();
  void rebuildGrid();
  void toggleKeytrack();
  void toggleLoop();

  void onPositionKnob(wxCommandEvent& event);
  void onPositionField(wxSpinEvent& event);
  void onTravelKnob(wxCommandEvent& event);
  void onTravelField(wxSpinEvent& event);
  void onSpectrumKnob(wxCommandEvent& event);
  void onSpectrumField(wxSpinEvent& event);
  // Puts the wavetable display's cursor at `sample` and repaints it.
  void moveCursor(int sample);
  void storeKnobs();

  PreviewControls& controls_;
  const Document& document_;
  std::function<void(int)> sourceHandler_;
  WaveDisplay* wavetableDisplay_ = nullptr;

  int source_ = 0;
  bool keytrack_ = true;
  bool loop_ = false;

  wxToggleButton* sampleButton_ = nullptr;
  wxToggleButton* wavetableButton_ = nullptr;
  wxToggleButton* sineButton_ = nullptr;
  wxStaticText* positionLabel_ = nullptr;
  wxStaticText* travelLabel_ = nullptr;
  wxStaticText* spectrumLabel_ = nullptr;
  Knob* positionKnob_ = nullptr;
  Knob* travelKnob_ = nullptr;
  Knob* spectrumKnob_ = nullptr;
  wxSpinCtrl* positionField_ = nullptr;
  wxSpinCtrl* travelField_ = nullptr;
  wxSpinCtrl* spectrumField_ = nullptr;
  wxToggleButton* keytrackButton_ = nullptr;
  wxStaticText* loopLabel_ = nullptr;
  wxToggleButton* loopButton_ = nullptr;
  wxFlexGridSizer* grid_ = nullptr;
};
