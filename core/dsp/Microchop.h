#pragma once
#include "core/dsp/Interpolation.h"
#include "core/dsp/S2WAlgorithm.h"

class S2WTrace;

// Follows the waveform period by period: estimates the pitch at the current
// position from a 4096-sample lag function, searches the exact end of one
// period by correlating it with the next, resamples that period into one
// wave and moves on. Stretches without a pitch become Hann-windowed noise
// grains. The trace goes to "Microchop.log".
class Microchop : public S2WAlgorithm {
 public:
  static constexpr const char* kTraceFileName = "Microchop.log";

  std::unique_ptr<Wavetable> convert(const Sample& sample, const S2WParams& params,
                                     S2WCounts* counts = nullptr) const override;

 private:
  // The pitch in hertz of the highest rising peak of the lag function
  // r[0..n) above the lowest note, refined to a parabola's vertex; 0 when
  // nothing rises.
  static float detectPitch(const float* r, int n, int sampleRate);
  // How well the stretch at a matches the one at b, both b - a long: the
  // correlation of the second with the first over the energy of the first.
  // 1 when the two do not fit before sample `limit`.
  static float periodSimilarity(S2WTrace& trace, const std::int16_t* src, FixedPos a, FixedPos b, int limit);
  // The end of the period that starts at `start`, searched around P * mul
  // samples and then at its sub-multiples; -1 when none correlates well enough.
  static FixedPos findWaveEnd(S2WTrace& trace, const std::int16_t* src, FixedPos start, FixedPos limit, float P,
                              float mul, float best);
};
