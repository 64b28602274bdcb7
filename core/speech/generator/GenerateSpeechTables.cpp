// Build-time generator of speech/SpeechTables.h: writes the C++ definitions
// of kNoiseTables, kPulseTable and kImpulseRates to the file named on the
// command line.
//
// Rates below are those of a speech wave: 256 samples per period at the
// 170.67 Hz at which formant values equal hertz, i.e. 43690.67 samples a
// second.
//
// Noise tables: each table is a sum of cosines, one per DFT bin of the
// table, with the magnitudes of the fricative's spectrum and random phases
// (a 32-bit xorshift generator with one fixed seed per table, so every build
// gives the same bytes). Random phases alone give Gaussian-like noise whose
// rare peaks set the scale, leaving the typical sample at a quarter of the
// range: the fricative would sound 10 dB weaker than its bytes allow. The
// phases are therefore refined by clipping the peaks and restoring the
// magnitudes, 300 rounds, which flattens the envelope while the
// spectrum stays exact. The largest sample then reaches the table's peak.
//   0  S, Z          broad hiss: 3.8..7 kHz with soft skirts, peak 127
//   1  F, T release  flat noise above DC up to 7 kHz, peak 127
//   2  SH, CH, P     a band around 2.8 kHz (band-pass response, Q 1.2), peak 127
//   3  DH, ZH, TH, V weak noise: low-passed at 6 kHz, peak 44 (under a fifth
//                    of the others' energy)
//   4  (spare)       flat noise up to 7 kHz, peak 64
// No table has a DC component, so noise never shifts a wave off zero. The
// hiss and the flat noise end at about 7 kHz, so that the byte range goes
// to the band where fricatives are told apart (the preview's interpolation
// rolls off above it too). Measured with a speech recogniser on 400
// isolated words, the band limit gains 1 to 3 words in a hundred over the
// hiss to 8.5 kHz and the flat noise to Nyquist.
//
// Pulse table: the excitation that the renderer adds at the start of every
// voiced period. Two parts:
//  - the derivative of a glottal flow pulse (rising half cosine over 100
//    samples, falling quarter cosine over 40), which gives the period its
//    low-frequency push and ends by sample 140, inside the 150-sample head;
//  - a ringing near 4.8 kHz that brightens the head, a sine under the
//    envelope (1 + n/c) e^(-n/20). Its frequency, phase, c and amplitude are
//    fitted by least squares so that the sum meets the pulse's known first
//    eight samples, which are then kept exactly.
// The glottal part is scaled to the largest amplitude for which the whole
// table stays within -2353..2523, the range of the pulse.
//
// Impulse rates: R(type) = floor(2^31 * 2^(-(type - 6) / 4)) for the noise
// types 6..37, quarter-octave steps of the impulse density.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <vector>

