#pragma once
#include "core/dsp/S2WAlgorithm.h"

// Takes the whole range as one pitch: finds the fundamental's bin in the
// power spectrum of the range, then steps through it in hops of 512
// samples and makes one wave per hop from the energy around every harmonic
// of that fundamental. Every wave is an exact harmonic series with no DC.
// The trace goes to "PitchKeeper.log".
class PitchKeeper : public S2WAlgorithm {
 public:
  static constexpr const char* kTraceFileName = "PitchKeeper.log";

  std::unique_ptr<Wavetable> convert(const Sample& sample, const S2WParams& params,
                                     S2WCounts* counts = nullptr) const override;
};
