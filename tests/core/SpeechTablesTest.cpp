// The character of the generated noise tables and of the excitation pulse.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "core/speech/SpeechTables.h"

namespace {

// Speech waves play 256 samples at 170.67 Hz.
constexpr double kWaveRate = 65536.0 / 1.5;
constexpr std::array<double, 7> kBandEdges = {0, 1000, 2000, 4000, 7000, 8500, kWaveRate / 2};
constexpr int kBands = static_cast<int>(kBandEdges.size()) - 1;

// Energy of the table in each band, by a plain DFT over the whole table.
std::array<double, kBands> bandEnergies(const std::int8_t* table) {
  std::array<double, kBands> bands{};
  const int n = kNoiseTableLength;
  for (int k = 1; k <= n / 2; ++k) {
    double re = 0, im = 0;
    for (int t = 0; t < n; ++t) {
      const double phase = 2 * std::numbers::pi * k * t / n;
      re += table[t] * std::cos(phase);
      im -= table[t] * std::sin(phase);
    }
    const double hz = k * kWaveRate / n;
    for (int b = 0; b < kBands; ++b)
      if (hz >= kBandEdges[static_cast<std::size_t>(b)] && hz < kBandEdges[static_cast<std::size_t>(b) + 1])
        bands[static_cast<std::size_t>(b)] += (re * re + im * im) / n;
  }
  return bands;
}

double sum(const std::array<double, kBands>& b) {
  double total = 0;
  for (double v : b) total += v;
  return total;
}

TEST(SpeechTables, NoiseTablesHaveTheirCharacters) {
  const auto hiss = bandEnergies(kNoiseTables[0]);  // S, Z
  const auto flat = bandEnergies(kNoiseTables[1]);  // F, T release
  const auto sh = bandEnergies(kNoiseTables[2]);    // SH, CH
  const auto weak = bandEnergies(kNoiseTables[3]);  // DH, ZH, TH, V

  // Broad hiss: most energy between 4 and 7 kHz, far more there than the
  // weak table.
  EXPECT_GT(hiss[3], 0.7 * sum(hiss));
  EXPECT_GT(hiss[3], 10 * weak[3]);
  // SH: the 2..4 kHz band leads and holds more than the hiss has there.
  for (int b : {0, 1, 3, 4, 5}) EXPECT_GT(sh[2], sh[static_cast<std::size_t>(b)]) << b;
  EXPECT_GT(sh[2], 2 * hiss[2]);
  // Flat: energy per hertz within a factor of two across the bands up to
  // 7 kHz.
  const double flatDensity = (flat[0] + flat[1] + flat[2] + flat[3]) / kBandEdges[4];
  for (int b = 0; b < 4; ++b) {
    const double width = kBandEdges[static_cast<std::size_t>(b) + 1] - kBandEdges[static_cast<std::size_t>(b)];
    const double density = flat[static_cast<std::size_t>(b)] / width / flatDensity;
    EXPECT_GT(density, 0.5) << b;
    EXPECT_LT(density, 2.0) << b;
  }
  // The hiss and the flat noise stop at 7 kHz, where the preview's
  // interpolation at note 53 rolls off: above 8.5 kHz nothing is left.
  EXPECT_LT(hiss[5], 0.001 * sum(hiss));
  EXPECT_LT(flat[5], 0.001 * sum(flat));
  // Weak: a small fraction of the others' energy.
  EXPECT_LT(sum(weak), 0.2 * sum(flat));
  EXPECT_LT(sum(weak), 0.2 * sum(hiss));
}

// A fricative is only as loud as its table's typical sample: the tables of
// the loud fricatives fill their byte range with a flat envelope rather than
// a few rare peaks, and no table shifts a wave off zero.
TEST(SpeechTables, NoiseTablesUseTheirRangeAndCarryNoDc) {
  for (int t = 0; t < kNoiseTableCount; ++t) {
    SCOPED_TRACE(t);
    double sum = 0, energy = 0;
    int peak = 0;
    for (int k = 0; k < kNoiseTableLength; ++k) {
      const int v = kNoiseTables[t][k];
      sum += v;
      energy += double(v) * v;
      peak = std::max(peak, std::abs(v));
    }
    EXPECT_LT(std::fabs(sum / kNoiseTableLength), 0.5);
    if (t <= 2) {  // S and Z; F and the T release; SH, CH and the P burst
      EXPECT_EQ(peak, 127);
      EXPECT_GT(std::sqrt(energy / kNoiseTableLength), 0.55 * peak);
    }
  }
}

TEST(SpeechTables, PulseStartsAsKnownStaysInRangeAndEndsWithItsHead) {
  const std::array<int, 8> start = {225, 558, 633, 413, -38, -490, -731, -640};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(kPulseTable[i], start[static_cast<std::size_t>(i)]) << i;
  double head = 0, tail = 0;
  for (int i = 0; i < kPulseTableLength; ++i) {
    EXPECT_GE(kPulseTable[i], -2353);
    EXPECT_LE(kPulseTable[i], 2523);
    (i < 150 ? head : tail) += double(kPulseTable[i]) * kPulseTable[i];
  }
  EXPECT_LT(tail, 0.001 * head);
}

TEST(SpeechTables, ImpulseRatesFallAQuarterOctaveAStep) {
  EXPECT_EQ(kImpulseRates[0], 0x80000000u);
  EXPECT_EQ(kImpulseRates[4], 0x40000000u);
  EXPECT_EQ(kImpulseRates[8], 0x20000000u);
  EXPECT_EQ(kImpulseRates[kImpulseRateCount - 1], 9975792u);
}

}  // namespace
