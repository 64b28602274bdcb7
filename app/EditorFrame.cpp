#include "app/EditorFrame.h"

#include <wx/button.h>
#include <wx/evtloop.h>
#include <wx/gauge.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>

#include "app/DeviceLists.h"
#include "app/controls/Knob.h"
#include "app/controls/LibraryPanel.h"
#include "app/controls/LyricsPanel.h"
#include "app/controls/PreviewPanel.h"
#include "app/controls/SamplePanel.h"
#include "app/controls/VirtualKeyboard.h"
#include "app/controls/WaveDisplay.h"
#include "app/controls/WavetablePanel.h"
#include "core/device/ProtocolConstants.h"
#include "core/dsp/S2WTrace.h"
#include "core/model/Sample.h"
#include "core/model/Wavetable.h"
#include "core/shell/UserDataDirectory.h"
#include "ports/audio/AudioOutput.h"
#include "ports/midi/MidiInput.h"

namespace {
constexpr int kBorder = 2;
// Markers of the waveform displays that follow a playing preview.
constexpr int kWavetablePlaybackMarker = 1;
// Every waveform display draws its markers and ranges.
constexpr unsigned kDisplayOptions = 3;
}  // namespace

EditorFrame::EditorFrame(MidiTransport& transport)
    : wxFrame(nullptr, wxID_ANY, _("ZT3 Wavetable Editor"), wxDefaultPosition, wxDefaultSize, wxDEFAULT_FRAME_STYLE,
              "frame"),
      animationTimer_(this) {
  SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
  // Errors of the device link and the toolkit are read on the terminal, not
  // in dialogs in the middle of a transfer.
  delete wxLog::SetActiveTarget(new wxLogStderr(stdout));

  preferences_.setDirectory(userDataDirectory());
  preferences_.read();
  resolveDevices(preferences_);
  if (!preferences_.write()) wxMessageBox(_(Preferences::kWriteErrorMessage), _("Error"), wxOK | wxICON_WARNING, this);
  setTraceDirectory(preferences_.directory());
  // Lines of the user's dictionary that cannot be used stay in the file;
  // the user learns which they are.
  const UserDictionary::LoadReport pronunciations = pronunciations_.load();
  if (!pronunciations.error.empty()) wxLogWarning("%s", wxString::FromUTF8(pronunciations.error));
  for (const auto& problem : pronunciations.problems)
    wxLogWarning("%s, line %d: %s", wxString::FromUTF8(pronunciations_.path()), problem.line,
                 wxString::FromUTF8(problem.message));

  createMenus();
  createPanels();
  createStatusBar();

  Bind(wxEVT_TIMER, &EditorFrame::onAnimationTimer, this, animationTimer_.GetId());
  Bind(wxEVT_CLOSE_WINDOW, &EditorFrame::onClose, this);
  animationTimer_.Start(kAnimationMs);

  previewEngine_ = std::make_unique<PreviewEngine>(previewControls_);
  document_.attachVoice(previewEngine_.get());
  document_.addObserver([this](DocumentChange change) {
    // Another table: the Position field speaks of it. With no recording
    // beside it, it is what the user wants to hear and edit; the empty
    // sample side would play silence.
    if (change == DocumentChange::WAVETABLE) {
      previewPanel_->followWavetable();
      if (document_.wavetable() && !document_.sample()) setPreviewSource(PREVIEW_WAVETABLE);
    }
    if (change == DocumentChange::MODIFIED || change == DocumentChange::WAVETABLE || change == DocumentChange::MODE ||
        change == DocumentChange::SPEECH || change == DocumentChange::SAMPLE)
      updateCommands();
  });

  // The worker reports on its own thread; the window hears of it on its own.
  transferSink_ = std::make_unique<GuiTransferSink>(*this, *gauge_);
  DeviceWorker::Hooks hooks;
  hooks.stateChanged = [this](const DeviceState& state) { CallAfter([this, state] { onDeviceState(state); }); };
  hooks.busyChanged = [this](bool busy) { CallAfter([this, busy] { onDeviceBusy(busy); }); };
  deviceWorker_ = std::make_unique<DeviceWorker>(transport, *transferSink_, std::move(hooks));
  showDeviceStatus();
  openDevices();
  wavetablePanel_->display()->setOptions(kDisplayOptions);
  samplePanel_->display()->setOptions(kDisplayOptions);

  reset();
  setEditorMode(1);
  Centre(wxBOTH);
}

