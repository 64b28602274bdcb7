// The main window's text file commands: lyrics from a file, and the text of
// the speech table to a file.
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "app/EditorFrame.h"
#include "app/FileDialogs.h"
#include "app/controls/LyricsPanel.h"
#include "core/model/SafeFileWriter.h"
#include "core/model/Wavetable.h"
#include "core/speech/SpeechPayload.h"

namespace {

// The most of a text file that is imported.
constexpr std::uintmax_t kTextFileLimit = 0x40000;

void tell(wxWindow* parent, const char* text) {
  wxMessageBox(wxGetTranslation(text), _("Message"), wxOK | wxICON_EXCLAMATION, parent);
}

}  // namespace

void EditorFrame::onImportText(wxCommandEvent&) {
  const wxString chosen = askForPath(this, "Import a raw text file", kTextWildcard, wxFD_OPEN);
  if (chosen.empty()) return;
  const std::string path(chosen.fn_str());
  // Only a regular file: a pipe or a device would never end.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return tell(this, "Unable to read the file!");
  std::uintmax_t size = std::filesystem::file_size(path, ec);
  std::ifstream file(path, std::ios::binary);
  if (ec || !file) return tell(this, "Unable to read the file!");
  if (size > kTextFileLimit) {
    if (wxMessageBox(_("File is too big. Text will be truncated."), _("Message"), wxOK | wxCANCEL | wxICON_INFORMATION,
                     this) != wxOK)
      return;
    size = kTextFileLimit;
  }
  std::string text(static_cast<std::size_t>(size), '\0');
  file.read(text.data(), static_cast<std::streamsize>(size));
  if (file.gcount() != static_cast<std::streamsize>(size)) return tell(this, "Unable to read the file!");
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
  if (!writer.isOpen() || !writer.commit()) tell(this, "Unable to create the file!");
}
