/*
 * Turns the result of a module job into a dialog with a summary line above a read-only text. The
 * summary is built once, before the controls, and serves both the label and summary(). The slot
 * lines live only in the text control, from which details() reads them back.
 */
#include "app/ModuleReportDialog.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "core/device/ModuleBackup.h"

namespace {

wxString summaryOf(const ModuleJobReport& report, const char* verb) {
  // An error of the whole job takes the place of the counts.
  if (!report.error.empty()) return wxString::FromUTF8(report.error);
  // Both outcomes are added, so one format serves either job: 12 saved and 0 restored with the
  // verb "saved" give "12 slots saved."
  wxString text = wxString::Format(_("%d slots %s"), report.count(SlotOutcome::Saved) +
                                                         report.count(SlotOutcome::Restored),
                                   wxGetTranslation(verb));
  // Zero counts are left out: 10 saved, 2 failed and none undone give "10 slots saved, 2 failed."
  if (const int failed = report.count(SlotOutcome::Failed)) text += wxString::Format(_(", %d failed"), failed);
  if (const int undone = report.count(SlotOutcome::NotDone))
    text += wxString::Format(_(", %d not done (cancelled)"), undone);
  return text + ".";
}

}  // namespace

ModuleReportDialog::ModuleReportDialog(wxWindow* parent, const wxString& title, const ModuleJobReport& report,
                                       const char* verb)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      summary_(summaryOf(report, verb)) {
  wxString lines;
  // Slots with nothing to do would bury the ones that matter.
  for (const SlotReport& slot : report.slots)
    if (slot.outcome != SlotOutcome::Skipped) lines += wxString::FromUTF8(slot.text) + "\n";
  auto* column = new wxBoxSizer(wxVERTICAL);
  column->Add(new wxStaticText(this, wxID_ANY, summary_), 0, wxALL, 10);
  details_ = new wxTextCtrl(this, wxID_ANY, lines, wxDefaultPosition, wxSize(560, 260),
                            wxTE_MULTILINE | wxTE_READONLY | wxTE_DONTWRAP);
  column->Add(details_, 1, wxEXPAND | wxLEFT | wxRIGHT, 10);
  column->Add(CreateButtonSizer(wxOK), 0, wxEXPAND | wxALL, 10);
  SetSizerAndFit(column);
  Centre();
}

wxString ModuleReportDialog::details() const { return details_->GetValue(); }
