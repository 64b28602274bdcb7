// The spectral and resampling toolkit: tables, transform, levels, windows,
// threshold searches and interpolation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "core/dsp/DspTables.h"
#include "core/dsp/FourierTransform.h"
#include "core/dsp/Interpolation.h"
#include "core/dsp/SampleShaping.h"
#include "core/dsp/WaveLevels.h"

// Products and sums are rounded one by one, never fused, so that every
// build and every vector width gives the same results.
#if defined(__clang__)
#pragma STDC FP_CONTRACT OFF
#endif

namespace {

std::vector<std::int16_t> randomSamples(int n, unsigned seed, int amplitude = 20000) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> dist(-amplitude, amplitude);
  std::vector<std::int16_t> v(static_cast<std::size_t>(n));
  for (auto& s : v) s = static_cast<std::int16_t>(dist(rng));
  return v;
}

std::vector<std::int16_t> sineWave(int n, double amplitude, int harmonic = 1) {
  std::vector<std::int16_t> v(static_cast<std::size_t>(n));
  for (int t = 0; t < n; ++t)
    v[t] = static_cast<std::int16_t>(std::lround(amplitude * std::sin(2 * std::numbers::pi * harmonic * t / n)));
  return v;
}

TEST(DspTables, PolyphaseRowsMatchTheReferenceKernel) {
  const struct {
    int row;
    int taps[8];
  } references[] = {
      {0, {97, -1290, 3630, 11480, 3630, -1290, 97, 30}},     {1, {99, -1288, 3588, 11481, 3671, -1293, 95, 31}},
      {64, {147, -961, 1256, 10803, 6374, -1187, -111, 63}},  {128, {112, -496, -382, 8958, 8958, -382, -496, 112}},
      {192, {63, -111, -1187, 6373, 10804, 1256, -961, 147}}, {255, {31, 95, -1293, 3671, 11481, 3588, -1288, 99}},
  };
  for (const auto& r : references)
    for (int j = 0; j < 8; ++j) EXPECT_NEAR(kPolyphaseTable[r.row][j], r.taps[j], 3) << "row " << r.row << " tap " << j;
}

TEST(DspTables, PolyphaseRowsHaveUnityGainAndMirrorEachOther) {
  for (int p = 0; p < kPolyphasePhases; ++p) {
    int sum = 0;
    for (int j = 0; j < kPolyphaseTaps; ++j) sum += kPolyphaseTable[p][j];
    EXPECT_EQ(sum, 16384) << "row " << p;
    if (p == 0) continue;
    for (int j = 0; j < kPolyphaseTaps; ++j)
      EXPECT_EQ(kPolyphaseTable[256 - p][j], kPolyphaseTable[p][7 - j]) << "rows " << p << ", " << 256 - p;
  }
}

TEST(DspTables, HannTableEntries) {
  const std::pair<int, int> known[] = {{0, 0}, {1, 0}, {2, 1}, {3, 2}, {4, 4}, {512, 32767}, {1023, 0}, {1024, 0}};
  for (auto [k, v] : known) EXPECT_EQ(kHannTable[k], v) << k;
  for (int k = 0; k < 512; ++k) ASSERT_LE(kHannTable[k], kHannTable[k + 1]) << k;
  for (int k = 0; k <= 512; ++k) EXPECT_EQ(kHannTable[k], kHannTable[1024 - k]) << k;
}

TEST(Fft, LengthOneAndOtherLengthsLeaveTheDataAlone) {
  for (int n : {1, 0, 3, 48}) {
    std::vector<float> re(std::max(n, 1), 0.25f), im(std::max(n, 1), -0.5f);
    fft(re.data(), im.data(), n, +1);
    for (int i = 0; i < n; ++i) {
      EXPECT_EQ(re[i], 0.25f);
      EXPECT_EQ(im[i], -0.5f);
    }
  }
}