namespace {

constexpr double kWaveRate = 65536.0 / 1.5;  // samples a second of a speech wave at formant values in hertz
constexpr int kNoiseTableCount = 5;
constexpr int kNoiseTableLength = 1536;

constexpr int kPulseLength = 256;
constexpr std::array<int, 8> kPulseStart = {225, 558, 633, 413, -38, -490, -731, -640};
constexpr int kPulseMin = -2353;
constexpr int kPulseMax = 2523;
constexpr double kOpeningSamples = 100.0;
constexpr double kClosingSamples = 40.0;
constexpr double kRingDecay = 20.0;

constexpr int kFirstRatedType = 6;
constexpr int kLastRatedType = 37;

enum class Shape { Hiss, Flat, BandPass, LowPass };

struct NoiseRecipe {
  Shape shape;
  double peak;
  std::uint32_t seed;
};

constexpr std::array<NoiseRecipe, kNoiseTableCount> kNoiseRecipes = {{
    {Shape::Hiss, 127.0, 0x9E3779B9u},
    {Shape::Flat, 127.0, 0x7F4A7C15u},
    {Shape::BandPass, 127.0, 0x85EBCA6Bu},
    {Shape::LowPass, 44.0, 0xC2B2AE35u},
    {Shape::Flat, 64.0, 0x27D4EB2Fu},
}};

constexpr double kHissLow = 3800.0, kHissHigh = 7000.0;
constexpr double kHissLowSkirt = 800.0, kHissHighSkirt = 800.0;
constexpr double kFlatTop = 7000.0, kFlatTopSkirt = 1500.0;
constexpr double kShCentre = 2800.0, kShQ = 1.2;
constexpr double kWeakCorner = 6000.0;
// Peaks are clipped at this multiple of the RMS in every refining round.
constexpr double kClipCrest = 1.4;
constexpr int kRefiningRounds = 300;

// A raised-cosine step from 0 at `from` to 1 at `to` (either direction).
double smoothStep(double f, double from, double to) {
  const double t = std::clamp((f - from) / (to - from), 0.0, 1.0);
  return 0.5 - 0.5 * std::cos(std::numbers::pi * t);
}

// The wanted magnitude of the table's spectrum at frequency f (Hz).
double magnitudeAt(Shape shape, double f) {
  switch (shape) {
    case Shape::Hiss:
      return smoothStep(f, kHissLow - kHissLowSkirt, kHissLow) * smoothStep(f, kHissHigh + kHissHighSkirt, kHissHigh);
    case Shape::Flat:
      return smoothStep(f, kFlatTop + kFlatTopSkirt, kFlatTop);
    case Shape::BandPass: {
      const double detune = kShQ * (f / kShCentre - kShCentre / f);
      return 1.0 / std::sqrt(1.0 + detune * detune);
    }
    case Shape::LowPass:
      return 1.0 / std::sqrt(1.0 + std::pow(f / kWeakCorner, 4.0));
  }
  return 0.0;
}

std::uint32_t xorshift(std::uint32_t& s) {
  s ^= s << 13;
  s ^= s >> 17;
  s ^= s << 5;
  return s;
}

// Cosines and sines of 2 pi j / N, so that bin k at sample t reads entry k t mod N.
struct UnitCircle {
  std::vector<double> cosine, sine;
  UnitCircle() {
    for (int j = 0; j < kNoiseTableLength; ++j) {
      cosine.push_back(std::cos(2.0 * std::numbers::pi * j / kNoiseTableLength));
      sine.push_back(std::sin(2.0 * std::numbers::pi * j / kNoiseTableLength));
    }
  }
};

std::vector<int> noiseTable(const NoiseRecipe& recipe, const UnitCircle& circle) {
  const int n = kNoiseTableLength;
  std::vector<int> bins;
  std::vector<double> magnitude, phase;
  std::uint32_t state = recipe.seed;
  for (int k = 1; k <= n / 2; ++k) {
    const double m = magnitudeAt(recipe.shape, k * kWaveRate / n);
    if (m < 1e-3) continue;
    bins.push_back(k);
    magnitude.push_back(m);
    phase.push_back(2.0 * std::numbers::pi * (xorshift(state) / 4294967296.0));
  }
  std::vector<double> x(static_cast<std::size_t>(n));
  auto synthesize = [&] {
    std::fill(x.begin(), x.end(), 0.0);
    for (std::size_t i = 0; i < bins.size(); ++i) {
      const double c = magnitude[i] * std::cos(phase[i]), s = magnitude[i] * std::sin(phase[i]);
      for (int t = 0; t < n; ++t) {
        const std::size_t j = static_cast<std::size_t>((static_cast<long>(bins[i]) * t) % n);
        x[static_cast<std::size_t>(t)] += c * circle.cosine[j] - s * circle.sine[j];
      }
    }
  };
  synthesize();
  for (int round = 0; round < kRefiningRounds; ++round) {
    double energy = 0;
    for (double v : x) energy += v * v;
    const double limit = kClipCrest * std::sqrt(energy / n);
    for (double& v : x) v = std::clamp(v, -limit, limit);
    // Keep the phases of the clipped signal, restore the magnitudes.
    for (std::size_t i = 0; i < bins.size(); ++i) {
      double re = 0, im = 0;
      for (int t = 0; t < n; ++t) {
        const std::size_t j = static_cast<std::size_t>((static_cast<long>(bins[i]) * t) % n);
        re += x[static_cast<std::size_t>(t)] * circle.cosine[j];
        im += x[static_cast<std::size_t>(t)] * circle.sine[j];
      }
      phase[i] = std::atan2(-im, re);
    }
    synthesize();
  }
  double peak = 0;
  for (double v : x) peak = std::max(peak, std::fabs(v));
  std::vector<int> table;
  for (double v : x) table.push_back(static_cast<int>(std::lround(v * recipe.peak / peak)));
  return table;
}

double glottalDerivative(int n) {
  const double pi = std::numbers::pi;
  if (n < kOpeningSamples) return pi / (2.0 * kOpeningSamples) * std::sin(pi * n / kOpeningSamples);
  const double t = n - kOpeningSamples;
  if (t < kClosingSamples) return -pi / (2.0 * kClosingSamples) * std::sin(pi * t / (2.0 * kClosingSamples));
  return 0.0;
}

struct Ringing {
  double amplitude = 0, c = 1, omega = 0, phase = 0;
  double at(int n) const { return amplitude * (1.0 + n / c) * std::exp(-n / kRingDecay) * std::sin(omega * n + phase); }
};

// Least-squares fit of the ringing to `target` (the first eight samples less
// the glottal part): a grid over c, frequency and phase, the amplitude solved
// in closed form at each point.
Ringing fitRinging(const std::array<double, kPulseStart.size()>& target) {
  Ringing best;
  double bestError = -1;
  for (int ci = 1; ci <= 80; ++ci) {
    for (int wi = 0; wi < 120; ++wi) {
      for (int pi = 0; pi < 120; ++pi) {
        Ringing r{1.0, 0.5 * ci, 0.6 + 0.002 * wi, pi * 2.0 * std::numbers::pi / 120.0};
        double gg = 0, gy = 0;
        for (std::size_t n = 0; n < target.size(); ++n) {
          const double g = r.at(static_cast<int>(n));
          gg += g * g;
          gy += g * target[n];
        }
        if (gg == 0 || gy <= 0) continue;
        r.amplitude = gy / gg;
        double error = 0;
        for (std::size_t n = 0; n < target.size(); ++n) {
          const double d = r.at(static_cast<int>(n)) - target[n];
          error += d * d;
        }
        if (bestError < 0 || error < bestError) {
          bestError = error;
          best = r;
        }
      }
    }
  }
  return best;
}

std::array<int, kPulseLength> pulseTable() {
  double glottalScale = 0;
  Ringing ring;
  std::array<int, kPulseLength> table{};
  // The two parts depend on each other (the ring is fitted to what the
  // glottal part leaves of the start, the glottal part is scaled to the
  // range left by the ring); a few rounds settle them.
  for (int round = 0; round < 4; ++round) {
    std::array<double, kPulseStart.size()> target{};
    for (std::size_t n = 0; n < target.size(); ++n)
      target[n] = kPulseStart[n] - glottalScale * glottalDerivative(static_cast<int>(n));
    ring = fitRinging(target);
    // The largest glottal scale that keeps every sample in range.
    double low = 0, high = 1e6;
    for (int i = 0; i < 60; ++i) {
      const double mid = (low + high) / 2;
      bool inRange = true;
      for (int n = 0; n < kPulseLength; ++n) {
        const double v = std::round(ring.at(n) + mid * glottalDerivative(n));
        inRange = inRange && v >= kPulseMin && v <= kPulseMax;
      }
      (inRange ? low : high) = mid;
    }
    glottalScale = low;
  }
  for (int n = 0; n < kPulseLength; ++n)
    table[n] = static_cast<int>(std::round(ring.at(n) + glottalScale * glottalDerivative(n)));
  for (std::size_t n = 0; n < kPulseStart.size(); ++n) table[n] = kPulseStart[n];
  return table;
}

void writeValues(std::FILE* out, const int* values, int count, int perLine) {
  for (int k = 0; k < count; ++k)
    std::fprintf(out, "%s%d,%s", k % perLine == 0 ? "    " : " ", values[k],
                 k % perLine == perLine - 1 || k == count - 1 ? "\n" : "");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT.cpp\n", argv[0]);
    return 2;
  }
  const std::array<int, kPulseLength> pulse = pulseTable();
  for (int v : pulse) {
    if (v < kPulseMin || v > kPulseMax) {
      std::fprintf(stderr, "%s: the pulse leaves its range\n", argv[0]);
      return 1;
    }
  }

