// Sample to wavetable: Microchop and PitchKeeper on synthetic sounds, with
// their traces.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <filesystem>
#include <functional>
#include <numbers>
#include <random>
#include <sstream>
#include <vector>

#include "core/dsp/S2WRegistry.h"
#include "core/dsp/S2WTrace.h"
#include "core/model/Sample.h"
#include "core/model/Wavetable.h"
#include "tests/core/TempDir.h"

namespace {

constexpr int kRate = 44100;

std::unique_ptr<Sample> makeSample(int length, const std::function<double(int)>& value) {
  auto s = std::make_unique<Sample>();
  s->format = Sample::kFormatInt16;
  s->channelCount = 1;
  s->length = length;
  EXPECT_EQ(s->allocate(), 0);
  for (int t = 0; t < length; ++t) s->channel16(0)[t] = static_cast<std::int16_t>(std::lround(value(t)));
  return s;
}

std::function<double(int)> sine(double hertz, double amplitude = 20000) {
  return [=](int t) { return amplitude * std::sin(2 * std::numbers::pi * hertz * t / kRate); };
}

// The numbers that follow `key` on the trace's lines, in order.
std::vector<double> traced(const std::string& trace, const std::string& key) {
  std::vector<double> values;
  std::istringstream lines(trace);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind(key, 0) == 0) values.push_back(std::stod(line.substr(key.size())));
  return values;
}

// Magnitudes of harmonics 0..n/2 of wave w in natural order.
std::vector<double> harmonics(const Wavetable& t, int w) {
  const int n = t.header.waveLength;
  std::vector<std::int16_t> wave(static_cast<std::size_t>(n));
  t.naturalWave(w, wave.data());
  std::vector<double> m;
  for (int h = 0; h <= n / 2; ++h) {
    std::complex<double> sum;
    for (int k = 0; k < n; ++k)
      sum += static_cast<double>(wave[k]) * std::polar(1.0, -2 * std::numbers::pi * h * k / n);
    m.push_back(std::abs(sum) * 2 / n);
  }
  return m;
}

TEST(S2WTrace, WithoutADirectoryNoFileIsWritten) {
  // The editor's fallback is its terminal, the tool's is nothing at all.
  constexpr const char* kName = "zt3-trace-probe.log";
  const std::string rootFile = std::string("/") + kName;
  std::FILE* fallback = std::tmpfile();
  ASSERT_NE(fallback, nullptr);
  setTraceDirectory("");
  setTraceFallback(fallback);
  S2WTrace(kName).print("to the fallback %d\n", 1);
  setTraceFallback(nullptr);
  S2WTrace(kName).print("dropped\n");
  setTraceFallback(stdout);
  const bool inRoot = std::filesystem::exists(rootFile);
  std::filesystem::remove(rootFile);
  EXPECT_FALSE(inRoot) << "the trace was written into the root folder";
  std::rewind(fallback);
  char line[64] = {};
  ASSERT_NE(std::fgets(line, sizeof line, fallback), nullptr);
  EXPECT_STREQ(line, "to the fallback 1\n");
  EXPECT_EQ(std::fgets(line, sizeof line, fallback), nullptr);
  std::fclose(fallback);
}

class S2WTest : public ::testing::Test {
 protected:
  void SetUp() override { setTraceDirectory(dir_.path()); }

  std::unique_ptr<Wavetable> convert(int algorithm, const Sample& s, S2WParams p, S2WCounts* counts = nullptr) {
    p.sampleRate = kRate;
    return registry_.algorithm(algorithm).convert(s, p, counts);
  }
  std::string trace(int algorithm) const {
    return std::string(slurp(dir_.file(algorithm == 0 ? "Microchop.log" : "PitchKeeper.log")));
  }
  static std::string slurp(const std::string& path) {
    const auto bytes = readBytes(path);
    return {bytes.begin(), bytes.end()};
  }

  TempDir dir_;
  S2WRegistry registry_;
};

TEST_F(S2WTest, RegistryOrderAndNames) {
  EXPECT_STREQ(S2WRegistry::name(0), "Microchop");
  EXPECT_STREQ(S2WRegistry::name(1), "PitchKeeper");
  EXPECT_NE(dynamic_cast<const Microchop*>(&registry_.algorithm(0)), nullptr);
  EXPECT_NE(dynamic_cast<const PitchKeeper*>(&registry_.algorithm(1)), nullptr);
}

