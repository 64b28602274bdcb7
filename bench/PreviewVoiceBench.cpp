// The preview voice rendered offline, as the audio thread renders it: the
// real-time factor (seconds of sound per second of CPU) of one voice.
// Target: at least 300 for the wavetable voice at every quality and note.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "core/dsp/WavetableOperations.h"
#include "core/model/Sample.h"
#include "core/model/Wavetable.h"
#include "core/voice/PreviewEngine.h"

namespace {

constexpr int kBufferFrames = 1024;
constexpr double kOutputRate = 44100.0;

// 64 waves of n samples whose brightness grows through the table: wave b
// holds harmonics 1..b+1 at falling amplitudes.
std::unique_ptr<Wavetable> brighteningTable(int n) {
  auto t = std::make_unique<Wavetable>();
  t->header.waveCount = 64;
  t->header.waveLength = static_cast<std::uint16_t>(n);
  t->header.flags = kQualitySmooth;
  if (t->reserve() != 0) return nullptr;
  t->length = static_cast<unsigned>(t->dataSize());
  for (int b = 0; b < 64; ++b)
    for (int k = 0; k < n; ++k) {
      double v = 0;
      for (int h = 1; h <= b + 1 && h < n / 2; ++h) v += std::sin(2 * std::numbers::pi * h * k / n) / h;
      t->block(b)[n + k] = static_cast<std::int16_t>(std::lround(16000 * v));
    }
  prepareLevels(*t);
  return t;
}

std::unique_ptr<Sample> noiseSample() {
  auto s = std::make_unique<Sample>();
  s->format = Sample::kFormatInt16;
  s->channelCount = 1;
  s->length = 10 * 44100;
  if (s->allocate() != 0) return nullptr;
  std::uint32_t x = 1;
  for (int i = 0; i < s->length; ++i) {
    x = x * 1664525u + 1013904223u;
    s->channel16(0)[i] = static_cast<std::int16_t>(x >> 17);
  }
  return s;
}

void renderVoice(benchmark::State& state, std::unique_ptr<Sample> sample, std::unique_ptr<Wavetable> table, int source,
                 int note, int quality) {
  PreviewControls controls;
  controls.quality = quality;
  controls.position = 0.3f;  // between two waves: the crossfade works
  controls.loop = true;
  controls.startMarker = 0;
  controls.endMarker = 10 * 44100;
  PreviewEngine engine(controls);
  engine.setSample(std::move(sample));
  engine.setWavetable(std::move(table));
  std::vector<std::int16_t> buffer(2 * kBufferFrames);
  engine.play(source, note);
  for (int i = 0; i < 8; ++i) engine.render(buffer.data(), 2 * kBufferFrames);
  for (auto _ : state) {
    engine.render(buffer.data(), 2 * kBufferFrames);
    benchmark::DoNotOptimize(buffer.data());
    benchmark::ClobberMemory();
  }
  if (engine.state() != source) state.SkipWithError("the voice stopped playing");
  state.counters["realtime"] = benchmark::Counter(static_cast<double>(state.iterations()) * kBufferFrames / kOutputRate,
                                                  benchmark::Counter::kIsRate);
}

void BM_WavetableVoice(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  renderVoice(state, nullptr, brighteningTable(n), PREVIEW_WAVETABLE, static_cast<int>(state.range(1)),
              static_cast<int>(state.range(2)));
}
// Wave length, note, quality (0 Smooth, 1 Harsh, 2 Brutal).
BENCHMARK(BM_WavetableVoice)->ArgsProduct({{256, 1024}, {36, 60, 96}, {0, 1, 2}});

void BM_SampleVoice(benchmark::State& state) {
  renderVoice(state, noiseSample(), nullptr, PREVIEW_SAMPLE, static_cast<int>(state.range(0)), 0);
}
BENCHMARK(BM_SampleVoice)->Arg(60)->Arg(84);

void BM_SineVoice(benchmark::State& state) { renderVoice(state, nullptr, nullptr, PREVIEW_SINE, 69, 0); }
BENCHMARK(BM_SineVoice);

}  // namespace
