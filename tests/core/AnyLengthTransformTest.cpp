// The transforms of any length (mixed radix and Bluestein) against the
// plain transform summed in double, which built the levels and zero-phase
// waves of lengths that are not powers of two before them; and the levels
// and aligned waves of such tables against what that plain transform made.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <random>
#include <thread>
#include <vector>

#include "core/dsp/FourierTransform.h"
#include "core/dsp/MixedRadixFft.h"
#include "core/dsp/WaveLevels.h"
#include "core/dsp/WavetableOperations.h"
#include "tests/core/TableFixtures.h"

namespace {

constexpr int kMaxLength = kMaxSpectrumLength;

// --- The plain transforms, as WaveLevels.cpp had them ----------------------

// Bins 0..maxBin of the transform (direction +1, input scaled by 2^-15),
// bin n-k the conjugate of bin k, the bins in between zero.
void plainSpectrum(const std::int16_t* wave, int n, int maxBin, float* re, float* im) {
  double cosTable[kMaxLength], sinTable[kMaxLength];
  for (int t = 0; t < n; ++t) {
    const double a = 2.0 * std::numbers::pi * t / n;
    cosTable[t] = std::cos(a);
    sinTable[t] = std::sin(a);
  }
  std::fill(re, re + n, 0.0f);
  std::fill(im, im + n, 0.0f);
  for (int k = 0; k <= maxBin && k < n; ++k) {
    double sr = 0, si = 0;
    int phase = 0;
    for (int t = 0; t < n; ++t) {
      const double x = wave[t] * (1.0 / 32768.0);
      sr += x * cosTable[phase];
      si += x * sinTable[phase];
      phase += k;
      if (phase >= n) phase -= n;
    }
    re[k] = static_cast<float>(sr);
    im[k] = static_cast<float>(si);
    if (k > 0) {
      re[n - k] = re[k];
      im[n - k] = -im[k];
    }
  }
}

// The inverse of a real, even spectrum: a cosine sum.
void plainEvenInverse(const float* re, int n, float* out) {
  double cosTable[kMaxLength];
  for (int t = 0; t < n; ++t) cosTable[t] = std::cos(2.0 * std::numbers::pi * t / n);
  for (int t = 0; t < n; ++t) {
    double sum = 0;
    int phase = 0;
    for (int k = 0; k < n; ++k) {
      sum += re[k] * cosTable[phase];
      phase += t;
      if (phase >= n) phase -= n;
    }
    out[t] = static_cast<float>(sum);
  }
}

inline std::int16_t truncated(float v) { return static_cast<std::int16_t>(static_cast<int>(v)); }

// buildLevels and zeroPhaseWave for a length that is not a power of two,
// as they were with the plain transforms.
void plainBuildLevels(std::int16_t* block, int n) {
  const std::int16_t* wave = block + n;
  const float s = 32768.0f / static_cast<float>(n);
  float xr[kMaxLength], xi[kMaxLength];
  plainSpectrum(wave, n, n / 4, xr, xi);
  std::memset(block, 0, sizeof(std::int16_t) * n);
  block[2] = truncated(xi[1] * s);
  block[3] = truncated(-xi[1] * s);
  float yr[kMaxLength / 2], yi[kMaxLength / 2];
  for (int m = 4; 2 * m <= n; m *= 2) {
    std::fill(yr, yr + m, 0.0f);
    std::fill(yi, yi + m, 0.0f);
    for (int k = 1; k <= m / 2; ++k) {
      yr[k] = xr[k];
      yi[k] = -xi[k];
      yr[m - k] = xr[n - k];
      yi[m - k] = -xi[n - k];
    }
    fft(yr, yi, m, +1);
    for (int i = 0; i < m; ++i) block[m + i] = truncated(yr[i] * s);
  }
}

void plainZeroPhaseWave(std::int16_t* wave, int n) {
  float re[kMaxLength], im[kMaxLength];
  plainSpectrum(wave, n, n / 2, re, im);
  re[0] = im[0] = 0.0f;
  for (int k = 1; k <= n / 2; ++k) {
    const float a = std::sqrt(re[k] * re[k] + im[k] * im[k]);
    re[k] = re[n - k] = a;
    im[k] = im[n - k] = 0.0f;
  }
  float r[kMaxLength];
  plainEvenInverse(re, n, r);
  const float scale = 32768.0f / static_cast<float>(n);
  const int h = n / 2;
  for (int t = 0; t < n; ++t) {
    const int k = t + h < n ? t + h : t + h - n;
    wave[k] = truncated(std::clamp(r[t] * scale, -32768.0f, 32767.0f));
  }
}

// --- Inputs -------------------------------------------------------------

// Lengths that are not powers of two: odd and even, smooth (2, 3, 5 only:
// the mixed-radix path), with a large prime factor or prime (Bluestein),
// at both ends of the legal range and around 512.
const std::vector<int> kLengths = {33,  100, 243, 1000, 1023, 1021, 35,  45,   48,   96,
                                   510, 511, 513, 700,  767,  768,  997, 1018, 1019, 1022};

// Several partials of random amplitude and phase, and some noise: what a
// file holds, up to near full scale.
std::vector<std::int16_t> richWave(int n, unsigned seed, double scale = 3000) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> amp(-scale, scale), phase(0, 2 * std::numbers::pi);
  std::uniform_int_distribution<int> noise(-200, 200);
  double a[8], p[8];
  for (int h = 0; h < 8; ++h) a[h] = amp(rng), p[h] = phase(rng);
  std::vector<std::int16_t> wave(static_cast<std::size_t>(n));
  for (int t = 0; t < n; ++t) {
    double v = noise(rng);
    for (int h = 0; h < 8; ++h) v += a[h] * std::sin(2 * std::numbers::pi * (h * h + 1) * t / n + p[h]);
    wave[static_cast<std::size_t>(t)] = static_cast<std::int16_t>(std::clamp(v, -32768.0, 32767.0));
  }
  return wave;
}

