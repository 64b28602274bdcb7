#pragma once
#include <wx/dialog.h>

struct ModuleJobReport;
class wxTextCtrl;

// What a backup or restore of the module did, slot by slot: a summary line
// and one line per slot that was saved, restored, cleared, failed or left
// undone, to read and copy.
class ModuleReportDialog : public wxDialog {
 public:
  // verb: "saved" or "restored", for the summary.
  ModuleReportDialog(wxWindow* parent, const wxString& title, const ModuleJobReport& report, const char* verb);

  wxString summary() const { return summary_; }
  wxString details() const;

 private:
  wxString summary_;
  wxTextCtrl* details_ = nullptr;
};
