#pragma once
#include "src/ZT3/TransferSink.h"

class wxFrame;
class wxGauge;

// Where the device link reports inside the editor: errors go to the
// toolkit's log (which the main window sends to standard output) with their
// source file, line and function; status texts to the status line; progress
// to the status bar's gauge; busy to the busy cursor. Between chunks the
// event loop runs, so the window stays alive during a transfer.
class GuiTransferSink : public TransferSink {
 public:
  GuiTransferSink(wxFrame& frame, wxGauge& gauge) : frame_(frame), gauge_(gauge) {}

  void logError(const char* file, int line, const char* function, const std::string& text) override;
  void setStatus(const std::string& text) override;
  void showProgress(bool shown) override;
  void setProgress(int percent) override;
  void setBusy(bool busy) override;
  void processPendingEvents() override;

 private:
  wxFrame& frame_;
  wxGauge& gauge_;
  bool busy_ = false;
};