std::vector<std::int16_t> randomWave(int n, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> dist(-32768, 32767);
  std::vector<std::int16_t> wave(static_cast<std::size_t>(n));
  for (auto& s : wave) s = static_cast<std::int16_t>(dist(rng));
  return wave;
}

// The Euclidean norm of the input as the transform sees it (times 2^-15):
// the rounding error of a float transform grows with it, not with a bin.
double inputNorm(const std::vector<std::int16_t>& wave) {
  double sum = 0;
  for (auto s : wave) sum += (s / 32768.0) * (s / 32768.0);
  return std::sqrt(sum * static_cast<double>(wave.size()));
}

// A few units of float rounding, relative to the norm.
constexpr double kFloatRounding = 5e-7;

// --- The transforms -------------------------------------------------------

TEST(AnyLengthTransform, SpectrumAgreesWithThePlainTransform) {
  for (int n : kLengths) {
    for (int maxBin : {n / 4, n / 2, 5}) {
      for (unsigned seed : {1u, 2u}) {
        const auto wave = seed == 1 ? randomWave(n, static_cast<unsigned>(n)) : richWave(n, static_cast<unsigned>(n));
        std::vector<float> re(n, 99.0f), im(n, 99.0f), pr(n), pi(n);
        realWaveSpectrum(wave.data(), n, maxBin, re.data(), im.data());
        plainSpectrum(wave.data(), n, maxBin, pr.data(), pi.data());
        const double tolerance = kFloatRounding * inputNorm(wave);
        for (int k = 0; k < n; ++k) {
          // Bin n/2 of an even length mirrors onto itself: its (zero)
          // imaginary part is noise in both.
          if (2 * k == n && maxBin == n / 2) {
            ASSERT_NEAR(re[k], pr[k], tolerance) << n << " bin " << k;
            continue;
          }
          ASSERT_NEAR(re[k], pr[k], tolerance) << n << " maxBin " << maxBin << " bin " << k;
          ASSERT_NEAR(im[k], pi[k], tolerance) << n << " maxBin " << maxBin << " bin " << k;
          if (k > maxBin && n - k > maxBin) {
            ASSERT_EQ(re[k], 0.0f) << n << " bin " << k;
            ASSERT_EQ(im[k], 0.0f) << n << " bin " << k;
          }
        }
        for (int k = 1; k <= maxBin && 2 * k < n; ++k) {
          ASSERT_EQ(re[n - k], re[k]) << n << " bin " << k;
          ASSERT_EQ(im[n - k], -im[k]) << n << " bin " << k;
        }
      }
    }
  }
}

