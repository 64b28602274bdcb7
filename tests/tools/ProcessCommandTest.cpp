// zt3-tool process: the editor's operations applied to files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "core/dsp/WavetableOperations.h"
#include "core/model/Wavetable.h"
#include "tests/tools/RunTool.h"

namespace {

// Wave b: a sine of harmonic b+1 with amplitude 1000 * (b+1) plus a small offset pattern.
void writeSines(const std::string& path, int count = 8, int n = 64) {
  Wavetable t(path);
  t.setName("Sines");
  t.header.waveCount = static_cast<std::uint16_t>(count);
  t.header.waveLength = static_cast<std::uint16_t>(n);
  ASSERT_EQ(t.reserve(), 0);
  // Wave b peaks near 1000 * (b + 1), so the eight waves reach from about 1000 to 8000. With
  // 16-bit samples this allows at most 32 waves: 32000 plus the largest offset, 14, still fits.
  t.length = static_cast<unsigned>(t.dataSize());
  for (int b = 0; b < count; ++b)
    for (int k = 0; k < n; ++k)
      t.block(b)[n + (k + 4) % n] = static_cast<std::int16_t>(
          std::lround(1000.0 * (b + 1) * std::sin(2 * std::numbers::pi * (b + 1) * k / n)) + (k % 3) * 7);
  ASSERT_EQ(t.writeWtrs(), 0);
}

// The waves of a file in natural order, one vector per wave.
std::vector<std::vector<std::int16_t>> readWaves(const std::string& path) {
  Wavetable t(path);
  // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a function
  // that returns one.
  EXPECT_EQ(t.readWtrs(), 0);
  const int n = t.header.waveLength;
  std::vector<std::vector<std::int16_t>> waves;
  // A block holds 2n values and the full wave is its second half. This holds for tables without
  // symmetry, such as those of writeSines.
  for (int b = 0; b < t.header.waveCount; ++b) waves.emplace_back(t.block(b) + n, t.block(b) + 2 * n);
  return waves;
}

int peak(const std::vector<std::int16_t>& w) {
  int p = 0;
  // Samples are widened to int first, so even -32768 has a valid absolute value. An empty wave
  // gives 0.
  for (int s : w) p = std::max(p, std::abs(s));
  return p;
}

TEST(ToolProcess, AppliesEachOperation) {
  TempDir dir;
  const std::string in = dir.file("in.wtrs"), out = dir.file("out.wtrs");
  writeSines(in);
  // The reference is read back from the file, so it has been through the same float conversion as
  // the tool's input.
  const auto original = readWaves(in);

  struct Case {
    std::vector<std::string> ops;
    std::function<void(const std::vector<std::vector<std::int16_t>>&)> check;
  } cases[] = {
      {{"--normalize"},
       [&](const auto& w) {
         // One gain: the loudest wave (with its levels) reaches full scale, the others keep their ratio.
         EXPECT_GE(peak(w[7]), 32000);
         // The first and last sines have peaks of about 1000 and 8000, so the ratio of 8 must
         // survive a common gain.
         EXPECT_NEAR(peak(w[0]) * 8.0, peak(w[7]), 300);
       }},
      {{"--normalize-each"},
       [&](const auto& w) {
         // Here each wave gets its own gain, so even the quietest comes near full scale.
         for (const auto& wave : w) EXPECT_GE(peak(wave), 31000);
       }},
      {{"--bitcrush", "8"},
       [&](const auto& w) {
         // The file's floats bring 256 back as 255, one step closer to zero.
         for (const auto& wave : w)
           for (int s : wave) ASSERT_TRUE((s + 1) % 256 == 0 || s % 256 == 0) << s;
       }},
      {{"--smooth"}, [&](const auto& w) { EXPECT_NE(w, original); }},
      {{"--compress"},
       [&](const auto& w) {
         // Compression lifts the quiet wave by more than 1000 and leaves the loudest where it was,
         // apart from rounding.
         EXPECT_GT(peak(w[0]), peak(original[0]) + 1000);
         EXPECT_NEAR(peak(w[7]), peak(original[7]), 2);
       }},
      {{"--align-phases"},
       [&](const auto& w) {
         // Aligned phases make a wave of 64 samples symmetric about sample 32: 31 equals 33, 30
         // equals 34 and so on, within one step of rounding.
         for (const auto& wave : w)
           for (int j = 1; j < 32; ++j) ASSERT_NEAR(wave[32 - j], wave[32 + j], 1);
       }},
      {{"--waves", "2:4", "--bitcrush", "4", "--normalize-each"},
       [&](const auto& w) {
         // The end of the range is excluded: 2:4 changes waves 2 and 3, and wave 4 stays as it
         // was, sample for sample.
         for (int b : {0, 1, 4, 5, 6, 7}) EXPECT_EQ(w[b], original[b]) << b;
         for (int b : {2, 3}) EXPECT_NE(w[b], original[b]) << b;
       }},
  };
  for (const auto& c : cases) {
    // Each case starts from the same input and overwrites the output, so no operation builds on an
    // earlier one.
    std::vector<std::string> args = {"process", in, out};
    args.insert(args.end(), c.ops.begin(), c.ops.end());
    auto run = runTool(args);
    ASSERT_EQ(run.status, 0) << c.ops[0] << ": " << run.err;
    // The checks run inside lambdas whose failure messages do not tell the case; the trace adds
    // its last argument.
    SCOPED_TRACE(c.ops.back());
    c.check(readWaves(out));
  }
}

TEST(ToolProcess, RejectsBadArguments) {
  TempDir dir;
  writeSines(dir.file("in.wtrs"));
  const std::string in = dir.file("in.wtrs"), out = dir.file("out.wtrs");
  // In order: no operation, no output file, no bit count, a bit count out of range, a wave range
  // without an end, and an unknown option.
  const std::vector<std::string> usage[] = {
      {"process", in, out},
      {"process", in, "--normalize"},
      {"process", in, out, "--bitcrush"},
      {"process", in, out, "--bitcrush", "16"},
      {"process", in, out, "--waves", "3", "--smooth"},
      {"process", in, out, "--louder"},
  };
  for (const auto& args : usage) {
    auto run = runTool(args);
    EXPECT_EQ(run.status, 2) << args.back();
    EXPECT_NE(run.err.find("Usage: zt3-tool process"), std::string::npos);
  }
  // 4:9 is well formed, but the table has eight waves, so the end may be 8 at most. That shows
  // only once the file is read, hence status 1 and not 2.
  auto run = runTool({"process", in, out, "--waves", "4:9", "--smooth"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("outside"), std::string::npos) << run.err;
  run = runTool({"process", dir.file("missing.wtrs"), out, "--smooth"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("Cannot access the file !"), std::string::npos) << run.err;
}

TEST(ToolInfo, CrcIsThatOfThePreparedTable) {
  TempDir dir;
  writeSines(dir.file("in.wtrs"));
  Wavetable t(dir.file("in.wtrs"));
  ASSERT_EQ(t.readWtrs(), 0);
  // The levels are prepared before the CRC is taken because it covers them too; a CRC of the table
  // as just read would not be the one info prints.
  prepareLevels(t);
  char expected[32];
  // The CRC is padded to eight upper-case hex digits. The text takes 19 characters and its
  // terminator, well within the 32.
  std::snprintf(expected, sizeof expected, "\"crc\": \"0x%08X\"", t.updateCrc());
  auto run = runTool({"info", dir.file("in.wtrs")});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find(expected), std::string::npos) << expected << " in " << run.out;
}

}  // namespace
