// One repaint of a wave display showing the largest wavetable (4096 waves of
// 1024 samples, 4 194 304 samples) in a window 1200 pixels wide: the column
// reduction alone, and the whole picture (reduction, envelope runs, stripes,
// markers) as the window replays it.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "core/view/ColumnEnvelope.h"
#include "core/view/MinMaxPyramid.h"
#include "core/view/WaveDisplayModel.h"
#include "core/view/WaveDisplayScene.h"

namespace {

constexpr int kWaveCount = 4096;
constexpr int kWaveLength = 1024;
constexpr std::uint64_t kSampleCount = std::uint64_t{kWaveCount} * kWaveLength;
constexpr int kWidth = 1200;
constexpr int kHeight = 300;
constexpr float kFullView = static_cast<float>(kSampleCount) / kWidth;
// Zoomed in by six wheel notches (a factor of 3 each): about five waves across.
constexpr int kZoomNotches = 6;
constexpr float kNotchFactor = 3;  // one wheel notch zooms in by this
constexpr float zoomedIn() {
  float z = kFullView;
  for (int i = 0; i < kZoomNotches; ++i) z /= kNotchFactor;
  return z;
}
constexpr float kZoomedIn = zoomedIn();

// Waves that brighten from a sine to a square across the table, so that the
// envelope has thick and thin runs as a real table does.
const std::vector<std::int16_t>& largestTable() {
  static const std::vector<std::int16_t> samples = [] {
    std::vector<std::int16_t> s(kSampleCount);
    for (int w = 0; w < kWaveCount; ++w) {
      const double drive = 1.0 + 20.0 * w / kWaveCount;
      for (int i = 0; i < kWaveLength; ++i) {
        const double v = std::tanh(drive * std::sin(2 * std::numbers::pi * i / kWaveLength)) / std::tanh(drive);
        s[std::size_t(w) * kWaveLength + i] = static_cast<std::int16_t>(std::lround(32767 * v));
      }
    }
    return s;
  }();
  return samples;
}

float zoomFor(const benchmark::State& state) { return state.range(0) == 0 ? kFullView : kZoomedIn; }

// Building the summary: once per run shown (setData), not per repaint.
void BM_PyramidBuild(benchmark::State& state) {
  const auto& samples = largestTable();
  MinMaxPyramid pyramid;
  for (auto _ : state) {
    pyramid.build(samples.data(), kSampleCount);
    benchmark::DoNotOptimize(pyramid.query(0, kSampleCount - 1));
  }
}
BENCHMARK(BM_PyramidBuild)->Unit(benchmark::kMillisecond);

void BM_ColumnReduction(benchmark::State& state) {
  const auto& samples = largestTable();
  const float zoom = zoomFor(state);
  const float offset = state.range(0) == 0 ? 0.0f : kSampleCount / 2.0f;
  ColumnEnvelope envelope;
  envelope.setData(samples.data(), kSampleCount);
  envelope.reduce(offset, zoom, kWidth);  // builds the summary, once per run
  for (auto _ : state) {
    envelope.reduce(offset, zoom, kWidth);
    benchmark::DoNotOptimize(envelope.columnMax()[kWidth - 1]);
  }
}
BENCHMARK(BM_ColumnReduction)->ArgName("zoomed")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_DisplayScene(benchmark::State& state) {
  const auto& samples = largestTable();
  WaveDisplayModel model;
  model.resize(kWidth, kHeight);
  model.setData(samples.data(), kSampleCount);
  model.setSnap(kWaveLength);
  model.setStripeWidth(kWaveLength);
  model.setLimit(65536);
  model.setMarkerFlags(0, MARKER_VISIBLE | MARKER_DRAGGABLE | MARKER_BAND);
  model.setMarkerFlags(2, MARKER_VISIBLE | MARKER_HANDLE_LEFT | MARKER_SMALL);
  model.setMarker(2, 65536, 0);
  model.resetView();
  if (state.range(0) != 0) {
    for (int i = 0; i < kZoomNotches; ++i) model.wheel(120, 120, 0, {});
    model.setOffset(kSampleCount / 2.0f);
  }
  WaveDisplayScene scene;
  for (auto _ : state) {
    scene.build(model);
    benchmark::DoNotOptimize(scene.vertices().data());
  }
  state.counters["vertices"] = static_cast<double>(scene.vertices().size());
}
BENCHMARK(BM_DisplayScene)->ArgName("zoomed")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
