/*
 * Shows modal error boxes: the two code reporters look up a message and share one helper, while
 * tellProblem takes finished text.
 */
#include "app/FileErrorReports.h"

#include <wx/intl.h>
#include <wx/msgdlg.h>

#include "core/model/FileMessages.h"

namespace {
void report(const char* message, wxWindow* parent) {
  // Null means nothing to tell, so writeCurrentWavetable can pass its code unchecked.
  if (!message) return;
  wxMessageBox(wxGetTranslation(message), _("Wave editor"), wxOK | wxICON_ERROR, parent);
}
}  // namespace

void reportWavetableError(int code, wxWindow* parent) { report(wavetableErrorMessage(code), parent); }

void reportWaveError(int code, wxWindow* parent) { report(waveErrorMessage(code), parent); }

void tellProblem(wxWindow* parent, const wxString& text) {
  wxMessageBox(text, _("Message"), wxOK | wxICON_EXCLAMATION | wxCENTRE, parent);
}
