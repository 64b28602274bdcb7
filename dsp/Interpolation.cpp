/*
 * Resamples a stretch of src into n values by polyphase filtering at evenly spaced fixed-point
 * positions.
 */
#include "dsp/Interpolation.h"

#include "dsp/DspTables.h"

void interpolateSegment(const std::int16_t* src, std::int16_t* dst, FixedPos start, FixedPos end, int n) {
  if (n <= 0) return;
  // One increment for the whole segment, truncated toward zero.
  const auto step = static_cast<std::int32_t>((end - start) / n);
  FixedPos p = start;
  for (int i = 0; i < n; ++i, p += step) {
    // The taps span four samples before the position's index to three after it, so src needs that
    // margin.
    const std::int16_t* s = src + (fixedPosIndex(p) - 4);
    const std::int16_t* taps = kPolyphaseTable[fixedPosPhase(p)];
    std::int32_t acc = 0;
    for (int t = 0; t < kPolyphaseTaps; ++t) acc += s[t] * taps[t];
    dst[i] = static_cast<std::int16_t>(acc >> kPolyphaseShift);
  }
}
