#pragma once
#include <string>

#include "core/device/TransferSink.h"

class DeviceLink;

// Makes a job of many transfers in a row (a backup of every slot) look like
// one job on the link's sink: the gauge runs once from 0 to 100 over all its
// steps instead of starting again with every transfer, and the status line
// says what the job does ("Backing up U3") rather than what each transfer
// does. The transfers' own status texts and their gauge and busy switches
// stay inside; errors and the cancel request pass straight through.
//
// Installs itself on the link for its lifetime and puts the link's sink back
// when destroyed, so the job's caller sees the job's progress without
// knowing of it.
class JobProgressSink : public TransferSink {
 public:
  // steps: how many equal shares the gauge is split into (at least one).
  JobProgressSink(DeviceLink& link, int steps);
  ~JobProgressSink() override;
  JobProgressSink(const JobProgressSink&) = delete;
  JobProgressSink& operator=(const JobProgressSink&) = delete;

  // The job's own status line.
  void say(const std::string& text);
  // The transfers that follow fill the share of step `index` (0-based); the
  // gauge stands at the start of that share until they report.
  void beginStep(int index);
  // Hides the gauge, ends the busy state and leaves `status` on the status
  // line. The destructor does the same with "Error" if the job never said.
  void finish(const std::string& status);

  void logError(const char* file, int line, const char* function, const std::string& text) override;
  void setStatus(const std::string&) override {}
  void showProgress(bool) override {}
  void setProgress(int percent) override;
  void setBusy(bool) override {}
  bool cancelRequested() override { return target_.cancelRequested(); }

 private:
  DeviceLink& link_;
  TransferSink& target_;
  int steps_;
  int step_ = 0;
  int shown_ = -1;  // the last value given to the target's gauge
  bool finished_ = false;
};
