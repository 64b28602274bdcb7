#pragma once
// A sound like a sung or bowed note as a user records it, for the
// benchmarks of the conversion into a wavetable.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <random>

#include "core/model/Sample.h"

inline constexpr int kRecordingRate = 44100;

// `seconds` of a 196 Hz tone of 12 harmonics (falling as 1/h) with a 5 Hz
// vibrato of a quarter tone, a slow tremolo and a little breath noise, after
// a 60 ms attack of decaying noise; mono, 16 bits. Null without the memory.
inline std::unique_ptr<Sample> recordingLike(int seconds) {
  auto s = std::make_unique<Sample>();
  s->format = Sample::kFormatInt16;
  s->channelCount = 1;
  s->length = kRecordingRate * seconds;
  if (s->allocate() != 0) return nullptr;
  std::mt19937 rng(7);
  std::normal_distribution<double> noise(0.0, 1.0);
  double phase = 0;
  for (int t = 0; t < s->length; ++t) {
    const double time = static_cast<double>(t) / kRecordingRate;
    const double pitch = 196.0 * std::pow(2.0, (0.5 / 12) * std::sin(2 * std::numbers::pi * 5.0 * time));
    phase += 2 * std::numbers::pi * pitch / kRecordingRate;
    double tone = 0;
    for (int h = 1; h <= 12; ++h) tone += std::sin(h * phase) / h;
    const double level = 0.75 + 0.25 * std::sin(2 * std::numbers::pi * 0.3 * time);
    const double attack = std::exp(-time / 0.02);
    const double v = 9000 * level * tone * (1 - attack) + 12000 * attack * noise(rng) + 60 * noise(rng);
    s->channel16(0)[t] = static_cast<std::int16_t>(std::clamp(v, -32768.0, 32767.0));
  }
  return s;
}
