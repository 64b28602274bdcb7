/*
 * Weights sample buffers with a table-driven window and finds where a recording's sound begins and
 * ends. The window steps through the table in 16.16 fixed point. soundExtent() joins a forward and
 * a backward scan with different thresholds.
 */
#include "core/dsp/SampleShaping.h"

#include <cstdlib>

#include "core/dsp/DspTables.h"

namespace {
constexpr int kSoundStartThreshold = 3277;
constexpr int kSoundStopThreshold = 328;
}  // namespace

void applyHannTable(std::int16_t* samples, int n) {
  if (n <= 0) return;
  // If the table length is 1024, n = 4 gives a step of 256 entries and reads entries 0, 256, 512
  // and 768.
  const std::uint32_t step = static_cast<std::uint32_t>((std::int64_t{kHannTableLength} << 16) / n);
  std::uint32_t p = 0;
  for (int i = 0; i < n; ++i, p += step) {
    const std::uint32_t j = p >> 16;
    const std::int32_t f = static_cast<std::int32_t>(p & 0xFFFF);
    // The last point of a window of n points lands just short of entry 1024.
    const std::int32_t a = kHannTable[j];
    const std::int32_t b = kHannTable[j < kHannTableLength ? j + 1 : j];
    const std::int32_t w = a + static_cast<std::int32_t>((static_cast<std::int64_t>(b - a) * f) >> 16);
    samples[i] = static_cast<std::int16_t>((samples[i] * w) >> 15);
  }
}

int firstIndexAbove(const std::int16_t* samples, int n, int threshold) {
  for (int i = 0; i < n; ++i) {
    if (std::abs(static_cast<int>(samples[i])) >= threshold) return i;
  }
  return n;
}

int lastIndexAbove(const std::int16_t* samples, int n, int threshold) {
  for (int i = n - 1; i >= 0; --i) {
    if (std::abs(static_cast<int>(samples[i])) >= threshold) return i;
  }
  return n;
}

SoundExtent soundExtent(const std::int16_t* samples, int n) {
  // A run peaking at 1000 has start n but a stop below n, so start can exceed stop.
  return {firstIndexAbove(samples, n, kSoundStartThreshold), lastIndexAbove(samples, n, kSoundStopThreshold)};
}
