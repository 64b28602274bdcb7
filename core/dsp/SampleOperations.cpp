/*
 * Edits 16-bit samples in place. The gain edits walk a run once with an integer gain, the fades
 * and the gate through scaled(), while the cuts shift frames inside channel 0. Each cut works from
 * the old length, so the length changes only where storage and moves allow it.
 */
#include "core/dsp/SampleOperations.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "core/model/FileMessages.h"
#include "core/model/Sample.h"

namespace {

constexpr std::int64_t kUnity = std::int64_t{1} << 31;  // Q31
// Peaks at or below 1 % of full scale are not normalized.
constexpr int kNormalizeFloor = 327;
// The noise gate's threshold (1 % of full scale) and its two speeds.
constexpr int kGateThreshold = 328;
constexpr int kGateOpenShift = 8;
constexpr std::int64_t kGateOpenStep = std::int64_t{1} << (31 - kGateOpenShift);
constexpr int kGateCloseShift = 12;

// Gains run from 0 to 2^31 inclusive, which needs 64 bits; at 2^31 a sample comes back unchanged.
std::int16_t scaled(std::int16_t s, std::int64_t gain) {
  return static_cast<std::int16_t>((static_cast<std::int64_t>(s) * gain) >> 31);
}

}  // namespace

bool normalizeRun(std::int16_t* samples, int n) {
  int peak = 0;
  for (int i = 0; i < n; ++i) peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
  if (peak <= kNormalizeFloor) return false;
  // A peak of 16384 gives 131072, which is 2.0 in Q16; +16384 then becomes 32768 and is clamped to
  // 32767.
  const std::int64_t gain = kUnity / peak;  // Q16
  for (int i = 0; i < n; ++i) {
    const std::int64_t v = (gain * samples[i]) >> 16;
    samples[i] = static_cast<std::int16_t>(std::clamp<std::int64_t>(v, INT16_MIN, INT16_MAX));
  }
  return true;
}

void fadeInRun(std::int16_t* samples, int n) {
  if (n <= 0) return;
  const std::int64_t step = kUnity / n;
  std::int64_t gain = 0;
  // With n = 4 the gains are 0, 1/4, 1/2 and 3/4: unity would only come after the run.
  for (int i = 0; i < n; ++i, gain += step) samples[i] = scaled(samples[i], gain);
}

void fadeOutRun(std::int16_t* samples, int n) {
  if (n <= 0) return;
  const std::int64_t step = kUnity / n;
  std::int64_t gain = kUnity;
  for (int i = 0; i < n; ++i, gain -= step) samples[i] = scaled(samples[i], gain);
}

void noiseGateRun(std::int16_t* samples, int n) {
  std::int64_t gain = kUnity;
  for (int i = 0; i < n; ++i) {
    if (std::abs(static_cast<int>(samples[i])) > kGateThreshold) {
      // At unity the step and the leak are both 2^23, so an open gate stays exactly at unity and
      // never passes it.
      gain += kGateOpenStep - (gain >> kGateOpenShift);
    } else {
      gain -= gain >> kGateCloseShift;
    }
    samples[i] = scaled(samples[i], gain);
  }
}

void removeFrames(Sample& sample, int start, int count) {
  std::int16_t* s = sample.channel16(0);
  const int tail = sample.length - start - count;
  std::memmove(s + start, s + start + count, sizeof(std::int16_t) * static_cast<std::size_t>(tail));
  std::fill(s + start + tail, s + sample.length, std::int16_t{0});
  sample.length -= count;
}

bool insertFrames(Sample& sample, int at, const std::int16_t* frames, int count) {
  const int oldLength = sample.length;
  if (count > INT_MAX - oldLength) return false;
  // allocate() takes the wanted size from the sample, so the length is raised first and put back
  // on failure.
  sample.length = oldLength + count;
  if (sample.allocate() != kWavOk) {
    sample.length = oldLength;
    return false;
  }
  std::int16_t* s = sample.channel16(0);
  std::memmove(s + at + count, s + at, sizeof(std::int16_t) * static_cast<std::size_t>(oldLength - at));
  std::copy_n(frames, count, s + at);
  return true;
}

void keepFrames(Sample& sample, int start, int count) {
  std::int16_t* s = sample.channel16(0);
  std::memmove(s, s + start, sizeof(std::int16_t) * static_cast<std::size_t>(count));
  std::fill(s + count, s + sample.length, std::int16_t{0});
  sample.length = count;
}
