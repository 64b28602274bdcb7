/*
 * Each report is queued with CallAfter on the frame, so the calling thread does not wait and the
 * widgets are touched only on the GUI thread, in the order the reports were made.
 */
#include "app/GuiTransferSink.h"

#include <wx/frame.h>
#include <wx/gauge.h>
#include <wx/log.h>
#include <wx/statusbr.h>
#include <wx/utils.h>

void GuiTransferSink::logError(const char* file, int line, const char* function, const std::string& text) {
  // The record keeps where the error was met, on whichever thread it is written.
  frame_.CallAfter([file, line, function, text] {
    wxLogger(wxLOG_Error, file, line, function, wxLOG_COMPONENT).Log("%s", wxString::FromUTF8(text));
  });
}

void GuiTransferSink::setStatus(const std::string& text) {
  frame_.CallAfter([this, text] { frame_.SetStatusText(wxGetTranslation(wxString::FromUTF8(text)), 0); });
}

void GuiTransferSink::showProgress(bool shown) {
  frame_.CallAfter([this, shown] {
    gauge_.Show(shown);
    if (wxWindow* bar = gauge_.GetParent()) bar->Layout();
  });
}

void GuiTransferSink::setProgress(int percent) {
  frame_.CallAfter([this, percent] { gauge_.SetValue(percent); });
}

void GuiTransferSink::setBusy(bool busy) {
  frame_.CallAfter([this, busy] {
    // wxBeginBusyCursor and wxEndBusyCursor nest by counting, so a repeated true would need a
    // second false; only a change of state may reach them.
    if (busy == busy_) return;
    busy_ = busy;
    if (busy)
      wxBeginBusyCursor();
    else
      wxEndBusyCursor();
  });
}