TEST_F(S2WTest, MicrochopCutsASineIntoWholePeriods) {
  const auto s = makeSample(2 * kRate, sine(220));
  S2WCounts counts;
  const auto t = convert(0, *s, {0, 2 * kRate, 4096, 256}, &counts);
  ASSERT_NE(t, nullptr);
  const std::string log = trace(0);
  EXPECT_EQ(counts.atonal, 0);
  EXPECT_EQ(counts.errors, 0);
  EXPECT_NE(log.find("* no atonal: 0\n"), std::string::npos);
  EXPECT_EQ(t->header.waveCount, counts.waves);
  EXPECT_EQ(t->header.flags, kQualitySmooth);
  // 2 s of 200.45-sample periods, less the three first estimates that the
  // jump test sets aside against the initial 64 samples.
  EXPECT_NEAR(counts.waves, 2 * kRate / 200.45, 3);
  const auto ratios = traced(log, "** ratio: ");
  ASSERT_EQ(static_cast<int>(ratios.size()), counts.waves);
  for (const double r : ratios) ASSERT_NEAR(256 / r, 200.45, 0.5);
  // One whole cycle each: nothing beyond the fundamental (a cut short of a
  // period would leave a step that spreads over the harmonics).
  for (int w = 0; w < counts.waves; ++w) {
    const auto m = harmonics(*t, w);
    ASSERT_NEAR(m[1], 20000, 300) << "wave " << w;
    double rest = 0;
    for (std::size_t h = 2; h < m.size(); ++h) rest = std::max(rest, m[h]);
    ASSERT_LT(rest, 150) << "wave " << w;
  }
}

TEST_F(S2WTest, MicrochopEdgesOfTheAnalysis) {
  const struct {
    const char* what;
    std::function<double(int)> signal;
    int length, start, stop, count;
    const char* firstPitch;  // the first traced pitch, or null for a noise grain
    int waves;               // expected waves, or -1 for not checked
  } cases[] = {
      {"silence with 4096 samples left is a noise grain", [](int) { return 0.0; }, 10000, 0, 10000, 1, nullptr, 1},
      {"fewer than 4096 samples left assume 220 Hz", sine(440), 3000, 0, 3000, 4096, "220.000000", -1},
      {"a pitch below the lowest note becomes 220 Hz", sine(40), 20000, 0, 20000, 1, "220.000000", -1},
      // Eight samples a period: the lag function's first peak is its highest.
      {"a pitch above the highest note becomes 220 Hz", sine(kRate / 8.0), 20000, 0, 20000, 1, "220.000000", -1},
      {"a pitch in range is kept", sine(440), 20000, 0, 20000, 1, "440", -1},
      {"count 1 gives one wave", sine(220), 2 * kRate, 0, 2 * kRate, 1, nullptr, 1},
      {"a range of one wave gives none", sine(220), 2000, 100, 356, 4096, nullptr, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto s = makeSample(c.length, c.signal);
    S2WCounts counts;
    const auto t = convert(0, *s, {c.start, c.stop, c.count, 256}, &counts);
    ASSERT_NE(t, nullptr);
    const std::string log = trace(0);
    if (c.waves >= 0) EXPECT_EQ(counts.waves, c.waves);
    if (c.firstPitch) {
      const std::string line = std::string("* tonal extract! \n* detected pitch: ") + c.firstPitch;
      EXPECT_NE(log.find(line), std::string::npos) << log.substr(0, 400);
    }
  }
  // The silent grain: a Hann-windowed piece of silence.
  const auto silent = makeSample(10000, [](int) { return 0.0; });
  S2WCounts counts;
  const auto t = convert(0, *silent, {0, 10000, 1, 256}, &counts);
  EXPECT_EQ(counts.atonal, 1);
  EXPECT_NE(trace(0).find("* atonal extract! \n* chopping noise\n"), std::string::npos);
  for (const double m : harmonics(*t, 0)) EXPECT_EQ(m, 0);
}

// Tone, silence and noise in turn: the silences are noise grains, and the
// walk keeps moving through them and past whatever follows.
TEST_F(S2WTest, MicrochopMovesOnThroughStretchesWithoutPitch) {
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> noise(-15000, 15000);
  const int part = kRate / 5;
  const auto s = makeSample(3 * kRate, [&](int t) {
    switch ((t / part) % 3) {
      case 0:
        return sine(330)(t);
      case 1:
        return 0.0;
      default:
        return noise(rng);
    }
  });
  S2WCounts counts;
  const auto t = convert(0, *s, {0, 3 * kRate, 4096, 128}, &counts);
  ASSERT_NE(t, nullptr);
  EXPECT_GT(counts.atonal, 0);
  // The whole range is walked rather than the count filled in one place.
  EXPECT_LT(counts.waves, 4096);
  const auto starts = traced(trace(0), "* start: ");
  ASSERT_GT(starts.size(), 1u);
  for (std::size_t i = 1; i < starts.size(); ++i) ASSERT_GT(starts[i], starts[i - 1]) << "wave " << i;
  EXPECT_GT(starts.back(), 3 * kRate - 4096);
}

TEST_F(S2WTest, PitchKeeperResynthesisesTheHarmonicsOfOnePitch) {
  // A 441 Hz sawtooth: its fundamental falls on bin 10.24 of 1024.
  const auto saw = makeSample(kRate, [](int t) { return 16000 * (2 * std::fmod(441.0 * t / kRate, 1.0) - 1); });
  const auto t = convert(1, *saw, {0, kRate, 4096, 256});
  ASSERT_NE(t, nullptr);
  const std::string log = trace(1);
  EXPECT_NE(log.find(" * Acc. first-peak: pos: 10, "), std::string::npos) << log.substr(0, 400);
  EXPECT_EQ(t->header.waveCount, 86);
  // The last wave comes from the 580 samples that remain, padded to a block.
  EXPECT_EQ(traced(log, "* start: ").back(), 85 * 512);
  for (const int w : {0, 40, 85}) {
    const auto m = harmonics(*t, w);
    SCOPED_TRACE(w);
    // 512 / 10 = 51 harmonics, each gathered from the 10 bins around it;
    // above them, and at DC, nothing but rounding.
    EXPECT_LT(m[0], 1.5);
    EXPECT_GT(m[1], 3000);
    EXPECT_GT(m[51], 50);
    for (std::size_t h = 52; h < m.size(); ++h) ASSERT_LT(m[h], 1.5) << "harmonic " << h;
  }
}

TEST_F(S2WTest, PitchKeeperCounts) {
  const auto s = makeSample(20000, sine(441));
  const struct {
    int start, stop, count, waveLength, waves;
  } cases[] = {
      {0, 1500, 4096, 1024, 1},  // one block; 988 left after the first hop
      {0, 20000, 3, 256, 3},     // the count stops it
      {0, 1024, 4096, 1024, 0},  // no longer than one wave
      {0, 20000, 0, 256, 0},     // no count
      {0, 600, 4096, 32, 2},     // shorter than a block: no overall analysis, padded hops
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << ".." << c.stop << " count " << c.count);
    const auto t = convert(1, *s, {c.start, c.stop, c.count, c.waveLength});
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->header.waveCount, c.waves);
    EXPECT_NE(trace(1).find("* no waves: " + std::to_string(c.waves) + "\n"), std::string::npos);
  }
}

