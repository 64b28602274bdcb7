// The main window's wavetable file commands, New and leaving the editor.
#include <wx/filedlg.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>

#include "model/FileMessages.h"
#include "model/Wavetable.h"
#include "src/EditorFrame.h"
#include "src/FileErrorReports.h"
#include "src/controls/WavetablePanel.h"

namespace {

const char* const kWavetableWildcard = "Wavetable files (*.wtrs)|*.wtrs";

// The chosen path, or empty on Cancel.
wxString askForPath(wxWindow* parent, const char* title, long style) {
  wxFileDialog dialog(parent, wxGetTranslation(title), "", "", wxGetTranslation(kWavetableWildcard), style,
                      wxDefaultPosition, wxDefaultSize, "filedlg");
  if (dialog.ShowModal() != wxID_OK) return {};
  return dialog.GetPath();
}

}  // namespace

void EditorFrame::onNewWavetable(bool text) {
  if (isModified() && confirmDiscard() != wxYES) return;
  reset();
  setEditorMode(text ? 2 : 1);
}

void EditorFrame::openWavetable() {
  const wxString path = askForPath(this, "Open a wavetable", wxFD_OPEN);
  if (path.empty()) return;
  // Opening replaces the table: unsaved edits are never dropped unasked.
  if (isModified() && confirmDiscard() != wxYES) return;
  if (!stopPreview()) return;
  std::unique_ptr<Wavetable> table = wavetablePanel_->loadWavetable(path);
  if (!table) return;
  setEditorMode(1);
  freeCurrentObjects();
  currentWavetable_ = std::move(table);
}

void EditorFrame::saveWavetable() {
  if (!currentWavetable_) return;
  // Writing only reads the table, so the preview may go on.
  if (!currentWavetable_->hasPath()) return saveWavetableAs();
  writeCurrentWavetable();
}

void EditorFrame::saveWavetableAs() {
  if (!currentWavetable_) return;
  const wxString chosen = askForPath(this, "Save a wavetable", wxFD_SAVE);
  if (chosen.empty() || !stopPreview()) return;
  // The model takes paths in the system's narrow character set.
  const std::string path(chosen.fn_str());
  // A table that could not be written keeps the path it had, so that a
  // later Save does not aim at a file that holds something else.
  const std::string oldPath = currentWavetable_->path();
  currentWavetable_->setPath(path);
  if (!writeCurrentWavetable()) currentWavetable_->setPath(oldPath);
}

bool EditorFrame::writeCurrentWavetable() {
  const int code = currentWavetable_->writeWtrs();
  reportWavetableError(code, this);
  // What is on disk now matches the editor: leaving or starting anew need
  // not ask about changes that are already saved.
  if (code == kWtrsOk) wavetablePanel_->setModified(false);
  return code == kWtrsOk;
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
