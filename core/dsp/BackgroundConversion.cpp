/*
 * Runs one conversion on a worker thread whose progress callback doubles as the cancellation
 * check, and joins that thread before the result or counts are read.
 */
#include "core/dsp/BackgroundConversion.h"

#include "core/model/Sample.h"
#include "core/model/Wavetable.h"

BackgroundConversion::BackgroundConversion(const S2WAlgorithm& algorithm, std::unique_ptr<const Sample> sample,
                                           S2WParams params, Hooks hooks)
    : sample_(std::move(sample)),
      hooks_(std::move(hooks)),
      thread_([this, &algorithm, params = std::move(params)] { run(algorithm, params); }) {}

BackgroundConversion::~BackgroundConversion() {
  cancel();
  // takeResult may have joined already, and a second join would throw.
  if (thread_.joinable()) thread_.join();
}

void BackgroundConversion::run(const S2WAlgorithm& algorithm, S2WParams params) {
  params.progress = [this](std::int64_t done, std::int64_t total) {
    if (cancelled_.load()) return false;
    const int percent = total > 0 ? static_cast<int>(done * 100 / total) : 0;
    // Starting from 0, this drops repeats: of 1000 steps, 9 gives 0 and stays silent, 10 reports
    // 1.
    if (percent > percent_) {
      percent_ = percent;
      if (hooks_.progress) hooks_.progress(percent);
    }
    return true;
  };
  if (sample_) result_ = algorithm.convert(*sample_, params, &counts_);
  // Also reached after a cancelled conversion or without a sample.
  if (hooks_.finished) hooks_.finished();
}

std::unique_ptr<Wavetable> BackgroundConversion::takeResult(S2WCounts* counts) {
  if (thread_.joinable()) thread_.join();
  if (counts) *counts = counts_;
  if (cancelled()) return nullptr;
  return std::move(result_);
}