TEST_F(S2WTest, NothingToConvertGivesNoTable) {
  const auto s = makeSample(5000, sine(220));
  Sample floats;
  floats.format = Sample::kFormatFloat;
  floats.channelCount = 1;
  floats.length = 5000;
  ASSERT_EQ(floats.allocate(), 0);
  const struct {
    const char* what;
    const Sample* sample;
    S2WParams params;
  } cases[] = {
      {"empty range", s.get(), {100, 100, 10, 256}},
      {"reversed range", s.get(), {200, 100, 10, 256}},
      {"range beyond the sample", s.get(), {0, 5001, 10, 256}},
      {"range before the sample", s.get(), {-1, 300, 10, 256}},
      {"wave length not a power of two", s.get(), {0, 5000, 10, 100}},
      {"wave length too long", s.get(), {0, 5000, 10, 2048}},
      {"no 16-bit values", &floats, {0, 5000, 10, 256}},
  };
  for (int algorithm = 0; algorithm < S2WRegistry::kSize; ++algorithm)
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << S2WRegistry::name(algorithm) << ": " << c.what);
      EXPECT_EQ(convert(algorithm, *c.sample, c.params), nullptr);
      EXPECT_EQ(trace(algorithm), std::string(S2WRegistry::name(algorithm)) + " algorithm\n");
    }
}

