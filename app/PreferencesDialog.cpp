/*
 * Fills two choices from the current device lists and writes what is picked into the caller's
 * Preferences. An item's row and its device index can differ, so lookups go through the number the
 * item carries, which indexes the unfiltered name vectors. The constructor builds the controls,
 * then fills them, which also sets the first state of changed_; confirm() later reads the
 * selections back.
 */
#include "app/PreferencesDialog.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

#include <cstdint>

#include "app/DeviceLists.h"
#include "core/shell/Preferences.h"

namespace {

constexpr int kChoiceWidth = 240;
constexpr int kBorder = 10;
constexpr int kNone = -1;

// Each item carries its position in the device list, kNone for "None".
void addItem(wxChoice* choice, const wxString& text, int position) {
  // The number itself is stored in the pointer, widened through intptr_t so that -1 survives the
  // round trip; the pointer must not be dereferenced.
  choice->Append(text, reinterpret_cast<void*>(static_cast<std::intptr_t>(position)));
}

int positionOf(const wxChoice* choice, int item) {
  return static_cast<int>(reinterpret_cast<std::intptr_t>(choice->GetClientData(static_cast<unsigned>(item))));
}

// The item that carries `position`, or "None" when no item does.
void selectPosition(wxChoice* choice, int position) {
  // Item 0 is "None". With the module's port at index 1 of four inputs the items carry -1, 0, 2
  // and 3, so position 2 selects item 2 and position 1 falls back to item 0.
  int item = 0;
  for (unsigned i = 0; i < choice->GetCount(); ++i)
    if (positionOf(choice, static_cast<int>(i)) == position) item = static_cast<int>(i);
  choice->SetSelection(item);
}

// The stored name of the selected item: the device's name, or "None".
std::string chosenName(const std::vector<std::string>& names, int position) {
  // Covers kNone as well as an index past the end of the list.
  if (position < 0 || position >= static_cast<int>(names.size())) return "None";
  return names[static_cast<std::size_t>(position)].substr(0, Preferences::kNameRoom);
}

}  // namespace

PreferencesDialog::PreferencesDialog(wxWindow* parent, Preferences& preferences, const std::string& modulePort)
    : wxDialog(parent, wxID_ANY, _("Editor preferences"), wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE,
               "dialog"),
      preferences_(preferences) {
  auto* grid = new wxFlexGridSizer(3, 1, 0, 0);
  grid->AddGrowableCol(0);
  auto addBox = [&](const char* label) {
    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, wxGetTranslation(label));
    auto* choice = new wxChoice(box->GetStaticBox(), wxID_ANY, wxDefaultPosition, wxSize(kChoiceWidth, -1), 0, nullptr,
                                0, wxDefaultValidator, "choice");
    box->Add(choice, 1, wxEXPAND);
    grid->Add(box, 1, wxEXPAND | wxALL, kBorder);
    // SetSelection() sends no wxEVT_CHOICE, so this marks the user's picks and not the filling of
    // the lists.
    choice->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { changed_ = true; });
    return choice;
  };
  audio_ = addBox("Audio output:");
  midi_ = addBox("MIDI keyboard:");
  auto* ok = new wxButton(this, wxID_OK, _("Ok"), wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "button");
  ok->SetDefault();
  // The event is not skipped, so the dialog's own OK handling does not run and ShowModal() returns
  // what confirm() gives.
  ok->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(confirm()); });
  grid->Add(ok, 0, wxALIGN_RIGHT | wxALL, kBorder);
  SetSizerAndFit(grid);
  Centre();

  fillChoices(modulePort);
}

void PreferencesDialog::fillChoices(const std::string& modulePort) {
  audioNames_ = audioOutputNames();
  audio_->Clear();
  addItem(audio_, _("None"), kNone);
  for (std::size_t i = 0; i < audioNames_.size(); ++i)
    addItem(audio_, wxString::FromUTF8(audioNames_[i]), static_cast<int>(i));
  selectPosition(audio_, preferences_.audioOutIndex);

  // The module's own port is never offered: a keyboard there would take
  // the module's replies for notes.
  midiNames_ = midiInputNames();
  midi_->Clear();
  addItem(midi_, _("None"), kNone);
  for (std::size_t i = 0; i < midiNames_.size(); ++i)
    if (midiNames_[i] != modulePort) addItem(midi_, wxString::FromUTF8(midiNames_[i]), static_cast<int>(i));
  selectPosition(midi_, preferences_.keyboardIndex);

  // A device the lists no longer offer as stored counts as a change, so
  // that OK stores what the dialog shows.
  changed_ = positionOf(audio_, audio_->GetSelection()) != preferences_.audioOutIndex ||
             positionOf(midi_, midi_->GetSelection()) != preferences_.keyboardIndex;
}

int PreferencesDialog::confirm() {
  if (!changed_) return kUnchanged;
  // A choice without a selection leaves its stored device as it was.
  if (audio_->GetSelection() != wxNOT_FOUND) {
    preferences_.audioOutIndex = positionOf(audio_, audio_->GetSelection());
    preferences_.audioOut = chosenName(audioNames_, preferences_.audioOutIndex);
  }
  if (midi_->GetSelection() != wxNOT_FOUND) {
    preferences_.keyboardIndex = positionOf(midi_, midi_->GetSelection());
    preferences_.keyboard = chosenName(midiNames_, preferences_.keyboardIndex);
  }
  if (!preferences_.write()) wxMessageBox(_(Preferences::kWriteErrorMessage), _("Error"), wxOK | wxICON_WARNING, this);
  return kChanged;
}
