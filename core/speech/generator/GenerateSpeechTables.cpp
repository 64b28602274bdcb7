// Build-time generator of speech/SpeechTables.h: writes the C++ definitions
// of kNoiseTables, kPulseTable and kImpulseRates to the file named on the
// command line.
//
// Rates below are those of a speech wave: 256 samples per period at the
// 170.67 Hz at which formant values equal hertz, i.e. 43690.67 samples a
// second.
//
// Noise tables: white noise from a 32-bit xorshift generator (one fixed seed
// per table, so every build gives the same bytes), shaped by second-order
// filters (the usual bilinear-transform biquads) and scaled so that the
// largest sample reaches the table's peak:
//   0  S, Z          broad hiss: high-passed at 4 kHz, peak 127
//   1  F, T release  flat noise: unfiltered white, peak 100
//   2  SH, CH, P     a band around 2.8 kHz (band-pass, Q 1.2), peak 127
//   3  DH, ZH, TH, V weak noise: low-passed at 6 kHz, peak 40
//   4  (spare)       white, peak 64
// The first 64 filtered samples are discarded so that no table starts with
// the filters' settling.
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
constexpr int kSettlingSamples = 64;

constexpr int kPulseLength = 256;
constexpr std::array<int, 8> kPulseStart = {225, 558, 633, 413, -38, -490, -731, -640};
constexpr int kPulseMin = -2353;
constexpr int kPulseMax = 2523;
constexpr double kOpeningSamples = 100.0;
constexpr double kClosingSamples = 40.0;
constexpr double kRingDecay = 20.0;

constexpr int kFirstRatedType = 6;
constexpr int kLastRatedType = 37;

enum class Shape { HighPass, BandPass, LowPass, None };

struct NoiseRecipe {
  Shape shape;
  double frequency;  // Hz
  double q;
  double peak;
  std::uint32_t seed;
};

constexpr std::array<NoiseRecipe, kNoiseTableCount> kNoiseRecipes = {{
    {Shape::HighPass, 4000.0, std::numbers::sqrt2 / 2, 127.0, 0x9E3779B9u},
    {Shape::None, 0.0, 0.0, 100.0, 0x7F4A7C15u},
    {Shape::BandPass, 2800.0, 1.2, 127.0, 0x85EBCA6Bu},
    {Shape::LowPass, 6000.0, std::numbers::sqrt2 / 2, 40.0, 0xC2B2AE35u},
    {Shape::None, 0.0, 0.0, 64.0, 0x27D4EB2Fu},
}};

struct Biquad {
  double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  double step(double x) {
    const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
  }
};

Biquad designFilter(const NoiseRecipe& recipe) {
  Biquad f;
  if (recipe.shape == Shape::None) return f;
  const double w = 2.0 * std::numbers::pi * recipe.frequency / kWaveRate;
  const double alpha = std::sin(w) / (2.0 * recipe.q);
  const double c = std::cos(w);
  const double a0 = 1.0 + alpha;
  switch (recipe.shape) {
    case Shape::HighPass:
      f.b0 = (1.0 + c) / 2.0;
      f.b1 = -(1.0 + c);
      f.b2 = (1.0 + c) / 2.0;
      break;
    case Shape::LowPass:
      f.b0 = (1.0 - c) / 2.0;
      f.b1 = 1.0 - c;
      f.b2 = (1.0 - c) / 2.0;
      break;
    case Shape::BandPass:  // peak gain 1
      f.b0 = alpha;
      f.b1 = 0.0;
      f.b2 = -alpha;
      break;
    case Shape::None:
      break;
  }
  f.b0 /= a0;
  f.b1 /= a0;
  f.b2 /= a0;
  f.a1 = -2.0 * c / a0;
  f.a2 = (1.0 - alpha) / a0;
  return f;
}

std::uint32_t xorshift(std::uint32_t& s) {
  s ^= s << 13;
  s ^= s >> 17;
  s ^= s << 5;
  return s;
}

std::vector<int> noiseTable(const NoiseRecipe& recipe) {
  Biquad filter = designFilter(recipe);
  std::uint32_t state = recipe.seed;
  std::vector<double> v;
  for (int k = 0; k < kSettlingSamples + kNoiseTableLength; ++k) {
    const double white = static_cast<double>(xorshift(state)) / 2147483648.0 - 1.0;
    const double y = filter.step(white);
    if (k >= kSettlingSamples) v.push_back(y);
  }
  double peak = 0;
  for (double y : v) peak = std::max(peak, std::fabs(y));
  std::vector<int> table;
  for (double y : v) table.push_back(static_cast<int>(std::lround(y * recipe.peak / peak)));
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
  for (const NoiseRecipe& recipe : kNoiseRecipes) {
    const std::vector<int> table = noiseTable(recipe);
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
