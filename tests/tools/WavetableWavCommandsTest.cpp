// zt3-tool export-wav --clm/--frame and import-wav: wavetable WAV files of other synthesizers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>

#include "core/dsp/WavetableLoading.h"
#include "core/model/Sample.h"
#include "core/model/Wavetable.h"
#include "tests/tools/RunTool.h"

namespace {

// A table of `count` waves of n samples, each a mix of a few harmonics,
// written to path.
void writeTable(const std::string& path, int count, int n) {
  Wavetable t(path);
  t.setName("Interop");
  // The header is filled in first, because reserve() and dataSize() take no sizes and have only
  // the table's own fields to go by.
  t.header.waveCount = static_cast<std::uint16_t>(count);
  t.header.waveLength = static_cast<std::uint16_t>(n);
  // A fatal failure here leaves only writeTable; the calling test carries on and fails at its next
  // step.
  ASSERT_EQ(t.reserve(), 0);
  t.length = static_cast<unsigned>(t.dataSize());
  for (int i = 0; i < count; ++i)
    for (int k = 0; k < n; ++k) {
      const double a = 2 * std::numbers::pi * k / n;
      // Wave i goes into the second n samples of its block, n to 2n-1. The amplitudes add up to at
      // most 12000 + 6000 + 3000 = 21000, so the cast to 16 bits cannot overflow. The product runs
      // from left to right in double, so `i / count` is no integer division: the fifth harmonic
      // grows from 0 in wave 0 to 5750 in wave 23 of 24. The cosine is the highest harmonic below
      // half the sample rate, 127 for n = 256, which makes careless resampling show.
      t.block(i)[n + k] = static_cast<std::int16_t>(
          std::lround(12000 * std::sin(a + i) + 6000 * std::sin(5 * a) * i / count + 3000 * std::cos((n / 2 - 1) * a)));
    }
  ASSERT_EQ(t.writeWtrs(), 0);
}

std::vector<std::int16_t> wavesIn(const std::string& path) {
  std::string error;
  auto table = loadWavetableFile(path, error);
  EXPECT_TRUE(table) << error;
  // Keeps a failed load from being dereferenced; the failure is already recorded, and the caller
  // sees an empty vector.
  if (!table) return {};
  table->rebuildExpanded();
  return {table->expanded(), table->expanded() + table->expandedLength()};
}

// The body of the file's `clm ` chunk, read as the editor reads it.
std::string clmText(const std::string& path) {
  Sample s(path);
  std::string clm;
  // The string stays empty when the file has no such chunk, which the plain export relies on
  // below.
  EXPECT_EQ(s.readWav(&clm), 0);
  return clm;
}

TEST(ToolWavetableWav, ExportWithClmThenImportGivesBackTheWaves) {
  TempDir dir;
  writeTable(dir.file("t.wtrs"), 24, 256);
  // Loaded the same way as the table that comes back, so both sides of the comparison have passed
  // through the same expansion.
  const auto original = wavesIn(dir.file("t.wtrs"));
  // The first case exports at the table's own length and imports without options, so the frame
  // length has to come from the chunk and the waves must match exactly. The second stretches 256
  // samples to 2048, eight times, and `--length 256` brings them back; rounding may then cost one
  // step.
  struct Case {
    std::vector<std::string> exportOptions, importOptions;
    const char* clm;
    const char* printed;
    int largestError;  // in 16-bit steps
  } cases[] = {
      {{"--clm"}, {}, "<!>256 00000000 wavetable (ZT3 editor)", "waves: 24\nlength: 256\nframe: 256\n", 0},
      {{"--clm", "--frame", "2048"},
       {"--length", "256"},
       "<!>2048 00000000 wavetable (ZT3 editor)",
       "waves: 24\nlength: 256\nframe: 2048\n",
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.clm);
    std::vector<std::string> args = {"export-wav", dir.file("t.wtrs"), dir.file("t.wav")};
    args.insert(args.end(), c.exportOptions.begin(), c.exportOptions.end());
    auto run = runTool(args);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(clmText(dir.file("t.wav")), c.clm);

    args = {"import-wav", dir.file("t.wav"), dir.file("back.wtrs")};
    args.insert(args.end(), c.importOptions.begin(), c.importOptions.end());
    run = runTool(args);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, c.printed);
    // Nothing may be dropped or warned about when all 24 waves fit.
    EXPECT_EQ(run.err, "");
    const auto back = wavesIn(dir.file("back.wtrs"));
    // Fatal, because the loop indexes original by the size of back.
    ASSERT_EQ(back.size(), original.size());
    int most = 0;
    for (std::size_t i = 0; i < back.size(); ++i) most = std::max(most, std::abs(back[i] - original[i]));
    EXPECT_LE(most, c.largestError);
  }
  // Without the option the file stays as it always was: no chunk.
  ASSERT_EQ(runTool({"export-wav", dir.file("t.wtrs"), dir.file("plain.wav")}).status, 0);
  EXPECT_EQ(clmText(dir.file("plain.wav")), "");
}

