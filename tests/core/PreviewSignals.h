#pragma once
// Test signals for the preview voice: sine wavetables and measurements of
// rendered sound.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <vector>

#include "core/dsp/WavetableOperations.h"
#include "core/model/Wavetable.h"
#include "core/voice/WaveOscillator.h"

// A full-wave table, levels prepared, whose wave b is a sine of harmonic
// harmonic(b) at the given amplitude.
template <typename Harmonic>
std::unique_ptr<Wavetable> sineWavetable(int count, int n, double amplitude, Harmonic harmonic) {
  auto t = std::make_unique<Wavetable>();
  t->header.waveCount = static_cast<std::uint16_t>(count);
  t->header.waveLength = static_cast<std::uint16_t>(n);
  t->header.flags = kQualitySmooth;
  if (t->reserve() != 0) return nullptr;
  t->length = static_cast<unsigned>(t->dataSize());
  for (int b = 0; b < count; ++b)
    for (int k = 0; k < n; ++k)
      t->block(b)[n + k] =
          static_cast<std::int16_t>(std::lround(amplitude * std::sin(2 * std::numbers::pi * harmonic(b) * k / n)));
  prepareLevels(*t);
  return t;
}

inline std::unique_ptr<Wavetable> sineWavetable(int count, int n, double amplitude = 32767.0) {
  return sineWavetable(count, n, amplitude, [](int) { return 1; });
}

// The fundamental of a steady tone in Hz at 44100 Hz, from its
// autocorrelation: the first lag that correlates nearly as well as the best
// one is the period; the peak near many periods on refines it. Needs about
// 10000 samples; finds 25 Hz to 2 kHz.
inline double measureFrequency(const std::vector<std::int16_t>& s) {
  constexpr int kMinLag = 22, kMaxLag = 1800, kSpan = 6000;
  if (static_cast<int>(s.size()) < kSpan + 3 * kMaxLag) return 0.0;
  const auto correlation = [&](int lag) {
    double sum = 0;
    for (int i = 0; i < kSpan; ++i)
      sum += double(s[static_cast<std::size_t>(i)]) * s[static_cast<std::size_t>(i + lag)];
    return sum;
  };
  // The peak of the correlation around `lag`, interpolated between lags.
  const auto peakNear = [&](int lag) {
    while (correlation(lag + 1) > correlation(lag)) ++lag;
    while (lag > 1 && correlation(lag - 1) > correlation(lag)) --lag;
    const double a = correlation(lag - 1), b = correlation(lag), c = correlation(lag + 1);
    const double d = a - 2 * b + c;
    return lag + (d == 0 ? 0.0 : 0.5 * (a - c) / d);
  };
  std::vector<double> r(kMaxLag + 1);
  double best = 0;
  for (int lag = kMinLag; lag <= kMaxLag; ++lag)
    best = std::max(best, r[static_cast<std::size_t>(lag)] = correlation(lag));
  if (best <= 0) return 0.0;
  int lag = kMinLag;
  while (r[static_cast<std::size_t>(lag)] < 0.9 * best) ++lag;
  const double period = peakNear(lag);
  const int periods = static_cast<int>((2 * kMaxLag) / period);
  return 44100.0 * periods / peakNear(static_cast<int>(std::lround(period * periods)));
}

inline int peakOf(const std::vector<std::int16_t>& s) {
  int peak = 0;
  for (const std::int16_t v : s) peak = std::max(peak, std::abs(static_cast<int>(v)));
  return peak;
}

// The largest step between neighbouring samples: a click shows as a step far
// above what the tone's own slope allows.
inline int largestStep(const std::vector<std::int16_t>& s) {
  int step = 0;
  for (std::size_t i = 1; i < s.size(); ++i) step = std::max(step, std::abs(s[i] - s[i - 1]));
  return step;
}

// A snapshot for the voice of an object the test keeps owning.
template <class T>
std::shared_ptr<const T> borrowed(const std::unique_ptr<T>& object) {
  return std::shared_ptr<const T>(object.get(), [](const T*) {});
}

// `blocks` blocks of the oscillator's output, each derived afresh.
inline std::vector<std::int16_t> renderBlocks(WaveOscillator& osc, int blocks) {
  std::vector<std::int16_t> out;
  std::int16_t block[WaveOscillator::kBlockFrames];
  for (int i = 0; i < blocks; ++i) {
    osc.derive();
    osc.renderBlock(block);
    out.insert(out.end(), block, block + WaveOscillator::kBlockFrames);
  }
  return out;
}
