/*
 * Forwards each transfer report straight to wxWidgets; only the busy state is remembered between
 * calls.
 */
#include "src/GuiTransferSink.h"

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/gauge.h>
#include <wx/log.h>
#include <wx/statusbr.h>
#include <wx/utils.h>

void GuiTransferSink::logError(const char* file, int line, const char* function, const std::string& text) {
  wxLogger(wxLOG_Error, file, line, function, wxLOG_COMPONENT).Log("%s", wxString::FromUTF8(text));
}

void GuiTransferSink::setStatus(const std::string& text) {
  frame_.SetStatusText(wxGetTranslation(wxString::FromUTF8(text)), 0);
}

void GuiTransferSink::showProgress(bool shown) {
  gauge_.Show(shown);
  if (wxWindow* bar = gauge_.GetParent()) bar->Layout();
}

void GuiTransferSink::setProgress(int percent) { gauge_.SetValue(percent); }

void GuiTransferSink::setBusy(bool busy) {
  // Busy cursors nest in wxWidgets, so a repeated true would need a second end to clear.
  if (busy == busy_) return;
  busy_ = busy;
  if (busy)
    wxBeginBusyCursor();
  else
    wxEndBusyCursor();
}

void GuiTransferSink::processPendingEvents() {
  // With true, a call made while already yielding returns quietly instead of asserting.
  if (wxTheApp) wxTheApp->Yield(true);
}