TEST(AnyLengthTransform, EvenInverseAgreesWithTheCosineSum) {
  for (int n : kLengths) {
    std::mt19937 rng(static_cast<unsigned>(n));
    std::uniform_real_distribution<float> dist(-1, 1);
    std::vector<float> re(n);
    for (int k = 0; k <= n / 2; ++k) re[k] = re[(n - k) % n] = dist(rng);
    double norm = 0;
    for (float v : re) norm += static_cast<double>(v) * v;
    norm = std::sqrt(norm * n);
    std::vector<float> out(n, 99.0f), plain(n);
    evenSpectrumToReal(re.data(), n, out.data());
    plainEvenInverse(re.data(), n, plain.data());
    for (int t = 0; t < n; ++t) ASSERT_NEAR(out[t], plain[t], kFloatRounding * norm) << n << " @" << t;
    for (int t = 1; t < n; ++t) ASSERT_EQ(out[t], out[n - t]) << n << " @" << t;
  }
}

TEST(AnyLengthTransform, EveryLegalLengthTransformsImpulsesAndCosines) {
  // Every wave length a file may have, each with its own plan. Two
  // impulses (a at sample 1, b at sample n-2) have the exact spectrum
  // a w^k + b w^-2k, w = e^(2 pi i / n); the inverse of a lone pair of
  // bins is a cosine.
  for (int n = 32; n <= kMaxLength; ++n) {
    std::vector<std::int16_t> wave(n, 0);
    wave[1] = 16384;
    wave[n - 2] = -8192;
    const double tolerance = kFloatRounding * inputNorm(wave);
    for (int maxBin : {n / 4, n / 2}) {
      std::vector<float> re(n), im(n);
      realWaveSpectrum(wave.data(), n, maxBin, re.data(), im.data());
      for (int k = 0; k <= maxBin; ++k) {
        const double a1 = 2 * std::numbers::pi * k / n,
                     a2 = 2 * std::numbers::pi * ((static_cast<long>(k) * (n - 2)) % n) / n;
        ASSERT_NEAR(re[k], 0.5 * std::cos(a1) - 0.25 * std::cos(a2), tolerance) << n << " bin " << k;
        if (2 * k != n) ASSERT_NEAR(im[k], 0.5 * std::sin(a1) - 0.25 * std::sin(a2), tolerance) << n << " bin " << k;
      }
    }
    std::vector<float> bins(n, 0.0f), out(n);
    bins[3] = bins[n - 3] = 0.5f;
    evenSpectrumToReal(bins.data(), n, out.data());
    for (int t = 0; t < n; ++t) ASSERT_NEAR(out[t], std::cos(6 * std::numbers::pi * t / n), 1e-5) << n << " @" << t;
  }
}

TEST(AnyLengthTransform, PowersOfTwoAgreeWithFft) {
  // The levels keep fft() for powers of two; the transform of any length
  // takes them too and agrees to within rounding.
  for (int n : {32, 256, 1024}) {
    const auto wave = randomWave(n, 7);
    std::vector<float> re(n), im(n), fr(n), fi(n);
    realWaveSpectrum(wave.data(), n, n / 2, re.data(), im.data());
    int16ToSpectrum(wave.data(), n, fr.data(), fi.data(), false);
    const double tolerance = kFloatRounding * inputNorm(wave);
    for (int k = 0; k < n; ++k) {
      ASSERT_NEAR(re[k], fr[k], tolerance) << n << " bin " << k;
      if (2 * k != n) ASSERT_NEAR(im[k], fi[k], tolerance) << n << " bin " << k;
    }
  }
}