EditorFrame::~EditorFrame() {
  // A running job is cancelled; what it still reports finds no window.
  deviceWorker_.reset();
  // The panels let go of the document as they go: they must go before it.
  DestroyChildren();
  // The MIDI thread may still hand over a message until its port is shut.
  midiInput_.reset();
  previewEngine_->stopAndWait();
  animationTimer_.Stop();
  audioOutput_.reset();
  document_.attachVoice(nullptr);
}

void EditorFrame::createPanels() {
  keyboard_ = new VirtualKeyboard(this, wxID_ANY, wxDefaultPosition, wxSize(100, 90));
  keyboard_->setLowestKey(kLowestKey);
  keyboard_->Bind(EVT_KEYBOARD_NOTE_ON, [this](wxCommandEvent& e) { onKeyboardNote(e, true); });
  keyboard_->Bind(EVT_KEYBOARD_NOTE_OFF, [this](wxCommandEvent& e) { onKeyboardNote(e, false); });

  previewPanel_ = new PreviewPanel(this, previewControls_, document_);
  previewPanel_->setSourceHandler([this](int source) { setPreviewSource(source); });
  samplePanel_ = new SamplePanel(this, previewControls_, document_);
  wavetablePanel_ = new WavetablePanel(this, previewControls_, document_);
  wavetablePanel_->onDisplayPressed = [this] { setPreviewSource(PREVIEW_WAVETABLE); };
  wavetablePanel_->onPreviewPositionChanged = [this](float wave, int waveCount) {
    previewPanel_->showPosition(wave, waveCount);
  };
  previewPanel_->setWavetableDisplay(wavetablePanel_->display());
  connectSamplePanel();
  // The wavetable panel's menu leaves opening and saving to the frame.
  Bind(
      wxEVT_MENU, [this](wxCommandEvent&) { openWavetable(); }, wxID_OPEN);
  Bind(
      wxEVT_MENU, [this](wxCommandEvent&) { saveWavetable(); }, wxID_SAVE);
  lyricsPanel_ = new LyricsPanel(*this, pronunciations_);
  libraryPanel_ = new LibraryPanel(*this);
  libraryPanel_->onSlotsChanged = [this] {
    wavetablePanel_->setDestinations(libraryPanel_->destinations(kSlotKindUser));
    lyricsPanel_->setDestinations(libraryPanel_->destinations(kSlotKindSpeech));
  };
  wavetablePanel_->onSend = [this](int slot) { libraryPanel_->sendCurrentWavetable(slot); };

  leftColumn_ = new wxFlexGridSizer(2, 1, 0, 0);
  leftColumn_->AddGrowableCol(0);
  leftColumn_->Add(samplePanel_, 1, wxEXPAND | wxLEFT | wxRIGHT, kBorder);
  leftColumn_->Add(wavetablePanel_, 1, wxEXPAND | wxLEFT | wxRIGHT, kBorder);
  lyricsPanel_->Hide();

  auto* rightColumn = new wxFlexGridSizer(2, 1, 0, 0);
  rightColumn->AddGrowableRow(0);
  rightColumn->AddGrowableCol(0);
  rightColumn->Add(libraryPanel_, 1, wxEXPAND | wxLEFT | wxRIGHT, kBorder);
  rightColumn->Add(previewPanel_, 1, wxEXPAND | wxLEFT | wxRIGHT, kBorder);

  // Only the left column takes extra width; the one row takes all height.
  auto* top = new wxFlexGridSizer(1, 2, 0, 0);
  top->AddGrowableRow(0);
  top->AddGrowableCol(0);
  top->Add(leftColumn_, 1, wxEXPAND);
  top->Add(rightColumn, 1, wxEXPAND);

  auto* frameSizer = new wxFlexGridSizer(2, 1, 0, 0);
  frameSizer->AddGrowableRow(0);
  frameSizer->AddGrowableCol(0);
  frameSizer->Add(top, 1, wxEXPAND);
  frameSizer->Add(keyboard_, 1, wxEXPAND | wxALL, kBorder);
  SetSizer(frameSizer);
}

