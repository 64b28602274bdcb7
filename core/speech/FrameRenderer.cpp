#include "core/speech/FrameRenderer.h"

#include <algorithm>

#include "core/speech/SpeechTables.h"

namespace {

constexpr int kFourthFormant = 4100;
constexpr int kPulseHeadMax = 150;
constexpr int kPulseFade = 15;
// Impulse values, picked by the low four bits of the generator.
constexpr std::int16_t kImpulseValues[16] = {0, 6, -6, 0, -6, 0, -12, -6, 6, 12, 0, 6, 0, 6, -6, 0};
constexpr std::uint32_t kGeneratorTaps = 0x46000001;

// Sums into a wave wrap at 16 bits, as the module's do.
void addWrapped(std::int16_t& sample, int value) {
  sample = static_cast<std::int16_t>(static_cast<std::uint16_t>(sample) + static_cast<std::uint16_t>(value));
}

// A parabolic sine: phase 65536 is one cycle, peak 8192 at a quarter.
int parabolicSine(std::int16_t e) {
  const int m = e >= 0 ? e : -e - 1;
  return e - ((e * m) >> 15);
}

// The noise table for a table-noise type, or -1 for random impulses.
int noiseTableOf(int type) {
  switch (type) {
    case 7:
    case 14:
      return 0;
    case 10:
      return 1;
    case 17:
    case 20:
      return 2;
    case 16:
      return 3;
    case 9:
      return 4;
    default:
      return -1;
  }
}

std::uint32_t impulseRate(int type) {
  const int k = std::clamp(type - kFirstRatedNoiseType, 0, kImpulseRateCount - 1);
  return kImpulseRates[k];
}

}  // namespace

void formantBurst(int a, int f, std::int16_t* out) {
  const int b = f + (f >> 1);  // phase step, 65536 a cycle
  // A zero step would add nothing (the phase stays at 0).
  if (a <= 0 || b <= 0 || b > 32768) return;
  const int attack = std::min(114688 / b + 64, 224);
  const int dec = std::max({(a * b) >> 16, a / (256 - attack), 1});
  auto e = static_cast<std::int16_t>(b >> 1);
  int k = 0;
  for (; k < attack; ++k) {
    addWrapped(out[k], (a * parabolicSine(e)) >> 15);
    e = static_cast<std::int16_t>(e + b);
  }
  for (a -= dec; a > 0 && k < kSpeechWaveLength; ++k, a -= dec) {
    addWrapped(out[k], (a * parabolicSine(e)) >> 15);
    e = static_cast<std::int16_t>(e + b);
  }
}

void addPulseHead(int v, std::int16_t* out) {
  const int count = std::min(v >> 6, kPulseHeadMax);
  for (int i = 0; i < count; ++i) addWrapped(out[i], kPulseTable[i]);
  for (int j = 0; j < kPulseFade; ++j) addWrapped(out[count + j], (kPulseTable[count + j] * (kPulseFade - j)) >> 4);
}

void renderNoise(int type, int an, NoiseState& noise, std::int16_t* out) {
  const int table = noiseTableOf(type);
  if (table >= 0) {
    // Each wave reads a window at another offset, so that steady noise does
    // not repeat from wave to wave.
    noise.tableOffset = ((noise.tableOffset + 333) & 511) + 768;
    const std::int8_t* from = kNoiseTables[table] + noise.tableOffset;
    const int gain = an >> 9;
    for (int k = 0; k < kSpeechWaveLength; ++k) out[k] = static_cast<std::int16_t>(gain * from[k]);
    return;
  }
  const std::uint32_t rate = impulseRate(type);
  const int gain = an >> 7;
  auto d = static_cast<std::uint32_t>(noise.accumulator);
  std::uint32_t g = noise.generator;
  for (int k = 0; k < kSpeechWaveLength; ++k) {
    d += rate;
    if (static_cast<std::int32_t>(d) < 0) {
      d = (d + g) & 0x7FFFFFFFu;
      g = (g << 1) ^ ((g & 0x80000000u) ? kGeneratorTaps : 0u);
      out[k] = static_cast<std::int16_t>(gain * kImpulseValues[g & 15]);
    } else {
      out[k] = 0;
    }
  }
  noise.accumulator = static_cast<std::int32_t>(d);
  noise.generator = g;
}

void renderFrame(const SpeechFrame& frame, NoiseState& noise, std::int16_t* out) {
  if (frame.an != 0)
    renderNoise(frame.noiseType, frame.an, noise, out);
  else
    std::fill(out, out + kSpeechWaveLength, std::int16_t{0});
  if (frame.end != 0) return;
  formantBurst(frame.a1, frame.f1, out);
  formantBurst(frame.a1, frame.f1, out);
  formantBurst(frame.a2, frame.f2, out);
  formantBurst(frame.a3, frame.f3, out);
  const int x = (frame.a2 >> 2) + (frame.a3 >> 1);
  formantBurst(x >> 1, kFourthFormant, out);
  addPulseHead(x >> 2, out);
}
