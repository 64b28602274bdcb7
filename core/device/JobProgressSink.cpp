/*
 * Scales the progress of single transfers into one gauge for a whole job and forwards it to the
 * sink the link had before. The constructor keeps that sink and takes its place; the destructor
 * puts it back, so link and old sink must outlive this object.
 */
#include "core/device/JobProgressSink.h"

#include <algorithm>

#include "core/device/DeviceLink.h"

JobProgressSink::JobProgressSink(DeviceLink& link, int steps)
    : link_(link), target_(link.sink()), steps_(std::max(1, steps)) {
  target_.setProgress(0);
  target_.showProgress(true);
  target_.setBusy(true);
  shown_ = 0;
  link_.setSink(this);
}

JobProgressSink::~JobProgressSink() {
  if (!finished_) finish("Error");
  link_.setSink(&target_);
}

void JobProgressSink::say(const std::string& text) { target_.setStatus(text); }

void JobProgressSink::beginStep(int index) {
  step_ = std::clamp(index, 0, steps_ - 1);
  setProgress(0);
}

void JobProgressSink::finish(const std::string& status) {
  target_.showProgress(false);
  target_.setStatus(status);
  target_.setBusy(false);
  finished_ = true;
}

void JobProgressSink::logError(const char* file, int line, const char* function, const std::string& text) {
  target_.logError(file, line, function, text);
}

void JobProgressSink::setProgress(int percent) {
  // With 4 steps, step 1 at 50 percent gives (100 + 50) / 4 = 37.
  const int whole = (100 * step_ + std::clamp(percent, 0, 100)) / steps_;
  // Each transfer starts its gauge at 0; the job's only moves forward, and
  // only when the figure shown changes.
  if (whole <= shown_) return;
  shown_ = whole;
  target_.setProgress(whole);
}