void EditorFrame::createStatusBar() {
  wxStatusBar* bar = CreateStatusBar(1, wxSTB_DEFAULT_STYLE, wxID_ANY, "status_line");
  gauge_ = new wxGauge(bar, wxID_ANY, 100, wxDefaultPosition, wxSize(150, bar->GetSize().GetHeight() - 10),
                       wxGA_HORIZONTAL | wxGA_SMOOTH, wxDefaultValidator, "gauge");
  // Stops the device job under way; shown only while there is one.
  cancel_ = new wxButton(bar, wxID_ANY, _("Cancel"), wxDefaultPosition,
                         wxSize(wxDefaultCoord, bar->GetSize().GetHeight() - 4), wxBU_EXACTFIT, wxDefaultValidator,
                         "cancel_device_job");
  cancel_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { deviceWorker_->cancel(); });
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  row->AddStretchSpacer();
  row->Add(gauge_, 0, wxALL, 5);
  row->Add(cancel_, 0, wxALIGN_CENTER_VERTICAL);
  row->AddSpacer(20);
  bar->SetSizer(row);
  gauge_->Hide();
  cancel_->Hide();
  GetSizer()->SetSizeHints(this);
}

void EditorFrame::openDevices() {
  midiInput_.reset();
  if (preferences_.keyboardIndex >= 0) {
    midiInput_ = std::make_unique<MidiInput>();
    midiInput_->setCallback(&EditorFrame::onMidiBytes, this);
    midiInput_->openPort(preferences_.keyboardIndex);
  }
  // One stream at a time: the old one closes before the new one opens.
  audioOutput_.reset();
  if (preferences_.audioOutIndex >= 0)
    audioOutput_ = std::make_unique<AudioOutput>(preferences_.audioOutIndex, kSampleRate,
                                                 &PreviewEngine::renderCallback, previewEngine_.get());
}

bool EditorFrame::stopPreview() {
  // Repaints go on while the voice fades out; user input and timers wait,
  // so that no other command runs in the middle of this one.
  return previewEngine_->stopAndWait([] {
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive()) loop->YieldFor(wxEVT_CATEGORY_UI);
  });
}

void EditorFrame::reset() {
  // A new start is silent; the voice no longer needs the stop to be safe.
  stopPreview();
  wavetablePanel_->showWavetable(nullptr);
  lyricsPanel_->clear();
  document_.clear();
  glow_.lastGlowSource = 1;
  if (previewSource_ != PREVIEW_SAMPLE) setPreviewSource(PREVIEW_SAMPLE);
}

void EditorFrame::setEditorMode(int mode) {
  if (mode == document_.mode() || (mode != kSampleMode && mode != kTextMode)) return;
  const bool text = mode == kTextMode;
  if (!text) lyricsPanel_->clear();
  document_.setMode(mode);
  wxWindow* lyrics = lyricsPanel_;
  wxWindow* sample = samplePanel_;
  wxWindow* shown = text ? lyrics : sample;
  wxWindow* hidden = text ? sample : lyrics;
  hidden->Hide();
  shown->Show();
  shown->Fit();
  // In text mode the lyrics keep their natural height and the wavetable
  // editor takes all the growth; in sample mode both share it.
  if (leftColumn_->IsRowGrowable(0)) leftColumn_->RemoveGrowableRow(0);
  if (leftColumn_->IsRowGrowable(1)) leftColumn_->RemoveGrowableRow(1);
  if (!text) leftColumn_->AddGrowableRow(0, 1);
  leftColumn_->AddGrowableRow(1, 1);
  leftColumn_->Replace(hidden, shown);
  leftColumn_->Layout();
  Layout();
  glow_.lastGlowSource = 0;
}

void EditorFrame::setPreviewSource(int source) {
  if (source == previewSource_) return;
  previewSource_ = source;
  previewPanel_->showSource(source, true);
}

bool EditorFrame::isModified() const { return document_.modified(); }

int EditorFrame::confirmDiscard() {
  return wxMessageBox(_("Discard changes?"), _("Confirmation"), wxYES_NO | wxICON_QUESTION, this);
}

std::vector<wxWindow*> EditorFrame::wheelTargets() const {
  return {wavetablePanel_->display(), samplePanel_->display(), previewPanel_->positionKnob(),
          previewPanel_->travelKnob(), previewPanel_->spectrumKnob()};
}

