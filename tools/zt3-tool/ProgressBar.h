#pragma once
#include <string>

#include "core/device/TransferSink.h"

// The tool's view of a device transfer, on stderr: status texts as lines, a
// progress bar redrawn in place while data moves, errors as they happen.
class ProgressBar : public TransferSink {
 public:
  void logError(const char* file, int line, const char* function, const std::string& text) override;
  void setStatus(const std::string& text) override;
  void showProgress(bool shown) override;
  void setProgress(int percent) override;
  // Ends a bar drawn in place, so that other output starts on a line of its
  // own; the bar is drawn afresh on its next change.
  void breakLine();

 private:
  void draw(int percent);
  void endLine();

  bool shown_ = false;
  bool midLine_ = false;
  int drawn_ = -1;
};
