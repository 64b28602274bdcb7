#include "core/dsp/Interpolation.h"

#include <algorithm>
#include <vector>

#include "core/dsp/DspTables.h"

void interpolateSegment(const std::int16_t* src, std::int16_t* dst, FixedPos start, FixedPos end, int n) {
  if (n <= 0) return;
  // One increment for the whole segment, truncated toward zero.
  const auto step = static_cast<std::int32_t>((end - start) / n);
  FixedPos p = start;
  for (int i = 0; i < n; ++i, p += step) {
    const std::int16_t* s = src + (fixedPosIndex(p) - 4);
    const std::int16_t* taps = kPolyphaseTable[fixedPosPhase(p)];
    std::int32_t acc = 0;
    for (int t = 0; t < kPolyphaseTaps; ++t) acc += s[t] * taps[t];
    dst[i] = static_cast<std::int16_t>(acc >> kPolyphaseShift);
  }
}

void interpolateWithin(const std::int16_t* src, int length, std::int16_t* dst, FixedPos start, FixedPos end, int n) {
  if (n <= 0) return;
  const auto step = static_cast<std::int32_t>((end - start) / n);
  const FixedPos last = start + static_cast<FixedPos>(step) * (n - 1);
  // The samples the filter reads, as in interpolateSegment.
  const std::int64_t firstRead = std::min(fixedPosIndex(start), fixedPosIndex(last)) - 4;
  const std::int64_t lastRead = std::max(fixedPosIndex(start), fixedPosIndex(last)) + 3;
  if (firstRead >= 0 && lastRead < length) {
    interpolateSegment(src, dst, start, end, n);
    return;
  }
  // A zero-padded copy of what is read, with the positions moved along by
  // whole samples, which leaves every phase as it was.
  std::vector<std::int16_t> window(static_cast<std::size_t>(lastRead - firstRead + 1), 0);
  const std::int64_t from = std::max<std::int64_t>(firstRead, 0), to = std::min<std::int64_t>(lastRead + 1, length);
  if (from < to) std::copy(src + from, src + to, window.begin() + (from - firstRead));
  const FixedPos shift = fixedPosFromIndex(firstRead);
  interpolateSegment(window.data(), dst, start - shift, end - shift, n);
}
