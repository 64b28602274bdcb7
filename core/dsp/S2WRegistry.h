#pragma once
#include "core/dsp/Microchop.h"
#include "core/dsp/PitchKeeper.h"

// The conversion algorithms in the order the editor offers them. The
// program that converts creates one registry and keeps it for its whole run.
class S2WRegistry {
 public:
  static constexpr int kSize = 2;

  // The display name of entry index (0 .. kSize - 1): the class name.
  static const char* name(int index);
  const S2WAlgorithm& algorithm(int index) const;

 private:
  Microchop microchop_;
  PitchKeeper pitchKeeper_;
};
