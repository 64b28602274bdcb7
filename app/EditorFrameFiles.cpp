// The main window's wavetable file commands, New and leaving the editor.
#include <wx/filedlg.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>

#include "app/EditorFrame.h"
#include "app/FileDialogs.h"
#include "app/FileErrorReports.h"
#include "app/controls/WavetablePanel.h"
#include "core/model/FileMessages.h"
#include "core/model/Wavetable.h"

void EditorFrame::onNewWavetable(bool text) {
  if (isModified() && confirmDiscard() != wxYES) return;
  reset();
  setEditorMode(text ? 2 : 1);
}

void EditorFrame::openWavetable() {
  const wxString path = askForPath(this, "Open a wavetable", kWavetableWildcard, wxFD_OPEN);
  if (!path.empty()) openWavetableFile(path);
}

void EditorFrame::openWavetableFile(const wxString& path) {
  // Opening replaces the table: unsaved edits are never dropped unasked.
  if (isModified() && confirmDiscard() != wxYES) return;
  std::unique_ptr<Wavetable> table = wavetablePanel_->loadWavetable(path);
  if (!table) return;
  // The old table stops sounding; the voice would be safe on either, as it
  // plays its own copy.
  stopPreview();
  setEditorMode(kSampleMode);
  document_.setWavetable(std::move(table));
}

void EditorFrame::saveWavetable() {
  Wavetable* table = document_.wavetable();
  if (!table) return;
  // Writing only reads the table, so the preview may go on.
  if (!table->hasPath()) return saveWavetableAs();
  writeCurrentWavetable();
}

void EditorFrame::saveWavetableAs() {
  Wavetable* table = document_.wavetable();
  if (!table) return;
  const wxString chosen = askForPath(this, "Save a wavetable", kWavetableWildcard, wxFD_SAVE);
  if (chosen.empty()) return;
  // The model takes paths in the system's narrow character set.
  const std::string path(chosen.fn_str());
  // A table that could not be written keeps the path it had, so that a
  // later Save does not aim at a file that holds something else.
  const std::string oldPath = table->path();
  table->setPath(path);
  if (!writeCurrentWavetable()) table->setPath(oldPath);
}

bool EditorFrame::writeCurrentWavetable() {
  const int code = document_.wavetable()->writeWtrs();
  reportWavetableError(code, this);
  // What is on disk now matches the editor: leaving or starting anew need
  // not ask about changes that are already saved.
  if (code == kWtrsOk) document_.setModified(false);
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
