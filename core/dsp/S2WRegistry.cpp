/*
 * Maps one index to a display name and to the registry's own algorithm object; both arrays must
 * keep the same order.
 */
#include "core/dsp/S2WRegistry.h"

namespace {
constexpr const char* kNames[S2WRegistry::kSize] = {"Microchop", "PitchKeeper"};
}  // namespace

const char* S2WRegistry::name(int index) { return kNames[index]; }

const S2WAlgorithm& S2WRegistry::algorithm(int index) const {
  const S2WAlgorithm* entries[kSize] = {&microchop_, &pitchKeeper_};
  return *entries[index];
}
