#pragma once
#include <wx/dialog.h>

#include <string>
#include <vector>

class Preferences;
class wxChoice;

// Picks the audio output for previews and the MIDI input of an external
// keyboard. OK stores a change in the preferences file and ends the dialog
// with kChanged, upon which the main window reopens both devices; OK
// without a change, and every other way out, change nothing.
class PreferencesDialog : public wxDialog {
 public:
  static constexpr int kUnchanged = 0;
  static constexpr int kChanged = 1;

  // The preferences' indices must be resolved against the current lists.
  // modulePort: the module's input port, never offered as a keyboard.
  PreferencesDialog(wxWindow* parent, Preferences& preferences, const std::string& modulePort);

  // What OK does: stores the chosen devices when anything changed and
  // returns the dialog's result. A file that cannot be written is reported;
  // the choices apply all the same.
  int confirm();

  wxChoice* audioChoice() const { return audio_; }
  wxChoice* midiChoice() const { return midi_; }
  bool changed() const { return changed_; }

 private:
  void fillChoices(const std::string& modulePort);

  Preferences& preferences_;
  std::vector<std::string> audioNames_;
  std::vector<std::string> midiNames_;
  wxChoice* audio_ = nullptr;
  wxChoice* midi_ = nullptr;
  bool changed_ = false;
};
