/*
 * Shows one modal file dialog, translating title and wildcard here, so callers pass plain literals
 * and test for an empty path.
 */
#include "app/FileDialogs.h"

#include <wx/filedlg.h>
#include <wx/intl.h>

wxString askForPath(wxWindow* parent, const char* title, const char* wildcard, long style) {
  wxFileDialog dialog(parent, wxGetTranslation(title), "", "", wxGetTranslation(wildcard), style, wxDefaultPosition,
                      wxDefaultSize, "filedlg");
  if (dialog.ShowModal() != wxID_OK) return {};
  return dialog.GetPath();
}
