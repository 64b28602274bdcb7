// The main window's wavetable file commands, New and leaving the editor.
#include <wx/filedlg.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>

#include "dsp/WavetableOperations.h"
#include "model/FileMessages.h"
#include "model/Wavetable.h"
#include "src/EditorFrame.h"

namespace {

const char* const kWavetableWildcard = "Wavetable files (*.wtrs)|*.wtrs";

// The chosen path in the system's narrow character set, or empty on Cancel.
std::string askForPath(wxWindow* parent, const char* title, long style) {
  wxFileDialog dialog(parent, wxGetTranslation(title), "", "", wxGetTranslation(kWavetableWildcard), style,
                      wxDefaultPosition, wxDefaultSize, "filedlg");
  if (dialog.ShowModal() != wxID_OK) return {};
  return std::string(dialog.GetPath().fn_str());
}

}  // namespace

std::unique_ptr<Wavetable> EditorFrame::loadWavetable(const std::string& path) {
  auto table = std::make_unique<Wavetable>(path);
  const int code = table->readWtrs();
  if (code != kWtrsOk) {
    reportFileError(code);
    return nullptr;
  }
  prepareLevels(*table);
  return table;
}

void EditorFrame::reportFileError(int code) {
  if (const char* message = wavetableErrorMessage(code))
    wxMessageBox(wxGetTranslation(message), _("Wave editor"), wxOK | wxICON_ERROR, this);
}

void EditorFrame::onNewWavetable(bool text) {
  if (isModified() && confirmDiscard() != wxYES) return;
  reset();
  setEditorMode(text ? 2 : 1);
}

void EditorFrame::openWavetable() {
  const std::string path = askForPath(this, "Open a wavetable", wxFD_OPEN);
  if (path.empty()) return;
  // Opening replaces the table: unsaved edits are never dropped unasked.
  if (isModified() && confirmDiscard() != wxYES) return;
  if (!stopPreview()) return;
  std::unique_ptr<Wavetable> table = loadWavetable(path);
  if (!table) return;
  setEditorMode(1);
  freeCurrentObjects();
  currentWavetable_ = std::move(table);
}

void EditorFrame::saveWavetable() {
  if (!currentWavetable_) return;
  // Writing only reads the table, so the preview may go on.
  if (!currentWavetable_->hasPath()) return saveWavetableAs();
  reportFileError(currentWavetable_->writeWtrs());
}

void EditorFrame::saveWavetableAs() {
  if (!currentWavetable_) return;
  const std::string path = askForPath(this, "Save a wavetable", wxFD_SAVE);
  if (path.empty() || !stopPreview()) return;
  // A table that could not be written keeps the path it had, so that a
  // later Save does not aim at a file that holds something else.
  const std::string oldPath = currentWavetable_->path();
  currentWavetable_->setPath(path);
  const int code = currentWavetable_->writeWtrs();
  if (code != kWtrsOk) currentWavetable_->setPath(oldPath);
  reportFileError(code);
}

void EditorFrame::onExit(wxCommandEvent&) { Close(); }

void EditorFrame::onClose(wxCloseEvent& event) {
  if (event.CanVeto() && isModified() && confirmDiscard() != wxYES) {
    event.Veto();
    return;
  }
  stopPreview();
  Destroy();
}