void EditorFrame::onEdit(EditCommand command) {
  const bool lyricsFocused = wxWindow::FindFocus() == lyricsPanel_->textField();
  switch (editTarget(command, document_.mode(), previewSource_, lyricsFocused)) {
    case EditTarget::WAVETABLE_PANEL:
      switch (command) {
        case EditCommand::SELECT_ALL:
          return wavetablePanel_->selectAll();
        case EditCommand::DESELECT_ALL:
          return wavetablePanel_->deselectAll();
        case EditCommand::CUT:
          return wavetablePanel_->cutWaves();
        case EditCommand::COPY:
          return wavetablePanel_->copyWaves();
        case EditCommand::PASTE:
          return wavetablePanel_->pasteWaves();
      }
      break;
    case EditTarget::LYRICS_TEXT: {
      wxTextCtrl* field = lyricsPanel_->textField();
      switch (command) {
        case EditCommand::SELECT_ALL:
          return field->SelectAll();
        case EditCommand::DESELECT_ALL:
          return field->SetSelection(field->GetInsertionPoint(), field->GetInsertionPoint());
        case EditCommand::CUT:
          return field->Cut();
        case EditCommand::COPY:
          return field->Copy();
        case EditCommand::PASTE:
          return field->Paste();
      }
      break;
    }
    case EditTarget::SAMPLE_PANEL:
      switch (command) {
        case EditCommand::SELECT_ALL:
          return samplePanel_->selectAll();
        case EditCommand::DESELECT_ALL:
          return samplePanel_->deselectAll();
        case EditCommand::CUT:
          return samplePanel_->cut();
        case EditCommand::COPY:
          return samplePanel_->copy();
        case EditCommand::PASTE:
          return samplePanel_->paste();
      }
      break;
    default:
      break;
  }
}

void EditorFrame::onKeyboardNote(wxCommandEvent& event, bool on) {
  previewEngine_->play(on ? previewSource_ : PREVIEW_RELEASE, event.GetInt());
}

void EditorFrame::onMidiBytes(const std::uint8_t* bytes, std::size_t count, void* frame) {
  // MIDI input thread: collect bytes, never touch a window here.
  auto* self = static_cast<EditorFrame*>(frame);
  self->midiParser_.feed(bytes, count, [self](const MidiKeyboardParser::Message& message) {
    self->CallAfter([self, message] { self->onMidiMessage(message); });
  });
}

void EditorFrame::onMidiMessage(const MidiKeyboardParser::Message& message) {
  // The external keyboard plays through the on-screen one, which shows the
  // key and sends the note event that starts or releases the voice.
  switch (keyboardAction(message, keyboard_->pressedKey())) {
    case KeyboardAction::PRESS:
      keyboard_->setKeyState(VirtualKeyboard::PRESSED_KEY, message.note, true);
      break;
    case KeyboardAction::RELEASE:
      keyboard_->setKeyState(VirtualKeyboard::PRESSED_KEY, -1, true);
      break;
    case KeyboardAction::NONE:
      break;
  }
}

void EditorFrame::onAnimationTimer(wxTimerEvent&) {
  previewEngine_->collectRetired();
  if (glow_.tick(previewSource_)) {
    const auto* t = GlowAnimation::kTint;
    WaveDisplay* display = wavetablePanel_->display();
    display->setBackground(t[0] * glow_.waveGlow, t[1] * glow_.waveGlow, t[2] * glow_.waveGlow);
    display->Refresh(false);
    WaveDisplay* sampleDisplay = samplePanel_->display();
    sampleDisplay->setBackground(t[0] * glow_.sampleGlow, t[1] * glow_.sampleGlow, t[2] * glow_.sampleGlow);
    sampleDisplay->Refresh(false);
  }
  followPlayback(previewEngine_->state());
}

void EditorFrame::followPlayback(int state) {
  const bool entering = state != lastEngineState_;
  lastEngineState_ = state;
  switch (state) {
    case PREVIEW_SAMPLE: {
      WaveDisplay* display = samplePanel_->display();
      if (entering) {
        display->setMarkerVisible(SampleEditor::kPlaybackMarker, true);
        updateCommands();
      }
      display->setMarker(SampleEditor::kPlaybackMarker, static_cast<float>(previewEngine_->samplePosition()),
                         SampleEditor::kPlaybackMarker);
      display->Refresh(false);
      break;
    }
    case PREVIEW_WAVETABLE: {
      WaveDisplay* display = wavetablePanel_->display();
      if (entering) {
        display->setMarkerVisible(kWavetablePlaybackMarker, true);
        updateCommands();
      }
      if (const Wavetable* table = document_.wavetable()) {
        const float wave = static_cast<float>(previewEngine_->wavetablePosition());
        display->setMarker(kWavetablePlaybackMarker, wave * table->header.waveLength, 0);
      }
      display->Refresh(false);
      break;
    }
    case ENGINE_IDLE:
      if (entering) {
        wavetablePanel_->display()->setMarkerVisible(kWavetablePlaybackMarker, false);
        wavetablePanel_->display()->Refresh(false);
        samplePanel_->display()->setMarkerVisible(SampleEditor::kPlaybackMarker, false);
        samplePanel_->display()->Refresh(false);
        updateCommands();
      }
      break;
    default:
      break;
  }
}