TEST_F(S2WTest, EachConversionRewritesItsTrace) {
  const auto s = makeSample(20000, sine(330));
  for (int algorithm = 0; algorithm < S2WRegistry::kSize; ++algorithm) {
    const std::string header = std::string(S2WRegistry::name(algorithm)) + " algorithm\n";
    ASSERT_NE(convert(algorithm, *s, {0, 20000, 8, 256}), nullptr);
    const std::string first = trace(algorithm);
    ASSERT_EQ(first.rfind(header, 0), 0u);
    ASSERT_NE(convert(algorithm, *s, {0, 20000, 8, 256}), nullptr);
    EXPECT_EQ(trace(algorithm), first);
    ASSERT_NE(convert(algorithm, *s, {5000, 15000, 2, 64}), nullptr);
    const std::string shorter = trace(algorithm);
    EXPECT_EQ(shorter.find(header, 1), std::string::npos);
    EXPECT_NE(shorter.find(" Start:   5000\n"), std::string::npos);
    EXPECT_NE(shorter.find("* no waves: 2\n"), std::string::npos);
  }
}

// A long conversion tells how far it got, in steps that only grow and stay
// within the total, and stops, giving no table, when the hook says so.
TEST_F(S2WTest, ProgressRisesToTheEndAndAStopGivesNoTable) {
  const auto s = makeSample(3 * kRate, sine(196));
  for (int algorithm = 0; algorithm < S2WRegistry::kSize; ++algorithm) {
    SCOPED_TRACE(S2WRegistry::name(algorithm));
    std::vector<std::pair<std::int64_t, std::int64_t>> heard;
    S2WParams p{0, 3 * kRate, 4096, 256};
    p.progress = [&](std::int64_t done, std::int64_t total) {
      heard.emplace_back(done, total);
      return true;
    };
    const auto whole = convert(algorithm, *s, p);
    ASSERT_NE(whole, nullptr);
    ASSERT_GT(heard.size(), 10u);
    for (std::size_t i = 0; i < heard.size(); ++i) {
      EXPECT_EQ(heard[i].second, heard[0].second);
      EXPECT_LE(heard[i].first, heard[i].second);
      if (i > 0) EXPECT_GE(heard[i].first, heard[i - 1].first);
    }
    EXPECT_GT(heard.back().first * 10, heard.back().second * 9) << "the last report is near the end";

    int calls = 0;
    p.progress = [&](std::int64_t, std::int64_t) { return ++calls < 5; };
    EXPECT_EQ(convert(algorithm, *s, p), nullptr);
    EXPECT_EQ(calls, 5) << "nothing runs after the stop";
  }
}

TEST_F(S2WTest, LargeCountsAreLimitedToAFullTable) {
  // Room for more hops of 512 samples than a table holds.
  const int length = (kMaxWaveCount + 8) * 512;
  const auto s = makeSample(length, sine(3000, 8000));
  const auto t = convert(1, *s, {0, length, 70000, 32});
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->header.waveCount, kMaxWaveCount);
}

// Random sounds, ranges and settings: every conversion stays inside the
// sample and the table (the sanitizer build checks every access), ends, and
// writes no more waves than asked for or than the range can hold.
TEST_F(S2WTest, RandomRangesStayInsideTheSampleAndTheTable) {
  std::mt19937 rng(11);
  const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (int round = 0; round < 60; ++round) {
    const int length = pick(1, 30000);
    const int kind = pick(0, 3);
    const double hertz = std::exp(std::uniform_real_distribution<double>(std::log(20.0), std::log(8000.0))(rng));
    std::normal_distribution<double> noise(0.0, 8000.0);
    const auto s = makeSample(length, [&](int t) {
      switch (kind) {
        case 0:
          return sine(hertz, 30000)(t);
        case 1:
          return std::clamp(noise(rng), -32768.0, 32767.0);
        case 2:
          return (t / 3000) % 2 ? 0.0 : sine(hertz)(t);
        default:
          return t % 5000 < 50 ? 32767.0 : 0.0;
      }
    });
    const int start = pick(0, length - 1), stop = pick(start + 1, length);
    const int waveLength = 32 << pick(0, 5), count = pick(0, 60);
    for (int algorithm = 0; algorithm < S2WRegistry::kSize; ++algorithm) {
      SCOPED_TRACE(testing::Message() << S2WRegistry::name(algorithm) << " kind " << kind << " " << hertz << " Hz, "
                                      << start << ".." << stop << " of " << length << ", n " << waveLength);
      S2WCounts counts;
      const auto t = convert(algorithm, *s, {start, stop, count, waveLength}, &counts);
      ASSERT_NE(t, nullptr);
      EXPECT_EQ(t->header.waveCount, counts.waves);
      EXPECT_LE(counts.waves, count);
      if (stop - start <= waveLength) EXPECT_EQ(counts.waves, 0);
      EXPECT_EQ(t->length, static_cast<unsigned>(t->dataSize()));
    }
  }
}

}  // namespace