TEST(Fft, ForwardThenInverseGivesTheInputTimesN) {
  for (int n = 2; n <= 4096; n *= 2) {
    std::mt19937 rng(static_cast<unsigned>(n));
    std::uniform_real_distribution<float> dist(-1, 1);
    std::vector<float> re(n), im(n);
    for (int i = 0; i < n; ++i) re[i] = dist(rng), im[i] = dist(rng);
    auto r = re, i = im;
    fft(r.data(), i.data(), n, +1);
    fft(r.data(), i.data(), n, -1);
    for (int k = 0; k < n; ++k) {
      ASSERT_NEAR(r[k], re[k] * n, 2e-5 * n) << n << " @" << k;
      ASSERT_NEAR(i[k], im[k] * n, 2e-5 * n) << n << " @" << k;
    }
  }
}

// The transform written the textbook way: k outer, i inner, the twiddles
// stepped by the recurrence (in double) after each k, the butterflies in
// single precision. The library walks the butterflies in another order and
// several at a time; the results must be identical, bit for bit.
void textbookFft(float* re, float* im, int n, int direction) {
  const double d = direction < 0 ? direction : 1;
  for (int i = 0, j = 0; i < n; ++i) {
    if (j > i) std::swap(re[i], re[j]), std::swap(im[i], im[j]);
    int bit = n >> 1;
    for (; bit > 0 && (j & bit); bit >>= 1) j ^= bit;
    j |= bit;
  }
  for (int m = 1; m < n; m *= 2) {
    const double theta = static_cast<double>(3.1415927f) / (d * m);
    const double s = std::sin(theta / 2);
    const double wpr = -2 * s * s, wpi = std::sin(theta);
    double wr = 1, wi = 0;
    for (int k = 0; k < m; ++k) {
      const float fr = static_cast<float>(wr), fi = static_cast<float>(wi);
      for (int i = k; i < n; i += 2 * m) {
        const int j = i + m;
        const float tr = fr * re[j] - fi * im[j];
        const float ti = fr * im[j] + fi * re[j];
        re[j] = re[i] - tr;
        im[j] = im[i] - ti;
        re[i] = re[i] + tr;
        im[i] = im[i] + ti;
      }
      const double t = wr;
      wr = wr + (wr * wpr - wi * wpi);
      wi = wi + (wi * wpr + t * wpi);
    }
  }
}

TEST(Fft, SameResultsAsTheTextbookLoop) {
  for (int n = 2; n <= 4096; n *= 2) {
    for (int direction : {1, -1}) {
      std::mt19937 rng(static_cast<unsigned>(n * 3 + direction));
      std::uniform_real_distribution<float> dist(-1, 1);
      std::vector<float> re(n), im(n);
      for (int i = 0; i < n; ++i) re[i] = dist(rng), im[i] = direction > 0 ? 0.0f : dist(rng);
      auto r = re, i = im;
      fft(re.data(), im.data(), n, direction);
      textbookFft(r.data(), i.data(), n, direction);
      for (int k = 0; k < n; ++k) {
        ASSERT_EQ(re[k], r[k]) << n << " " << direction << " @" << k;
        ASSERT_EQ(im[k], i[k]) << n << " " << direction << " @" << k;
      }
    }
  }
}

TEST(Fft, DirectionFixesTheSignOfTheExponent) {
  // x = sin(2 pi t / n): with +1 the fundamental lands at +i n/2 in bin 1,
  // with -1 at -i n/2; any non-negative direction counts as +1.
  const int n = 64;
  for (int direction : {1, 0, 7, -1}) {
    std::vector<float> re(n), im(n, 0.0f);
    for (int t = 0; t < n; ++t) re[t] = static_cast<float>(std::sin(2 * std::numbers::pi * t / n));
    fft(re.data(), im.data(), n, direction);
    EXPECT_NEAR(re[1], 0, 1e-4);
    EXPECT_NEAR(im[1], direction >= 0 ? n / 2 : -n / 2, 1e-4) << direction;
    EXPECT_NEAR(im[n - 1], direction >= 0 ? -n / 2 : n / 2, 1e-4) << direction;
    for (int k = 2; k < n - 1; ++k) EXPECT_NEAR(std::hypot(re[k], im[k]), 0, 1e-4) << k;
  }
}

