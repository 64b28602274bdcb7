// Converting a minute of a recording-like sound at wave length 256 with up
// to 4096 waves, as the sample panel does after marking the whole sound.
// The time per conversion is divided by the sound's duration in the
// "realtime" counter: 0.02 means a fiftieth of the time the sound lasts.
#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>

#include "bench/RecordingLike.h"
#include "core/dsp/BackgroundConversion.h"
#include "core/dsp/S2WRegistry.h"
#include "core/dsp/S2WTrace.h"
#include "core/dsp/SampleShaping.h"
#include "core/model/Sample.h"
#include "core/model/Wavetable.h"

namespace {

constexpr int kSeconds = 60;

// The conversions' trace files go where they bother nobody.
void traceIntoTemporaryFolder() {
  const auto traces = std::filesystem::temp_directory_path() / "zt3-s2w-bench";
  std::filesystem::create_directories(traces);
  setTraceDirectory(traces.string());
}

void convertMinute(benchmark::State& state, int algorithm) {
  const auto sample = recordingLike(kSeconds);
  if (!sample) {
    state.SkipWithError("no memory for the sample");
    return;
  }
  traceIntoTemporaryFolder();
  const std::int16_t* samples = sample->channel16(0);
  const S2WParams params{firstIndexAbove(samples, sample->length, 3277), lastIndexAbove(samples, sample->length, 328),
                         4096, 256, kRecordingRate};
  const S2WRegistry registry;
  S2WCounts counts;
  double seconds = 0;
  for (auto _ : state) {
    const auto begin = std::chrono::steady_clock::now();
    auto table = registry.algorithm(algorithm).convert(*sample, params, &counts);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    benchmark::DoNotOptimize(table.get());
  }
  state.counters["waves"] = counts.waves;
  state.counters["atonal"] = counts.atonal;
  state.counters["errors"] = counts.errors;
  state.counters["realtime"] = seconds / static_cast<double>(state.iterations()) / kSeconds;
}

void BM_Microchop(benchmark::State& state) { convertMinute(state, 0); }
void BM_PitchKeeper(benchmark::State& state) { convertMinute(state, 1); }

BENCHMARK(BM_Microchop)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_PitchKeeper)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// Cancel of a conversion a fifth of the way through: the window's Cancel
// waits this long for the conversion to stop at its next step.
void cancelMinute(benchmark::State& state, int algorithm) {
  const auto sample = recordingLike(kSeconds);
  if (!sample) return state.SkipWithError("no memory for the sample");
  traceIntoTemporaryFolder();
  const std::int16_t* samples = sample->channel16(0);
  const S2WParams params{firstIndexAbove(samples, sample->length, 3277), lastIndexAbove(samples, sample->length, 328),
                         4096, 256, kRecordingRate};
  const S2WRegistry registry;
  for (auto _ : state) {
    std::mutex mutex;
    std::condition_variable changed;
    int percent = 0;
    bool finished = false;
    BackgroundConversion::Hooks hooks;
    hooks.progress = [&](int p) {
      const std::lock_guard lock(mutex);
      percent = p;
      changed.notify_all();
    };
    hooks.finished = [&] {
      const std::lock_guard lock(mutex);
      finished = true;
      changed.notify_all();
    };
    BackgroundConversion job(registry.algorithm(algorithm), sample->clone(), params, hooks);
    {
      std::unique_lock lock(mutex);
      changed.wait(lock, [&] { return percent >= 20 || finished; });
      if (finished) return state.SkipWithError("the conversion ended before Cancel");
    }
    const auto begin = std::chrono::steady_clock::now();
    job.cancel();
    benchmark::DoNotOptimize(job.takeResult());
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
  }
}

void BM_MicrochopCancel(benchmark::State& state) { cancelMinute(state, 0); }
void BM_PitchKeeperCancel(benchmark::State& state) { cancelMinute(state, 1); }

BENCHMARK(BM_MicrochopCancel)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_PitchKeeperCancel)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace
