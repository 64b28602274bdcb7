#pragma once
#include <wx/frame.h>
#include <wx/timer.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/GuiTransferSink.h"
#include "core/document/Document.h"
#include "core/shell/EditRouting.h"
#include "core/shell/GlowAnimation.h"
#include "core/shell/MidiKeyboardParser.h"
#include "core/shell/Preferences.h"
#include "core/shell/UserPronunciations.h"
#include "core/voice/PreviewControls.h"
#include "core/voice/PreviewEngine.h"
#include "ports/device/DeviceWorker.h"

class AudioOutput;
class LibraryPanel;
class LyricsPanel;
class MidiInput;
class MidiTransport;
class PreviewPanel;
class SamplePanel;
class VirtualKeyboard;
class WavetablePanel;
class Sample;
class Wavetable;
class WaveDisplay;
class wxButton;
class wxFlexGridSizer;
class wxGauge;
class wxMenuBar;
class wxWindow;

// The editor's main window. It owns the document (the current sample,
// wavetable and speech table), the preview engine with its audio output, the
// MIDI keyboard input and the device worker that talks to the module; it
// hosts every panel and the on-screen keyboard, builds the menus and routes
// their commands, and animates the displays while a preview plays.
class EditorFrame : public wxFrame {
 public:
  // Animation ticks.
  static constexpr int kAnimationMs = 10;
  static constexpr int kSampleRate = 44100;
  static constexpr int kLowestKey = 24;

  // The module is searched for on the ports of `transport`.
  explicit EditorFrame(MidiTransport& transport);
  ~EditorFrame() override;

  // Silences the preview, clears every panel and lets go of the current
  // objects; the preview source returns to the sample.
  void reset();
  // 1 sample mode (sample panel shown), 2 text mode (lyrics panel shown).
  void setEditorMode(int mode);
  void setPreviewSource(int source);
  bool isModified() const;
  // "Discard changes?" with Yes and No; the button pressed (wxYES or wxNO).
  int confirmDiscard();
  // Enables every command of the menus and panels from the document's, the
  // preview's and the device's state, all in one table.
  void updateCommands();
  // Hands a job to the device worker; false, and the user told, while
  // another one runs.
  bool startDeviceJob(DeviceWorker::Job job);
  // Fades the preview out and waits until it is silent; false when the
  // audio stream did not get there within five seconds.
  bool stopPreview();

  int editorMode() const { return document_.mode(); }
  int previewSource() const { return previewSource_; }
  Document& document() { return document_; }
  Wavetable* currentWavetable() const { return document_.wavetable(); }
  Sample* currentSample() const { return document_.sample(); }
  PreviewEngine& previewEngine() { return *previewEngine_; }
  PreviewControls& previewControls() { return previewControls_; }
  Preferences& preferences() { return preferences_; }
  DeviceWorker& deviceWorker() { return *deviceWorker_; }
  const DeviceState& deviceState() const { return deviceState_; }
  const AudioOutput* audioOutput() const { return audioOutput_.get(); }
  bool hasAudioOutput() const { return audioOutput_ != nullptr; }
  bool hasMidiKeyboard() const { return midiInput_ != nullptr; }

  SamplePanel* samplePanel() const { return samplePanel_; }
  LyricsPanel* lyricsPanel() const { return lyricsPanel_; }
  WavetablePanel* wavetablePanel() const { return wavetablePanel_; }
  LibraryPanel* libraryPanel() const { return libraryPanel_; }
  PreviewPanel* previewPanel() const { return previewPanel_; }
  VirtualKeyboard* keyboard() const { return keyboard_; }

  // The windows the mouse wheel goes to, whatever has the focus, in the
  // order they are tried: waveform displays first, then knobs.
  std::vector<wxWindow*> wheelTargets() const;

  // How the backup commands ask for a folder: the folder dialog, unless
  // replaced (the platform's folder dialog tells its choice only to a user).
  using FolderChooser = std::function<wxString(const wxString& message, long style)>;
  void setFolderChooser(FolderChooser chooser) { chooseFolder_ = std::move(chooser); }