TEST(Spectrum, HannWindowAndSampleRoundTrip) {
  std::vector<float> buf(256, 1.0f);
  hannWindow(buf.data(), 256);
  for (int i = 0; i < 256; ++i) EXPECT_NEAR(buf[i], 0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / 256), 1e-6) << i;

  for (int n : {8, 256, 1024}) {
    auto samples = randomSamples(n, 5, 32000);
    std::vector<float> re(n), im(n);
    int16ToSpectrum(samples.data(), n, re.data(), im.data(), false);
    std::vector<std::int16_t> out(n);
    spectrumToInt16(re.data(), im.data(), out.data(), n);
    for (int i = 0; i < n; ++i) ASSERT_NEAR(out[i], samples[i], 1) << n << " @" << i;
  }
}

TEST(WaveLevels, BitLength) {
  const std::pair<int, int> cases[] = {{0, 0}, {1, 1}, {2, 2}, {255, 8}, {256, 9}, {1023, 10}, {1024, 11}};
  for (auto [v, bits] : cases) EXPECT_EQ(bitLength(v), bits) << v;
}

// A block for wave length n: levels area filled with a marker, the wave behind it.
std::vector<std::int16_t> blockWith(const std::vector<std::int16_t>& wave, std::int16_t marker = 1234) {
  const int n = static_cast<int>(wave.size());
  std::vector<std::int16_t> block(2 * n, marker);
  std::copy(wave.begin(), wave.end(), block.begin() + n);
  return block;
}

TEST(WaveLevels, LevelsOfASineAreSinesOfTheSameAmplitude) {
  const int amplitude = 16384;
  // A power of two, and lengths that are not: the levels that fit (2m <= n)
  // are built, the rest of the levels area is zero, the wave stays as it was.
  for (int n : {256, 1024, 32, 96, 45}) {
    const auto wave = sineWave(n, amplitude);
    auto block = blockWith(wave);
    buildLevels(block.data(), n);
    EXPECT_EQ(block[0], 0);
    EXPECT_EQ(block[1], 0);
    EXPECT_NEAR(block[2], amplitude / 2, 1) << n;
    EXPECT_NEAR(block[3], -amplitude / 2, 1) << n;
    int m = 4;
    for (; 2 * m <= n; m *= 2)
      for (int i = 0; i < m; ++i)
        ASSERT_NEAR(block[m + i], amplitude * std::sin(2 * std::numbers::pi * i / m), 2)
            << n << " level " << m << " @" << i;
    for (int i = m; i < n; ++i) EXPECT_EQ(block[i], 0) << n << " @" << i;
    EXPECT_TRUE(std::equal(wave.begin(), wave.end(), block.begin() + n)) << n;
  }
}

TEST(WaveLevels, LevelsKeepOnlyTheHarmonicsThatFit) {
  // Harmonic 3 survives in the levels of 8 samples and more, not in the level of 4.
  const int n = 128;
  auto block = blockWith(sineWave(n, 8000, 3));
  buildLevels(block.data(), n);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(block[4 + i], 0, 1) << i;
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(block[16 + i], 8000 * std::sin(2 * std::numbers::pi * 3 * i / 16), 2);
}

TEST(WaveLevels, TooLongWavesAreLeftAlone) {
  const int n = 2048;
  auto block = blockWith(randomSamples(n, 3));
  const auto before = block;
  buildLevels(block.data(), n);
  EXPECT_EQ(block, before);
  auto wave = randomSamples(n, 4);
  const auto waveBefore = wave;
  zeroPhaseWave(wave.data(), n);
  EXPECT_EQ(wave, waveBefore);
}

TEST(WaveLevels, RotationForthAndBackRestoresTheBlock) {
  for (int n : {32, 256, 1024}) {
    auto block = randomSamples(2 * n, static_cast<unsigned>(n));
    const auto before = block;
    rotateLevels(block.data(), bitLength(n), +1);
    // Levels of 2 and 4 samples never move; element k of the 8-sample level moves to (k + 4) mod 8.
    EXPECT_TRUE(std::equal(before.begin(), before.begin() + 8, block.begin())) << n;
    for (int k = 0; k < 8; ++k) EXPECT_EQ(block[8 + (k + 4) % 8], before[8 + k]);
    for (int k = 0; k < n; ++k) ASSERT_EQ(block[n + (k + 4) % n], before[n + k]) << n;
    rotateLevels(block.data(), bitLength(n), -1);
    EXPECT_EQ(block, before) << n;
  }
}

