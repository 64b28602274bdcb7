#pragma once
#include <wx/frame.h>
#include <wx/timer.h>

#include <memory>
#include <string>
#include <vector>

#include "audio/PreviewControls.h"
#include "audio/PreviewEngine.h"
#include "src/EditRouting.h"
#include "src/GlowAnimation.h"
#include "src/GuiTransferSink.h"
#include "src/MidiKeyboardParser.h"
#include "src/Preferences.h"

class AudioOutput;
class DeviceLink;
class MidiInput;
class PreviewPanel;
class VirtualKeyboard;
class WavetablePanel;
class Sample;
class Wavetable;
class WavetableTransfer;
class WaveDisplay;
class wxFlexGridSizer;
class wxGauge;
class wxMenuBar;
class wxWindow;

// The editor's main window. It owns the current sample, wavetable and
// speech table, the preview engine with its audio output, and the MIDI
// keyboard input; it hosts every panel and the on-screen keyboard, builds
// the menus and routes their commands, animates the displays while a
// preview plays and polls for the module. The device link and the transfer
// procedures are the application's; the frame only uses them.
class EditorFrame : public wxFrame {
 public:
  // Animation ticks and the device poll interval.
  static constexpr int kAnimationMs = 10;
  static constexpr int kPollMs = 500;
  static constexpr int kSampleRate = 44100;
  static constexpr int kLowestKey = 24;

  EditorFrame(DeviceLink& deviceLink, WavetableTransfer& transfer);
  ~EditorFrame() override;

  // Clears every panel and frees the current objects (after stopping the
  // preview); the preview source returns to the sample.
  void reset();
  // 1 sample mode (sample panel shown), 2 text mode (lyrics panel shown).
  void setEditorMode(int mode);
  void setPreviewSource(int source);
  bool isModified() const;
  // "Discard changes?" with Yes and No; the button pressed (wxYES or wxNO).
  int confirmDiscard();
  void enableEditMenus(bool on);
  void enablePanels(bool on);
  // Stops the preview and waits for the engine to let go of the current
  // objects; false when it did not within five seconds, and the caller then
  // leaves them alone.
  bool stopPreview();

  int editorMode() const { return editorMode_; }
  int previewSource() const { return previewSource_; }
  Wavetable* currentWavetable() const { return currentWavetable_.get(); }
  Sample* currentSample() const { return currentSample_.get(); }
  PreviewEngine& previewEngine() { return *previewEngine_; }
  PreviewControls& previewControls() { return previewControls_; }
  Preferences& preferences() { return preferences_; }
  DeviceLink& deviceLink() { return deviceLink_; }
  const AudioOutput* audioOutput() const { return audioOutput_.get(); }
  bool hasAudioOutput() const { return audioOutput_ != nullptr; }
  bool hasMidiKeyboard() const { return midiInput_ != nullptr; }

  wxWindow* samplePanel() const { return samplePanel_; }
  wxWindow* lyricsPanel() const { return lyricsPanel_; }
  WavetablePanel* wavetablePanel() const { return wavetablePanel_; }
  PreviewPanel* previewPanel() const { return previewPanel_; }
  VirtualKeyboard* keyboard() const { return keyboard_; }

  // The windows the mouse wheel goes to, whatever has the focus, in the
  // order they are tried: waveform displays first, then knobs.
  std::vector<wxWindow*> wheelTargets() const;

  // File commands, also reached from the wavetable panel's menu.
  void openWavetable();
  void saveWavetable();
  void saveWavetableAs();

 private:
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
  void onCalibrate(wxCommandEvent& event);
  void onAbout(wxCommandEvent& event);

  // The module.
  void showDeviceStatus();
  void onPollTimer(wxTimerEvent& event);

  // Keyboards and animation.
  void onKeyboardNote(wxCommandEvent& event, bool on);
  static void onMidiBytes(const std::uint8_t* bytes, std::size_t count, void* frame);
  void onMidiMessage(const MidiKeyboardParser::Message& message);
  void onAnimationTimer(wxTimerEvent& event);
  void followPlayback(int state);

  // Frees the objects the engine reads; the preview must be stopped.
  void freeCurrentObjects();

  DeviceLink& deviceLink_;
  WavetableTransfer& transfer_;

  std::unique_ptr<Sample> currentSample_;
  std::unique_ptr<Wavetable> currentWavetable_;
  std::unique_ptr<Wavetable> speechTable_;
  int editorMode_ = 0;
  int previewSource_ = PREVIEW_SAMPLE;
  GlowAnimation glow_;
  int lastEngineState_ = ENGINE_STOPPED;
  bool deviceConnected_ = false;
  bool rescanRequested_ = false;

  Preferences preferences_;
  PreviewControls previewControls_;
  std::unique_ptr<PreviewEngine> previewEngine_;
  std::unique_ptr<AudioOutput> audioOutput_;
  std::unique_ptr<MidiInput> midiInput_;
  MidiKeyboardParser midiParser_;  // MIDI input thread only
  wxTimer animationTimer_;
  wxTimer pollTimer_;

  // Own command identifiers of the menus.
  int idNewWavetable_, idNewTextWavetable_, idOpen_, idSave_, idSaveAs_;
  int idImportSample_, idExportSample_, idImportText_, idExportText_;
  int idSelectAll_, idDeselectAll_;
  int idScanDevices_, idUpgradeFirmware_, idCalibrate_;

  // Windows.
  VirtualKeyboard* keyboard_ = nullptr;
  PreviewPanel* previewPanel_ = nullptr;
  wxWindow* samplePanel_ = nullptr;
  WavetablePanel* wavetablePanel_ = nullptr;
  wxWindow* lyricsPanel_ = nullptr;
  wxWindow* libraryPanel_ = nullptr;
  wxFlexGridSizer* leftColumn_ = nullptr;
  wxGauge* gauge_ = nullptr;
  std::unique_ptr<GuiTransferSink> transferSink_;
};
