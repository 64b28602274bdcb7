// The main window's sample file commands: a recording from a WAV file, made
// into the current wavetable at once, and the recording back to a WAV file.
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/intl.h>

#include "app/EditorFrame.h"
#include "app/FileDialogs.h"
#include "app/FileErrorReports.h"
#include "app/controls/SamplePanel.h"
#include "app/controls/WaveDisplay.h"
#include "app/controls/WavetablePanel.h"
#include "core/dsp/WavetableWavInterop.h"
#include "core/model/FileMessages.h"
#include "core/model/Sample.h"

namespace {

// A table made from a file is named after it, as far as a name holds.
constexpr std::size_t kNameRoom = 16;

}  // namespace

void EditorFrame::connectSamplePanel() {
  samplePanel_->onDisplayPressed = [this] { setPreviewSource(PREVIEW_SAMPLE); };
  samplePanel_->onImport = [this](const wxString& path) {
    if (path.empty()) return onImportSample();
    importSampleFile(path);
  };
  samplePanel_->onExport = [this] { onExportSample(); };
  // A file dropped on the wavetable display: a .wtrs opens, a wavetable
  // WAV of other synthesizers is imported as the table, and a recording is
  // taken as one dropped on the sample display: the table is made from it.
  WaveDisplay* display = wavetablePanel_->display();
  display->DragAcceptFiles(true);
  display->Bind(wxEVT_DROP_FILES, [this](wxDropFilesEvent& event) {
    if (event.GetNumberOfFiles() == 0) return;
    const wxString path = event.GetFiles()[0];
    if (wxFileName(path).GetExt().Lower() == "wtrs")
      openWavetableFile(path);
    else if (isWavetableWav(std::string(path.fn_str())))
      importWavetableWavFile(path);
    else
      importSampleFile(path);
  });
}

void EditorFrame::onImportSample() {
  const wxString path = askForPath(this, "Import a sample", kWaveWildcard, wxFD_OPEN);
  if (!path.empty()) importSampleFile(path);
}

void EditorFrame::importSampleFile(const wxString& path) {
  // The recording replaces the current one and its table replaces the
  // current table: unsaved edits are never dropped unasked.
  if (isModified() && confirmDiscard() != wxYES) return;
  std::unique_ptr<Sample> sample = samplePanel_->importSample(path);
  if (!sample) return;
  stopPreview();
  setEditorMode(kSampleMode);
  document_.setSample(std::move(sample));
  samplePanel_->markSound();
  // The model takes names in the system's narrow character set, as paths.
  samplePanel_->convert(std::string(wxFileName(path).GetName().fn_str()).substr(0, kNameRoom));
}

void EditorFrame::onExportSample() {
  Sample* sample = document_.sample();
  if (!sample) return;
  const wxString chosen = askForPath(this, "Export a sample", kWaveWildcard, wxFD_SAVE);
  if (chosen.empty()) return;
  // Writing only reads the samples, so the preview may go on. A recording
  // that could not be written keeps the path it had.
  const std::string oldPath = sample->path();
  sample->setPath(std::string(chosen.fn_str()));
  const int code = sample->writeWav();
  if (code != kWavOk) {
    sample->setPath(oldPath);
    reportWaveError(code, this);
    return;
  }
  document_.sampleSaved();
}
