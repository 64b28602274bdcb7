// The main window's commands for the wavetable WAV files of other
// synthesizers: one file of single-cycle frames, imported as the current
// wavetable or written from it.
#include <wx/choicdlg.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>

#include "app/EditorFrame.h"
#include "app/FileDialogs.h"
#include "core/dsp/WavetableWavInterop.h"
#include "core/model/Wavetable.h"

namespace {

wxString joinedLines(const std::vector<std::string>& lines) {
  wxString text;
  for (const std::string& line : lines) text << wxString::FromUTF8(line) << "\n";
  return text.Trim();
}

}  // namespace

void EditorFrame::onImportWavetableWav() {
  const wxString path = askForPath(this, "Import a wavetable WAV", kWaveWildcard, wxFD_OPEN);
  if (!path.empty()) importWavetableWavFile(path);
}

void EditorFrame::importWavetableWavFile(const wxString& path) {
  // The import replaces the current table: unsaved edits are never dropped unasked.
  if (isModified() && confirmDiscard() != wxYES) return;
  WavetableWavImport imported = importWavetableWav(std::string(path.fn_str()));
  if (!imported.table) {
    wxMessageBox(wxString::FromUTF8(imported.error), _("Wave editor"), wxOK | wxICON_EXCLAMATION, this);
    return;
  }
  // The table comes anyway; the user hears what was left out or changed.
  if (!imported.warnings.empty())
    wxMessageBox(joinedLines(imported.warnings), _("Wave editor"), wxOK | wxICON_INFORMATION, this);
  stopPreview();
  setEditorMode(kSampleMode);
  document_.setWavetable(std::move(imported.table));
}

void EditorFrame::onExportWavetableWav() {
  const Wavetable* table = document_.wavetable();
  if (!table || table->isSpeech()) return;
  // Many synthesizers expect frames of 2048 samples; the table's own length
  // keeps the very samples.
  const int waveLength = table->header.waveLength;
  const wxString sizes[] = {wxString::Format(_("%d samples, as the table (exact)"), waveLength),
                            wxString::Format(_("%d samples (resampled)"), kDefaultFrameSize)};
  wxSingleChoiceDialog ask(this, _("Samples per frame in the file:"), _("Export a wavetable WAV"), 2, sizes);
  if (ask.ShowModal() != wxID_OK) return;
  const int frameSize = ask.GetSelection() == 1 ? kDefaultFrameSize : 0;
  const wxString chosen = askForPath(this, "Export a wavetable WAV", kWaveWildcard, wxFD_SAVE);
  if (chosen.empty()) return;
  // Writing only reads the table, so the preview may go on.
  const std::string problem = exportWavetableWav(*table, std::string(chosen.fn_str()), {frameSize, true});
  if (!problem.empty()) wxMessageBox(wxString::FromUTF8(problem), _("Wave editor"), wxOK | wxICON_EXCLAMATION, this);
}
