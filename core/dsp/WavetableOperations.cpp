#include "core/dsp/WavetableOperations.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/dsp/WaveLevels.h"
#include "core/model/Wavetable.h"

namespace {

bool hasLevels(const Wavetable& table) { return table.symmetry() == 0 && !table.isSpeech(); }

// Every operation below stays inside the blocks the buffer really holds,
// whatever the header says.
bool holdsBlocks(const Wavetable& table, int count) {
  return table.data() != nullptr && count >= 0 &&
         static_cast<long>(count) * table.blockSize() * 2 <= static_cast<long>(table.capacity());
}

// Clamps a range to the blocks of the table; false when nothing is left.
bool clampRange(const Wavetable& table, int& first, int& end) {
  first = std::max(first, 0);
  end = std::min(end, static_cast<int>(table.header.waveCount));
  return first < end && holdsBlocks(table, end);
}

}  // namespace

void prepareLevels(Wavetable& table) {
  if (!hasLevels(table)) return;
  const int n = table.header.waveLength;
  const int count = table.header.waveCount;
  if (n == 0 || !holdsBlocks(table, count)) return;
  for (int b = 0; b < count; ++b) {
    std::int16_t* block = table.block(b);
    buildLevels(block, n);
    rotateBlock(block, n, +1);
  }
}

void alignPhases(Wavetable& table, int first, int end) {
  if (!hasLevels(table)) return;
  const int n = table.header.waveLength;
  const int count = table.header.waveCount;
  if (n == 0 || !holdsBlocks(table, count)) return;
  for (int b = 0; b < count; ++b) rotateBlock(table.block(b), n, -1);
  if (clampRange(table, first, end)) {
    for (int b = first; b < end; ++b) zeroPhaseWave(table.block(b) + n, n);
  }
  prepareLevels(table);
}

void smoothWaves(Wavetable& table, float amount, int first, int end) {
  if (!clampRange(table, first, end)) return;
  const int s = table.blockSize();
  const int count = table.header.waveCount;
  // The spare block behind the last one holds block 0 as it was, the
  // successor of the last block.
  std::int16_t* spare = table.samples() + static_cast<long>(count) * s;
  std::memcpy(spare, table.block(0), sizeof(std::int16_t) * s);
  // The blend is evaluated in double and rounded to single precision before
  // the truncation, as the editor has always done it.
  const double half = amount / 2;
  const double keep = 1 - amount;
  const std::int16_t* prev = table.block(first == 0 ? count - 1 : first - 1);
  for (int b = first; b < end; ++b) {
    std::int16_t* cur = table.block(b);
    const std::int16_t* next = b + 1 < count ? table.block(b + 1) : spare;
    for (int k = 0; k < s; ++k) {
      const auto v = static_cast<float>(half * (prev[k] + next[k]) + keep * cur[k]);
      cur[k] = static_cast<std::int16_t>(static_cast<int>(v));
    }
    prev = cur;
  }
}

void bitcrush(Wavetable& table, int bits, int first, int end) {
  if (bits < 1 || bits > 15 || !clampRange(table, first, end)) return;
  const int shift = 16 - bits;
  const int half = 1 << (shift - 1);
  const int largest = 32768 - (1 << shift);
  std::int16_t* p = table.block(first);
  const long total = static_cast<long>(end - first) * table.blockSize();
  for (long i = 0; i < total; ++i) {
    int t = ((p[i] + half) >> shift) << shift;
    if (t > 32767) t = largest;
    p[i] = static_cast<std::int16_t>(t);
  }
}

void scaleWaves(Wavetable& table, float gain, int first, int end) {
  if (!clampRange(table, first, end)) return;
  const float scaled = gain * 65536.0f;
  // A factor that does not fit would not be a gain the editor asks for; keep it in range.
  const std::int32_t f = static_cast<std::int32_t>(std::clamp(scaled, -2147483648.0f, 2147483520.0f));
  std::int16_t* p = table.block(first);
  const long total = static_cast<long>(end - first) * table.blockSize();
  for (long i = 0; i < total; ++i) {
    // The product of a sample and a factor above 65536 may not fit 32 bits;
    // the shifted result is what is kept either way.
    const std::int64_t v = (static_cast<std::int64_t>(p[i]) * f) >> 16;
    p[i] = static_cast<std::int16_t>(v);
  }
}

int peakOf(const Wavetable& table, int first, int end) {
  if (!clampRange(table, first, end)) return 0;
  const std::int16_t* p = table.block(first);
  const long total = static_cast<long>(end - first) * table.blockSize();
  int peak = 0;
  for (long i = 0; i < total; ++i) peak = std::max(peak, std::abs(static_cast<int>(p[i])));
  return peak;
}

void normalize(Wavetable& table, bool perWave, int first, int end) {
  if (!clampRange(table, first, end)) return;
  if (!perWave) {
    const int peak = peakOf(table, first, end);
    if (peak > 0) scaleWaves(table, 32767.0f / static_cast<float>(peak), first, end);
    return;
  }
  for (int b = first; b < end; ++b) {
    const int peak = peakOf(table, b, b + 1);
    if (peak > 0) scaleWaves(table, 32767.0f / static_cast<float>(peak), b, b + 1);
  }
}

void compress(Wavetable& table, float amount, int first, int end) {
  if (!clampRange(table, first, end)) return;
  const float loudest = static_cast<float>(peakOf(table, first, end));
  for (int b = first; b < end; ++b) {
    const int peak = peakOf(table, b, b + 1);
    const float p = static_cast<float>(peak);
    const float gain = peak > 0 ? (p + (loudest - p) * amount) / p : 1.0f;
    scaleWaves(table, gain, b, b + 1);
  }
}