TEST(ToolWavetableWav, ImportReportsDroppedFramesAndKeepsOldFilesOnFailure) {
  TempDir dir;
  // 300 waves of 256 samples: more than a slot holds at that length.
  writeTable(dir.file("big.wtrs"), 300, 256);
  // The chunk written by `--clm` tells the import that a frame is 256 samples, so it finds 300
  // frames.
  ASSERT_EQ(runTool({"export-wav", dir.file("big.wtrs"), dir.file("big.wav"), "--clm"}).status, 0);
  auto run = runTool({"import-wav", dir.file("big.wav"), dir.file("big-back.wtrs"), "--length", "256"});
  ASSERT_EQ(run.status, 0) << run.err;
  // Too many frames are a warning and not an error: the status stays 0 and 300 - 44 = 256 waves
  // are kept.
  EXPECT_EQ(run.out, "waves: 256\nlength: 256\nframe: 256\n");
  EXPECT_NE(run.err.find("warning: " + dir.file("big.wav") +
                         ": The file holds 300 frames; a user slot takes 256 waves of 256 samples, so the last 44 "
                         "frames were left out."),
            std::string::npos)
      << run.err;

  // A broken input or a refused option leaves the output file as it was.
  writeBytes(dir.file("old.wtrs"), {1, 2, 3, 4});
  writeBytes(dir.file("broken.wav"), std::vector<std::uint8_t>(100, 'x'));
  // Without a chunk, 300 x 256 samples are no whole number of 2048-sample frames.
  ASSERT_EQ(runTool({"export-wav", dir.file("big.wtrs"), dir.file("plain.wav")}).status, 0);
  // Status 1 stands for an input that cannot be read or cut, status 2 for wrong arguments. In
  // plain.wav, 300 x 256 = 76800 samples make 37.5 frames of 2048, so the import has to refuse it.
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* message;
  } cases[] = {
      {{"import-wav", dir.file("broken.wav"), dir.file("old.wtrs")}, 1, "Bad wave file format !"},
      {{"import-wav", dir.file("plain.wav"), dir.file("old.wtrs")}, 1, "not a whole number of 2048-sample frames"},
      {{"import-wav", dir.file("big.wav"), dir.file("old.wtrs"), "--length", "100"}, 2, "--length needs"},
      {{"import-wav", dir.file("big.wav"), dir.file("old.wtrs"), "--frame", "8"}, 2, "--frame needs"},
      {{"import-wav", dir.file("big.wav")}, 2, "expected IN.wav and OUT.wtrs"},
      {{"export-wav", dir.file("big.wtrs"), dir.file("old.wtrs"), "--frame", "x"}, 2, "--frame needs"},
      {{"export-wav", dir.file("big.wtrs"), dir.file("old.wtrs"), "--loud"}, 2, "unknown option --loud"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args.back());
    run = runTool(c.args);
    EXPECT_EQ(run.status, c.status);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    // Checked after each row, so the first row to report a change is the one that touched the
    // file.
    EXPECT_EQ(readBytes(dir.file("old.wtrs")), (std::vector<std::uint8_t>{1, 2, 3, 4}));
  }
}

}  // namespace
