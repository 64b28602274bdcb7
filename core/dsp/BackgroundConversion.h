#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "core/dsp/S2WAlgorithm.h"

class Sample;
class Wavetable;

// One conversion of a sample into a wavetable on a thread of its own, so
// that a minute of recording does not hold up the window that asked for it.
// The job converts a sample it owns (the editor hands it a copy), so the
// caller may change or free its own meanwhile. It can be cancelled at any
// time; a cancelled or failed job yields no table, and the caller's current
// table stays as it was.
//
// Conversions write a process-wide trace file: a program runs at most one
// job at a time.
class BackgroundConversion {
 public:
  struct Hooks {
    // Worker thread: the share done so far, 1..100, each time it grows.
    std::function<void(int percent)> progress;
    // Worker thread, the last thing the job does: takeResult will not wait.
    std::function<void()> finished;
  };

  // Starts at once. The algorithm must outlive the job; params.progress is
  // the job's own.
  BackgroundConversion(const S2WAlgorithm& algorithm, std::unique_ptr<const Sample> sample, S2WParams params,
                       Hooks hooks);
  // Cancels the conversion and waits for its thread.
  ~BackgroundConversion();
  BackgroundConversion(const BackgroundConversion&) = delete;
  BackgroundConversion& operator=(const BackgroundConversion&) = delete;

  // Any thread: the conversion stops at its next step.
  void cancel() { cancelled_.store(true); }
  bool cancelled() const { return cancelled_.load(); }
  // Waits for the thread and hands over the table: null when the job was
  // cancelled (even after the conversion ended), when it failed, or when
  // the table was taken before. Counts describe the conversion that ran.
  std::unique_ptr<Wavetable> takeResult(S2WCounts* counts = nullptr);

 private:
  void run(const S2WAlgorithm& algorithm, S2WParams params);

  std::unique_ptr<const Sample> sample_;
  Hooks hooks_;
  std::atomic<bool> cancelled_{false};
  // Written by the worker only, read after the join.
  std::unique_ptr<Wavetable> result_;
  S2WCounts counts_;
  int percent_ = 0;
  std::thread thread_;  // last: starts once everything it uses exists
};