TEST(WaveLevels, BlockRotationStaysInsideTheBlockForAnyLength) {
  for (int n : {256, 48, 45, 1000}) {
    // The block sits between two guard areas that must not change.
    std::vector<std::int16_t> buf(2 * n + 64, 777);
    auto content = randomSamples(2 * n, static_cast<unsigned>(n));
    std::copy(content.begin(), content.end(), buf.begin() + 32);
    std::int16_t* block = buf.data() + 32;
    rotateBlock(block, n, +1);
    for (int k = 0; k < n; ++k) ASSERT_EQ(block[n + (k + 4) % n], content[n + k]) << n;
    rotateBlock(block, n, -1);
    EXPECT_TRUE(std::equal(content.begin(), content.end(), block)) << n;
    for (int i = 0; i < 32; ++i) {
      ASSERT_EQ(buf[i], 777);
      ASSERT_EQ(buf[buf.size() - 1 - i], 777);
    }
    if ((n & (n - 1)) == 0) {
      auto viaLevels = content;
      rotateLevels(viaLevels.data(), bitLength(n), +1);
      rotateBlock(block, n, +1);
      EXPECT_TRUE(std::equal(viaLevels.begin(), viaLevels.end(), block));
    }
  }
}

TEST(WaveLevels, ZeroPhaseWavesAreSymmetricAboutTheMiddle) {
  for (int n : {32, 256, 1024, 96, 45}) {
    // Quiet enough that the pulse does not saturate.
    auto wave = randomSamples(n, static_cast<unsigned>(n) * 7, 300);
    zeroPhaseWave(wave.data(), n);
    const int h = n / 2;
    for (int j = 1; j <= (n - 1) / 2; ++j) ASSERT_NEAR(wave[h - j], wave[h + j], 1) << n << " j " << j;
    long sum = 0;
    for (auto s : wave) sum += s;
    EXPECT_NEAR(static_cast<double>(sum) / n, 0.0, 2.0) << n;
    // The pulse of zero-phase harmonics peaks in the middle.
    EXPECT_EQ(*std::max_element(wave.begin(), wave.end()), wave[h]) << n;
  }
}

TEST(WaveLevels, ZeroPhaseWaveSaturates) {
  // A full-scale square wave: its harmonics in phase add up far beyond full scale.
  const int n = 256;
  std::vector<std::int16_t> wave(n);
  for (int t = 0; t < n; ++t) wave[t] = t < n / 2 ? 32767 : -32768;
  zeroPhaseWave(wave.data(), n);
  EXPECT_EQ(wave[n / 2], 32767);
  EXPECT_EQ(*std::max_element(wave.begin(), wave.end()), 32767);
}

TEST(SampleShaping, HannTableWindow) {
  std::vector<std::int16_t> s(1024, 32767);
  applyHannTable(s.data(), 1024);
  for (int k = 0; k < 1024; ++k) ASSERT_EQ(s[k], (32767 * kHannTable[k]) >> 15) << k;
  for (int n : {1, 100, 4096}) {
    std::vector<std::int16_t> v(n, -20000);
    applyHannTable(v.data(), n);
    EXPECT_EQ(v[0], 0) << n;
    if (n > 1) EXPECT_LE(v[n / 2], -19990) << n;
  }
}

TEST(SampleShaping, ThresholdSearches) {
  std::vector<std::int16_t> silent(50, 0);
  EXPECT_EQ(firstIndexAbove(silent.data(), 50, 1), 50);
  EXPECT_EQ(lastIndexAbove(silent.data(), 50, 1), 50);
  EXPECT_EQ(firstIndexAbove(silent.data(), 0, 1), 0);
  EXPECT_EQ(firstIndexAbove(silent.data(), -3, 1), -3);
  std::vector<std::int16_t> v = {0, 5, -100, 99, -32768, 3, 0};
  EXPECT_EQ(firstIndexAbove(v.data(), 7, 100), 2);
  EXPECT_EQ(lastIndexAbove(v.data(), 7, 100), 4);
  EXPECT_EQ(lastIndexAbove(v.data(), 7, 32768), 4);
  EXPECT_EQ(firstIndexAbove(v.data(), 7, 3), 1);
  EXPECT_EQ(lastIndexAbove(v.data(), 7, 3), 5);
}

