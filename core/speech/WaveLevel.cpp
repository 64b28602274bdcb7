/*
 * Works in place on whole waves of kSpeechWaveLength samples, limiting results to the 16-bit
 * range; scaling ends by removing the offset again.
 */
#include "core/speech/WaveLevel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "core/speech/SpeechWaveSource.h"

namespace {

std::int16_t saturated(long v) {
  return static_cast<std::int16_t>(
      std::clamp<long>(v, std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max()));
}

}  // namespace

void removeDcOffset(std::int16_t* wave) {
  long sum = 0;
  for (int k = 0; k < kSpeechWaveLength; ++k) sum += wave[k];
  // A mean that rounds to 0, such as 0.4, leaves the wave untouched.
  const long mean = std::lround(static_cast<double>(sum) / kSpeechWaveLength);
  if (mean == 0) return;
  for (int k = 0; k < kSpeechWaveLength; ++k) wave[k] = saturated(wave[k] - mean);
}

int wavePeak(const std::int16_t* wave) {
  int peak = 0;
  // Taken as int, because the magnitude of -32768 does not fit 16 bits.
  for (int k = 0; k < kSpeechWaveLength; ++k) peak = std::max(peak, std::abs(static_cast<int>(wave[k])));
  return peak;
}

void scaleWave(std::int16_t* wave, double gain) {
  for (int k = 0; k < kSpeechWaveLength; ++k) wave[k] = saturated(std::lround(wave[k] * gain));
  removeDcOffset(wave);
}