TEST(AnyLengthTransform, OutsideTheRangeNothingIsWritten) {
  std::vector<std::int16_t> wave(2048, 100);
  std::vector<float> re(2048, 7.0f), im(2048, 7.0f);
  for (int n : {0, -3, kMaxLength + 1}) {
    realWaveSpectrum(wave.data(), n, 4, re.data(), im.data());
    evenSpectrumToReal(re.data(), n, im.data());
  }
  EXPECT_TRUE(std::all_of(re.begin(), re.end(), [](float v) { return v == 7.0f; }));
  EXPECT_TRUE(std::all_of(im.begin(), im.end(), [](float v) { return v == 7.0f; }));
  // A single sample is its own spectrum.
  const std::int16_t one = -16384;
  float r = 0, i = 1;
  realWaveSpectrum(&one, 1, 0, &r, &i);
  EXPECT_EQ(r, -0.5f);
  EXPECT_EQ(i, 0.0f);
}

TEST(AnyLengthTransform, ThreadsBuildingTheSamePlanGetTheSameResults) {
  // Lengths no other test uses, so that the threads race for the first plan.
  for (int n : {1013, 787, 1015}) {
    const auto wave = richWave(n, 11);
    std::vector<std::vector<float>> results(4, std::vector<float>(2 * n));
    std::vector<std::thread> threads;
    for (auto& r : results)
      threads.emplace_back([&wave, &r, n] {
        realWaveSpectrum(wave.data(), n, n / 2, r.data(), r.data() + n);
        evenSpectrumToReal(r.data(), n, r.data());
      });
    for (auto& t : threads) t.join();
    for (const auto& r : results) EXPECT_EQ(r, results[0]) << n;
  }
}

TEST(MixedRadixFft, BothOrdersGiveTheTransform) {
  for (int n : {1, 2, 3, 4, 5, 6, 8, 9, 12, 15, 16, 25, 60, 96, 243, 1000, 1024, 1536, 1600, 2048}) {
    ASSERT_TRUE(MixedRadixFft<float>::supports(n)) << n;
    const MixedRadixFft<float> f(n);
    const std::uint16_t* scrambled = f.scrambled();
    std::vector<bool> seen(n, false);
    for (int i = 0; i < n; ++i) seen[scrambled[i]] = true;
    ASSERT_TRUE(std::all_of(seen.begin(), seen.end(), [](bool b) { return b; })) << n;

    std::mt19937 rng(static_cast<unsigned>(n));
    std::uniform_real_distribution<float> dist(-1, 1);
    std::vector<float> re(n), im(n);
    for (int i = 0; i < n; ++i) re[i] = dist(rng), im[i] = dist(rng);
    std::vector<float> tr(n), ti(n), fr = re, fi = im;
    for (int i = 0; i < n; ++i) tr[i] = re[scrambled[i]], ti[i] = im[scrambled[i]];
    f.fromScrambled(tr.data(), ti.data());
    f.toScrambled(fr.data(), fi.data());
    for (int k = 0; k < n; ++k) {
      double sr = 0, si = 0;
      for (int t = 0; t < n; ++t) {
        const double a = -2 * std::numbers::pi * static_cast<double>(static_cast<long>(k) * t % n) / n;
        sr += re[t] * std::cos(a) - im[t] * std::sin(a);
        si += re[t] * std::sin(a) + im[t] * std::cos(a);
      }
      const double tolerance = 1e-6 * n;
      ASSERT_NEAR(tr[k], sr, tolerance) << n << " @" << k;
      ASSERT_NEAR(ti[k], si, tolerance) << n << " @" << k;
    }
    // Decimation in frequency gives the same bins, scrambled.
    for (int i = 0; i < n; ++i) {
      ASSERT_NEAR(fr[i], tr[scrambled[i]], 1e-6 * n) << n << " @" << i;
      ASSERT_NEAR(fi[i], ti[scrambled[i]], 1e-6 * n) << n << " @" << i;
    }
  }
  for (int n : {0, 7, 14, 1021, 1023}) EXPECT_FALSE(MixedRadixFft<float>::supports(n)) << n;
}

