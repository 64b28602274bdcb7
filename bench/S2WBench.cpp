// Converting a minute of a recording-like sound at wave length 256 with up
// to 4096 waves, as the sample panel does after marking the whole sound.
// The time per conversion is divided by the sound's duration in the
// "realtime" counter: 0.02 means a fiftieth of the time the sound lasts.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <numbers>
#include <random>

#include "core/dsp/S2WRegistry.h"
#include "core/dsp/S2WTrace.h"
#include "core/dsp/SampleShaping.h"
#include "core/model/Sample.h"
#include "core/model/Wavetable.h"

namespace {

constexpr int kRate = 44100;
constexpr int kSeconds = 60;

// A 196 Hz tone of 12 harmonics (falling as 1/h) with a 5 Hz vibrato of a
// quarter tone, a slow tremolo and a little breath noise, after a 60 ms
// attack of decaying noise.
std::unique_ptr<Sample> recordingLike() {
  auto s = std::make_unique<Sample>();
  s->format = Sample::kFormatInt16;
  s->channelCount = 1;
  s->length = kRate * kSeconds;
  if (s->allocate() != 0) return nullptr;
  std::mt19937 rng(7);
  std::normal_distribution<double> noise(0.0, 1.0);
  double phase = 0;
  for (int t = 0; t < s->length; ++t) {
    const double time = static_cast<double>(t) / kRate;
    const double pitch = 196.0 * std::pow(2.0, (0.5 / 12) * std::sin(2 * std::numbers::pi * 5.0 * time));
    phase += 2 * std::numbers::pi * pitch / kRate;
    double tone = 0;
    for (int h = 1; h <= 12; ++h) tone += std::sin(h * phase) / h;
    const double level = 0.75 + 0.25 * std::sin(2 * std::numbers::pi * 0.3 * time);
    const double attack = std::exp(-time / 0.02);
    const double v = 9000 * level * tone * (1 - attack) + 12000 * attack * noise(rng) + 60 * noise(rng);
    s->channel16(0)[t] = static_cast<std::int16_t>(std::clamp(v, -32768.0, 32767.0));
  }
  return s;
}

void convertMinute(benchmark::State& state, int algorithm) {
  const auto sample = recordingLike();
  if (!sample) {
    state.SkipWithError("no memory for the sample");
    return;
  }
  const auto traces = std::filesystem::temp_directory_path() / "zt3-s2w-bench";
  std::filesystem::create_directories(traces);
  setTraceDirectory(traces.string());
  const std::int16_t* samples = sample->channel16(0);
  const S2WParams params{firstIndexAbove(samples, sample->length, 3277), lastIndexAbove(samples, sample->length, 328),
                         4096, 256, kRate};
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

}  // namespace
