/*
 * Generates a sine by integer recurrence: start derives the coefficient and seeds from the note,
 * and render carries the last two values across calls.
 */
#include "core/voice/SineOscillator.h"

#include <cmath>
#include <numbers>

#include "core/voice/NotePitch.h"

namespace {
constexpr double kQ30 = 1073741824.0;
constexpr double kOutputRate = 44100.0;
constexpr int kAmplitude = static_cast<int>(0.125 * 32767);
}  // namespace

void SineOscillator::start(int note) {
  const float f = noteFrequency(note);
  amplitude_ = kAmplitude;
  if (f == frequency_) return;
  frequency_ = f;
  const double w = 2.0 * std::numbers::pi * f / kOutputRate;
  k_ = static_cast<std::int64_t>((1.0 - std::cos(w)) * 2.0 * kQ30);
  // Seeding with sin 0 and sin w makes the first rendered value sin 2w.
  previous_ = 0;
  current_ = static_cast<std::int64_t>(std::sin(w) * kQ30);
}

void SineOscillator::render(std::int16_t* out, int frames) {
  for (int i = 0; i < frames; ++i) {
    const std::int64_t y = 2 * current_ - ((current_ * k_) >> 30) - previous_;
    // Q30 drops to Q15 before scaling, so peaks land near 4095.
    out[i] = static_cast<std::int16_t>((amplitude_ * (y >> 15)) >> 15);
    previous_ = current_;
    current_ = y;
  }
}
