/*
 * Records a transfer's reports: texts and percentages pile up in call order, while the two flags
 * hold only the latest value.
 */
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "core/device/TransferSink.h"

// Keeps everything a transfer reports, for the test to look at.
struct RecordingSink : TransferSink {
  std::vector<std::string> errors, statuses;
  std::vector<int> progress;
  bool progressShown = false, busy = false;
  // Asked between chunks: true cancels the transfer.
  std::function<bool()> onCancelCheck;

  // Stored as "function: text", so logged() can find an error by its function name too.
  void logError(const char*, int, const char* function, const std::string& text) override {
    errors.push_back(std::string(function) + ": " + text);
  }
  void setStatus(const std::string& text) override { statuses.push_back(text); }
  void showProgress(bool shown) override { progressShown = shown; }
  void setProgress(int percent) override { progress.push_back(percent); }
  void setBusy(bool b) override { busy = b; }
  // Calling an empty std::function throws, so it is tested first; unset means no cancel.
  bool cancelRequested() override { return onCancelCheck && onCancelCheck(); }
  // Matches any part of an error; statuses are not searched.
  bool logged(const std::string& text) const {
    for (const auto& e : errors)
      if (e.find(text) != std::string::npos) return true;
    return false;
  }
};