// --- End results ----------------------------------------------------------

struct Agreement {
  int worst = 0;
  long differing = 0;
  long total = 0;
};

void compare(const std::int16_t* got, const std::int16_t* plain, int count, Agreement& a) {
  for (int i = 0; i < count; ++i) {
    const int d = std::abs(got[i] - plain[i]);
    a.worst = std::max(a.worst, d);
    a.differing += d != 0;
  }
  a.total += count;
}

TEST(AnyLengthTransform, LevelsAndZeroPhaseWavesAgreeWithThePlainTransform) {
  // Truncated to 16 bits, a result rounded in float instead of double may
  // end one unit off where it lies within rounding of an integer; anything
  // more would be a fault.
  for (int n : kLengths) {
    Agreement levels, zero;
    for (unsigned seed = 0; seed < 6; ++seed) {
      const auto wave = seed % 2 ? richWave(n, seed * 97 + n, 4000) : randomWave(n, seed * 97 + n);
      std::vector<std::int16_t> block(2 * n, 555), plain(2 * n, 555);
      std::copy(wave.begin(), wave.end(), block.begin() + n);
      std::copy(wave.begin(), wave.end(), plain.begin() + n);
      buildLevels(block.data(), n);
      plainBuildLevels(plain.data(), n);
      compare(block.data(), plain.data(), 2 * n, levels);

      // Quiet enough that the zero-phase pulse stays inside 16 bits.
      std::vector<std::int16_t> z(wave), pz(wave);
      for (auto& s : z) s = static_cast<std::int16_t>(s / 8);
      pz = z;
      zeroPhaseWave(z.data(), n);
      plainZeroPhaseWave(pz.data(), n);
      compare(z.data(), pz.data(), n, zero);
    }
    EXPECT_LE(levels.worst, 1) << n;
    EXPECT_LE(zero.worst, 1) << n;
    EXPECT_LE(levels.differing * 100, levels.total) << n << ": more than 1 % of the levels differ";
    EXPECT_LE(zero.differing * 100, zero.total) << n << ": more than 1 % of the zero-phase samples differ";
  }
}

TEST(AnyLengthTransform, PreparedAndAlignedTablesAgreeWithThePlainTransform) {
  for (int n : {1023, 1000, 1021, 243, 100, 33}) {
    const int count = 8;
    auto t = makeTable(count, n);
    for (int b = 0; b < count; ++b) {
      const auto wave = richWave(n, static_cast<unsigned>(b * 13 + n), 2500);
      std::copy(wave.begin(), wave.end(), t->block(b) + n);
    }
    auto plain = t->clone();

    prepareLevels(*t);
    for (int b = 0; b < count; ++b) {
      plainBuildLevels(plain->block(b), n);
      rotateBlock(plain->block(b), n, +1);
    }
    Agreement prepared;
    compare(t->samples(), plain->samples(), count * 2 * n, prepared);
    EXPECT_LE(prepared.worst, 1) << n;
    EXPECT_LE(prepared.differing * 100, prepared.total) << n;

    // Align phases on waves 2..5; the plain path from the same prepared table.
    std::copy_n(t->samples(), count * 2 * n, plain->samples());
    alignPhases(*t, 2, 6);
    for (int b = 0; b < count; ++b) {
      std::int16_t* block = plain->block(b);
      rotateBlock(block, n, -1);
      if (b >= 2 && b < 6) plainZeroPhaseWave(block + n, n);
      plainBuildLevels(block, n);
      rotateBlock(block, n, +1);
    }
    Agreement aligned;
    compare(t->samples(), plain->samples(), count * 2 * n, aligned);
    EXPECT_LE(aligned.worst, 1) << n;
    EXPECT_LE(aligned.differing * 100, aligned.total) << n;
  }
}

}  // namespace
