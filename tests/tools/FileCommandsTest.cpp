// zt3-tool info and export-wav on files written by the model.
#include <gtest/gtest.h>

#include "core/model/Sample.h"
#include "core/model/Wavetable.h"
#include "tests/core/LonelyFifo.h"
#include "tests/tools/RunTool.h"

namespace {

// Checks info and export-wav on tables and WAV files that the model classes write, and the refusal
// of paths that are not regular files. writeTable produces waves whose samples tell their wave and
// position, so an exported file can be checked by value. Errors and warnings belong on stderr and
// results on stdout; status 1 means an unusable file, 2 a wrong command line.
void writeTable(const std::string& path, std::uint8_t flags, int count, int n) {
  Wavetable t(path);
  t.setName("Tool \"test\"");
  t.header.waveCount = static_cast<std::uint16_t>(count);
  t.header.waveLength = static_cast<std::uint16_t>(n);
  // The flags decide what symmetry() returns and how large a block is, so they are set before
  // reserve() and the loop below.
  t.header.flags = flags;
  t.header.sections = 4;
  t.header.auxValue = 48;
  ASSERT_EQ(t.reserve(), 0);
  t.length = static_cast<unsigned>(t.dataSize());
  // Wave i is a ramp from i*1000, at its natural place for the table's layout.
  for (int i = 0; i < count; ++i) {
    if (t.symmetry() == 0) {
      // A whole wave is stored turned by four places: with n = 64, sample 0 goes to index 68,
      // sample 59 to 127 and sample 60 to 64. The export undoes this turn.
      for (int k = 0; k < n; ++k) t.block(i)[n + (k + 4) % n] = static_cast<std::int16_t>(i * 1000 + k);
    } else {
      // A symmetric table stores only the first half of each wave, n / 2 values from index n / 2
      // on; the second half follows from the symmetry.
      for (int k = 0; k < n / 2; ++k) t.block(i)[n / 2 + k] = static_cast<std::int16_t>(i * 1000 + k);
    }
  }
  ASSERT_EQ(t.writeWtrs(), 0);
}

TEST(ToolInfo, DescribesWavetableAndWavFiles) {
  TempDir dir;
  writeTable(dir.file("a.wtrs"), kQualitySmooth | kFlagMirrorInvert, 8, 64);
  auto run = runTool({"info", dir.file("a.wtrs")});
  ASSERT_EQ(run.status, 0) << run.err;
  // The quotes in the name must come out escaped, or the JSON would break. Length counts bytes: 8
  // waves of 64 two-byte values, half of what a table without symmetry needs, make 1024. Of the
  // CRC only the prefix is compared here.
  for (const char* field : {"\"name\": \"Tool \\\"test\\\"\"", "\"waveCount\": 8", "\"waveLength\": 64",
                            "\"sections\": 4", "\"quality\": \"Smooth\"", "\"symmetry\": 2", "\"speech\": false",
                            "\"auxValue\": 48", "\"length\": 1024", "\"crc\": \"0x"})
    EXPECT_NE(run.out.find(field), std::string::npos) << field << " in " << run.out;

  Sample s(dir.file("b.wav"));
  s.format = Sample::kFormatInt16;
  s.channelCount = 2;
  s.sampleRate = 22050;
  s.length = 10;
  ASSERT_EQ(s.allocate(), 0);
  ASSERT_EQ(s.writeWav(), 0);
  run = runTool({"info", dir.file("b.wav")});
  ASSERT_EQ(run.status, 0) << run.err;
  // Length counts samples per channel, so two channels of ten still give 10.
  EXPECT_NE(run.out.find("\"channels\": 2, \"sampleRate\": 22050, \"length\": 10"), std::string::npos) << run.out;
}

TEST(ToolInfo, ReportsErrorsOnStderr) {
  TempDir dir;
  auto run = runTool({"info", dir.file("missing.wtrs")});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("Cannot access the file !"), std::string::npos) << run.err;
  // Nothing on stdout, so a caller never takes a failed run for a description.
  EXPECT_TRUE(run.out.empty());

  writeBytes(dir.file("junk.wtrs"), std::vector<std::uint8_t>(200, 7));
  run = runTool({"info", dir.file("junk.wtrs")});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("Bad wavetable file format !"), std::string::npos) << run.err;

  run = runTool({"info"});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("Usage: zt3-tool info"), std::string::npos);
  run = runTool({"no-such-command"});
  EXPECT_EQ(run.status, 2);
  // Help that was asked for is a result: stdout and status 0. The same text after a mistake goes
  // to stderr with status 2.
  run = runTool({"info", "--help"});
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("Usage: zt3-tool info"), std::string::npos);
}