TEST(Interpolation, ConstantInputStaysConstantAtEveryPhase) {
  // The source is exactly as long as the routine may read, so an overread
  // shows under the sanitizers.
  const int n = 512;
  const FixedPos start = fixedPosFromIndex(4);
  const FixedPos end = start + n;  // step 1/256: every phase once, then again
  // Positions 4 .. 5 + 255/256; each output reads 4 samples before its index to 3 after.
  std::vector<std::int16_t> src(9, -1000);
  std::vector<std::int16_t> dst(n);
  interpolateSegment(src.data(), dst.data(), start, end, n);
  for (int i = 0; i < n; ++i) ASSERT_EQ(dst[i], -1000) << i;
}

TEST(Interpolation, EqualEndsRepeatOneValueAndUnitStepFiltersWithRowZero) {
  auto src = randomSamples(300, 11);
  std::vector<std::int16_t> dst(64);
  const FixedPos at = fixedPosFromIndex(100) + 77;
  interpolateSegment(src.data(), dst.data(), at, at, 64);
  int expected = 0;
  for (int t = 0; t < 8; ++t) expected += src[100 - 4 + t] * kPolyphaseTable[77][t];
  for (auto v : dst) ASSERT_EQ(v, static_cast<std::int16_t>(expected >> 14));

  const FixedPos start = fixedPosFromIndex(10);
  interpolateSegment(src.data(), dst.data(), start, start + 64 * 256, 64);
  for (int i = 0; i < 64; ++i) {
    int acc = 0;
    for (int t = 0; t < 8; ++t) acc += src[10 + i - 4 + t] * kPolyphaseTable[0][t];
    ASSERT_EQ(dst[i], static_cast<std::int16_t>(acc >> 14)) << i;
  }
  // Not an exact copy: row 0 is a gentle low-pass.
  int differing = 0;
  for (int i = 0; i < 64; ++i) differing += dst[i] != src[10 + i];
  EXPECT_GT(differing, 32);
}

TEST(Interpolation, NegativeStepsRunBackwards) {
  std::vector<std::int16_t> src(64);
  for (int i = 0; i < 64; ++i) src[i] = static_cast<std::int16_t>(i * 100);
  std::vector<std::int16_t> dst(16);
  interpolateSegment(src.data(), dst.data(), fixedPosFromIndex(40), fixedPosFromIndex(24), 16);
  for (int i = 1; i < 16; ++i) EXPECT_LT(dst[i], dst[i - 1]) << i;
}

// Inside the sample the bounded form is interpolateSegment itself; across
// either end it reads as if the sample sat between runs of silence.
TEST(Interpolation, WithinASampleOutsideReadsAsSilence) {
  const auto sample = randomSamples(300, 5);
  const int pad = 5000;
  std::vector<std::int16_t> padded(static_cast<std::size_t>(pad), 0);
  padded.insert(padded.end(), sample.begin(), sample.end());
  padded.resize(padded.size() + pad, 0);
  const struct {
    double start, end;
    int n;
  } cases[] = {
      {10.0, 200.5, 64},      // inside
      {0.0, 100.25, 32},      // from the first sample
      {2.75, 90.0, 128},      // starts within the filter's reach of the first sample
      {250.5, 299.0, 16},     // ends near the last
      {200.0, 1800.75, 256},  // runs far past the end
      {-40.5, 20.0, 64},      // starts before the sample
      {290.0, 40.0, 50},      // backwards across nothing but the sample
      {320.0, -30.0, 33},     // backwards from beyond the end to before the start
      {400.0, 900.0, 32},     // wholly beyond the end
  };
  for (const auto& c : cases) {
    const auto start = static_cast<FixedPos>(c.start * 256), end = static_cast<FixedPos>(c.end * 256);
    std::vector<std::int16_t> expected(static_cast<std::size_t>(c.n)), got(static_cast<std::size_t>(c.n), 1);
    interpolateSegment(padded.data(), expected.data(), start + fixedPosFromIndex(pad), end + fixedPosFromIndex(pad),
                       c.n);
    interpolateWithin(sample.data(), 300, got.data(), start, end, c.n);
    EXPECT_EQ(got, expected) << c.start << " .. " << c.end;
  }
}

}  // namespace
