// The main window's text file commands: lyrics from a file, and the text of
// the speech table to a file.
#include <sys/stat.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>

#include <cstdio>
#include <cstring>

#include "app/EditorFrame.h"
#include "app/FileDialogs.h"
#include "app/FileErrorReports.h"
#include "app/controls/LyricsPanel.h"
#include "core/model/RegularFile.h"
#include "core/model/SafeFileWriter.h"
#include "core/model/Wavetable.h"
#include "core/speech/SpeechPayload.h"

namespace {

// The most of a text file that is imported.
constexpr std::size_t kTextFileLimit = 0x40000;

}  // namespace

void EditorFrame::onImportText(wxCommandEvent&) {
  const wxString chosen = askForPath(this, "Import a raw text file", kTextWildcard, wxFD_OPEN);
  if (chosen.empty()) return;
  const std::string path(chosen.fn_str());
  // Only a regular file: a pipe or a device would never end.
  OpenOutcome outcome;
  const FileHandle file = openRegularFile(path, outcome);
  struct stat status {};
  if (!file || fstat(fileno(file.get()), &status) != 0) return tellProblem(this, _("Unable to read the file!"));
  std::size_t size = static_cast<std::size_t>(status.st_size);
  if (size > kTextFileLimit) {
    if (wxMessageBox(_("File is too big. Text will be truncated."), _("Message"), wxOK | wxCANCEL | wxICON_INFORMATION,
                     this) != wxOK)
      return;
    size = kTextFileLimit;
  }
  std::string text(size, '\0');
  if (std::fread(text.data(), 1, size, file.get()) != size) return tellProblem(this, _("Unable to read the file!"));
  // The text is used up to its first zero byte, as the speech engine reads it.
  text.resize(std::strlen(text.c_str()));
  // The lyrics replace the current table: unsaved edits are never dropped unasked.
  if (isModified() && confirmDiscard() != wxYES) return;
  stopPreview();
  setEditorMode(kTextMode);
  lyricsPanel_->showText(text);
  lyricsPanel_->render(text, wxFileName(chosen).GetName().utf8_string());
}

void EditorFrame::onExportText(wxCommandEvent&) {
  const Wavetable* speech = document_.speechTable();
  if (!speech || !speech->data()) return;
  const wxString chosen = askForPath(this, "Export a raw text file", kTextWildcard, wxFD_SAVE);
  if (chosen.empty()) return;
  const char* bytes = reinterpret_cast<const char*>(speech->data()) + kSpeechTextOffset;
  const std::size_t length = strnlen(bytes, std::min<std::size_t>(kSpeechTextMax, speech->length));
  // A file that cannot be written entirely is not written at all.
  SafeFileWriter writer(std::string(chosen.fn_str()));
  writer.write(bytes, length);
  if (!writer.isOpen() || !writer.commit()) tellProblem(this, _("Unable to create the file!"));
}