  std::FILE* out = std::fopen(argv[1], "w");
  if (!out) {
    std::perror(argv[1]);
    return 1;
  }
  std::fprintf(out, "// Generated by speech/generator/GenerateSpeechTables.cpp at build time. Do not edit.\n");
  std::fprintf(out, "#include \"core/speech/SpeechTables.h\"\n\n");
  std::fprintf(out, "const std::int8_t kNoiseTables[kNoiseTableCount][kNoiseTableLength] = {\n");
  const UnitCircle circle;
  for (const NoiseRecipe& recipe : kNoiseRecipes) {
    const std::vector<int> table = noiseTable(recipe, circle);
    std::fprintf(out, "  {\n");
    writeValues(out, table.data(), kNoiseTableLength, 24);
    std::fprintf(out, "  },\n");
  }
  std::fprintf(out, "};\n\n");
  std::fprintf(out, "const std::int16_t kPulseTable[kPulseTableLength] = {\n");
  writeValues(out, pulse.data(), kPulseLength, 16);
  std::fprintf(out, "};\n\n");
  std::array<std::uint32_t, kLastRatedType - kFirstRatedType + 1> rates{};
  for (int type = kFirstRatedType; type <= kLastRatedType; ++type) {
    const double rate = std::floor(2147483648.0 * std::pow(2.0, -(type - kFirstRatedType) / 4.0));
    rates[static_cast<std::size_t>(type - kFirstRatedType)] = static_cast<std::uint32_t>(rate);
  }
  std::fprintf(out, "const std::uint32_t kImpulseRates[kImpulseRateCount] = {\n");
  for (std::size_t k = 0; k < rates.size(); ++k)
    std::fprintf(out, "%s%uu,%s", k % 8 == 0 ? "    " : " ", rates[k], k % 8 == 7 || k + 1 == rates.size() ? "\n" : "");
  std::fprintf(out, "};\n");
  return std::fclose(out) == 0 ? 0 : 1;
}
