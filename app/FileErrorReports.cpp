#include "app/FileErrorReports.h"

#include <wx/intl.h>
#include <wx/msgdlg.h>

#include "core/model/FileMessages.h"

void reportWavetableError(int code, wxWindow* parent) {
  const char* message = wavetableErrorMessage(code);
  if (!message) return;
  wxMessageBox(wxGetTranslation(message), _("Wave editor"), wxOK | wxICON_ERROR, parent);
}