TEST(ToolInfo, WarnsOfWavesMissingFromAShortFile) {
  TempDir dir;
  writeTable(dir.file("whole.wtrs"), 0, 8, 64);
  auto bytes = readBytes(dir.file("whole.wtrs"));
  // 88 bytes precede the waves and each sample takes 4, so 88 + 768 + 10 = 866 bytes stay. The
  // fourth wave has 10 of its 256 bytes and counts as missing, which makes 8 - 3 = 5.
  bytes.resize(88 + 3 * 64 * 4 + 10);  // three waves and a little of the fourth
  writeBytes(dir.file("short.wtrs"), bytes);
  for (const char* command : {"info", "export-wav"}) {
    std::vector<std::string> args = {command, dir.file("short.wtrs")};
    if (args[0] == "export-wav") args.push_back(dir.file("short.wav"));
    const auto run = runTool(args);
    // A short file is still usable: it brings a warning, not a failure.
    ASSERT_EQ(run.status, 0) << command << ": " << run.err;
    EXPECT_NE(run.err.find("warning: " + dir.file("short.wtrs") +
                           ": The file ends early: 5 of its 8 waves are missing and were filled with silence."),
              std::string::npos)
        << command << ": " << run.err;
  }
  EXPECT_NE(runTool({"info", dir.file("short.wtrs")}).out.find("\"missingWaves\": 5}"), std::string::npos);
  const auto whole = runTool({"info", dir.file("whole.wtrs")});
  EXPECT_NE(whole.out.find("\"missingWaves\": 0}"), std::string::npos) << whole.out;
  EXPECT_TRUE(whole.err.empty()) << whole.err;
}

TEST(ToolFiles, RefuseWhatIsNotARegularFileWithoutWaiting) {
  TempDir dir;
  // Opening a pipe for reading normally blocks until somebody opens it for writing, and nobody
  // does here. A tool that opened it without checking the file type first would hang.
  LonelyFifo fifo(dir.file("fifo"));
  ASSERT_TRUE(fifo.made());
  const std::vector<std::string> commands[] = {
      {"info", fifo.path()},
      {"export-wav", fifo.path(), dir.file("out.wav")},
      {"convert", fifo.path(), dir.file("out.wtrs")},
      {"info", dir.path()},
      {"info", "/dev/null"},
  };
  for (const auto& args : commands) {
    ToolRun run;
    // The time limit turns a hang into a failed check. The lambda fills run by reference for the
    // checks that follow.
    const auto outcome = fifo.readWithin(std::chrono::seconds(20), [&] {
      run = runTool(args);
      return run.status;
    });
    EXPECT_TRUE(outcome.inTime) << args[0] << " waited on " << args[1];
    EXPECT_EQ(run.status, 1) << args[0] << " " << args[1];
    EXPECT_NE(run.err.find("This is not a regular file (a folder, a pipe or a device) !"), std::string::npos)
        << args[0] << " " << args[1] << ": " << run.err;
  }
}

TEST(ToolExportWav, WritesTheWavesOneAfterAnother) {
  TempDir dir;
  // Without symmetry wave 1 is the plain ramp 1000 to 1063. Mirrored and inverted, its second half
  // runs backwards with the sign changed, so the last sample is the first one negated: -1000.
  struct Case {
    std::uint8_t flags;
    std::vector<int> wave1;  // the first samples of wave 1, then its last sample
  } cases[] = {
      {0, {1000, 1001, 1002, 1063}},
      {kFlagMirrorInvert, {1000, 1001, 1002, -1000}},
  };
  for (const auto& c : cases) {
    writeTable(dir.file("t.wtrs"), c.flags, 8, 64);
    auto run = runTool({"export-wav", dir.file("t.wtrs"), dir.file("t.wav")});
    ASSERT_EQ(run.status, 0) << run.err;
    Sample s(dir.file("t.wav"));
    ASSERT_EQ(s.readWav(), 0);
    EXPECT_EQ(s.channelCount, 1);
    EXPECT_EQ(s.sampleRate, 44100);
    EXPECT_EQ(s.format, Sample::kFormatInt16);
    // An ASSERT, because the pointer below reads up to sample 127.
    ASSERT_EQ(s.length, 8 * 64);
    const std::int16_t* w1 = s.channel16(0) + 64;
    EXPECT_EQ((std::vector<int>{w1[0], w1[1], w1[2], w1[63]}), c.wave1) << int(c.flags);
  }
  // t.wtrs is still there from the last case, so only the missing output folder can make this
  // fail.
  auto run = runTool({"export-wav", dir.file("t.wtrs"), dir.file("no/folder/t.wav")});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("Cannot access the file !"), std::string::npos) << run.err;
}

}  // namespace
