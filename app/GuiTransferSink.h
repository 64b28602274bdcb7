#pragma once
#include "core/device/TransferSink.h"

class wxFrame;
class wxGauge;

// Where the device worker reports inside the editor. It is called on the
// worker's thread and hands every report to the window's own thread: errors
// go to the toolkit's log (which the main window sends to standard output)
// with their source file, line and function; status texts to the status
// line; progress to the status bar's gauge; busy to the busy cursor.
class GuiTransferSink : public TransferSink {
 public:
  GuiTransferSink(wxFrame& frame, wxGauge& gauge) : frame_(frame), gauge_(gauge) {}

  void logError(const char* file, int line, const char* function, const std::string& text) override;
  void setStatus(const std::string& text) override;
  void showProgress(bool shown) override;
  void setProgress(int percent) override;
  void setBusy(bool busy) override;

 private:
  wxFrame& frame_;
  wxGauge& gauge_;
  bool busy_ = false;  // GUI thread
};