  // File commands, also reached from the wavetable panel's menu.
  void openWavetable();
  void openWavetableFile(const wxString& path);
  void saveWavetable();
  void saveWavetableAs();
  // Reads a WAV file (the user settles its channels), makes it the current
  // recording and converts its sound into the current wavetable, named
  // after the file. Also for files dropped on the editor.
  void importSampleFile(const wxString& path);
  // Reads a wavetable WAV of other synthesizers into the current table.
  void importWavetableWavFile(const wxString& path);

 private:
  // The folder dialog; empty on Cancel.
  wxString askForFolder(const wxString& message, long style);
  // Writes the current table to its path and reports the outcome; true once written.
  bool writeCurrentWavetable();
  void createMenus();
  void createPanels();
  void createStatusBar();
  void openDevices();

  // Bound to the menus.
  void onNewWavetable(bool text);
  void onEdit(EditCommand command);
  void onExit(wxCommandEvent& event);
  void onClose(wxCloseEvent& event);
  void onPreferences(wxCommandEvent& event);
  void onScanDevices(wxCommandEvent& event);
  void onImportSample();
  void onExportSample();
  void onImportWavetableWav();
  void onExportWavetableWav();
  // The sample panel's hooks, and WAV files dropped on the wavetable display.
  void connectSamplePanel();
  void onImportText(wxCommandEvent& event);
  void onExportText(wxCommandEvent& event);
  void onUpgradeFirmware(wxCommandEvent& event);
  void onBackUpModule(wxCommandEvent& event);
  void onRestoreModule(wxCommandEvent& event);
  void onCalibrate(wxCommandEvent& event);
  void onAbout(wxCommandEvent& event);

  // The module: what the device worker reports, on the GUI thread.
  void onDeviceState(const DeviceState& state);
  void onDeviceBusy(bool busy);
  void showDeviceStatus();

  // Keyboards and animation.
  void onKeyboardNote(wxCommandEvent& event, bool on);
  static void onMidiBytes(const std::uint8_t* bytes, std::size_t count, void* frame);
  void onMidiMessage(const MidiKeyboardParser::Message& message);
  void onAnimationTimer(wxTimerEvent& event);
  void followPlayback(int state);

  Document document_;
  int previewSource_ = PREVIEW_SAMPLE;
  GlowAnimation glow_;
  int lastEngineState_ = ENGINE_STOPPED;
  DeviceState deviceState_;
  bool deviceBusy_ = false;
  FolderChooser chooseFolder_ = [this](const wxString& message, long style) { return askForFolder(message, style); };

  Preferences preferences_;
  // The user's own pronunciations, read before the panels that use them are made.
  UserPronunciations pronunciations_;
  PreviewControls previewControls_;
  std::unique_ptr<PreviewEngine> previewEngine_;
  std::unique_ptr<AudioOutput> audioOutput_;
  std::unique_ptr<MidiInput> midiInput_;
  MidiKeyboardParser midiParser_;  // MIDI input thread only
  wxTimer animationTimer_;

  // Own command identifiers of the menus.
  int idNewWavetable_, idNewTextWavetable_, idOpen_, idSave_, idSaveAs_;
  int idImportSample_, idExportSample_, idImportWavetableWav_, idExportWavetableWav_, idImportText_, idExportText_;
  int idSelectAll_, idDeselectAll_;
  int idUndo_ = wxID_NONE, idRedo_ = wxID_NONE;
  int idScanDevices_, idUpgradeFirmware_, idCalibrate_, idBackUp_, idRestore_;

  // Windows.
  VirtualKeyboard* keyboard_ = nullptr;
  PreviewPanel* previewPanel_ = nullptr;
  SamplePanel* samplePanel_ = nullptr;
  WavetablePanel* wavetablePanel_ = nullptr;
  LyricsPanel* lyricsPanel_ = nullptr;
  LibraryPanel* libraryPanel_ = nullptr;
  wxFlexGridSizer* leftColumn_ = nullptr;
  wxGauge* gauge_ = nullptr;
  wxButton* cancel_ = nullptr;
  std::unique_ptr<GuiTransferSink> transferSink_;
  // Last: made once everything it reports to exists, gone before it.
  std::unique_ptr<DeviceWorker> deviceWorker_;
};
