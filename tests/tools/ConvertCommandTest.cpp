// zt3-tool convert: WAV files into wavetables that the other commands read.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <numbers>

#include "core/model/Sample.h"
#include "core/model/Wavetable.h"
#include "tests/tools/RunTool.h"

namespace {

// A mono or stereo WAV file: silence, then a 220 Hz sine of the given level
// per channel, then silence again.
void writeTone(const std::string& path, int channels, const std::vector<double>& levels) {
  Sample s(path);
  s.format = Sample::kFormatInt16;
  s.channelCount = channels;
  // Format, channel count and length come before allocate(), which takes no arguments and so can
  // size the buffer only from them.
  s.length = 30000;
  ASSERT_EQ(s.allocate(), 0);
  // levels needs at least one entry per channel. The tone fills samples 2000 to 27999 of 30000, so
  // there is an edge for the marker search to find at both ends.
  for (int c = 0; c < channels; ++c)
    for (int t = 2000; t < 28000; ++t)
      s.channel16(c)[t] =
          static_cast<std::int16_t>(std::lround(levels[c] * std::sin(2 * std::numbers::pi * 220 * t / 44100)));
  ASSERT_EQ(s.writeWav(), 0);
}

// The tool inherits this process's environment, so pointing XDG_CONFIG_HOME into the test's own
// TempDir keeps traces out of the real user's folder and lets a test read them back.
class ToolConvert : public ::testing::Test {
 protected:
  // The conversions' traces go to the per-user data directory under this folder.
  void SetUp() override {
    // The value is copied into a string before setenv runs, because setenv may invalidate the
    // pointer getenv returned.
    if (const char* old = std::getenv("XDG_CONFIG_HOME")) old_ = old;
    setenv("XDG_CONFIG_HOME", dir_.file("config").c_str(), 1);
  }
  void TearDown() override {
    // An empty old_ stands for a variable that was unset or set to nothing; both end as unset.
    if (old_.empty())
      unsetenv("XDG_CONFIG_HOME");
    else
      setenv("XDG_CONFIG_HOME", old_.c_str(), 1);
  }
  std::string traceFile(const char* name) const { return dir_.file("config/Korvane/") + name; }

  TempDir dir_;
  std::string old_;
};

TEST_F(ToolConvert, WritesATableThatInfoAndExportRead) {
  const std::string in = dir_.file("A rather long sample name.wav"), out = dir_.file("out.wtrs");
  writeTone(in, 1, {20000});
  auto run = runTool({"convert", in, out, "--length", "256"});
  ASSERT_EQ(run.status, 0) << run.err;
  // The 7 skips the label "waves: ", and atoi stops at the first character that is no digit. About
  // 129.7 periods fit in the tone, so 126 to 133 waves pass below.
  const int waves = std::atoi(run.out.c_str() + run.out.find("waves: ") + 7);
  // The sine lasts 26000 samples, periods of about 200.45.
  EXPECT_NEAR(waves, 26000 / 200.45, 4) << run.out;
  EXPECT_NE(run.out.find("atonal: 0\nerrors: 0\n"), std::string::npos) << run.out;
  // The markers as Mark sets them: the first sample reaching 10 % (the tone
  // starts at 2000 at -8.2 degrees and reaches 10 % at +9.4, 10 samples on)
  // and the last sample reaching 1 %.
  const std::string trace = slurp(traceFile("Microchop.log"));
  // rfind with position 0 can match only at the very start, so this is a "starts with" test.
  EXPECT_EQ(trace.rfind("Microchop algorithm\n Start:   2010\n Stop:    27999\n", 0), 0u) << trace.substr(0, 200);

  run = runTool({"info", out});
  ASSERT_EQ(run.status, 0) << run.err;
  // The name comes from the input's file name, cut to its first 16 characters: "A rather long sa".
  for (const std::string& field :
       std::vector<std::string>{"\"name\": \"A rather long sa\"", "\"waveLength\": 256", "\"quality\": \"Smooth\"",
                                "\"waveCount\": " + std::to_string(waves)})
    EXPECT_NE(run.out.find(field), std::string::npos) << field << " in " << run.out;

  run = runTool({"export-wav", out, dir_.file("waves.wav")});
  ASSERT_EQ(run.status, 0) << run.err;
  Sample exported(dir_.file("waves.wav"));
  ASSERT_EQ(exported.readWav(), 0);
  // The exported waves lie end to end, so 130 waves of 256 samples would give 33280.
  EXPECT_EQ(exported.length, waves * 256);

  // Markers given by hand replace the search: the trace must repeat 3000 and 20000 unchanged. With
  // --count 5 the number of waves is exact, and this algorithm prints no atonal or errors lines.
  run = runTool({"convert", in, out, "--algorithm", "PitchKeeper", "--length", "64", "--count", "5", "--start", "3000",
                 "--stop", "20000"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "waves: 5\n");
  EXPECT_EQ(slurp(traceFile("PitchKeeper.log")).rfind("PitchKeeper algorithm\n Start:   3000\n Stop:    20000\n", 0),
            0u);
}

TEST_F(ToolConvert, ChoosesTheChannel) {
  const std::string in = dir_.file("stereo.wav"), out = dir_.file("out.wtrs");
  // Loud on the right only; the mix halves it, still above the markers' 10 %.
  writeTone(in, 2, {0, 20000});
  // The left channel is pure silence, so no marker can be set there and the conversion fails with
  // 1, not with the 2 of a wrong option.
  const struct {
    const char* channel;
    int status;
  } cases[] = {{"right", 0}, {"mix", 0}, {"left", 1}};
  for (const auto& c : cases) {
    // The algorithm's name is in lower case here and in mixed case in the test above; both are
    // accepted.
    const auto run = runTool({"convert", in, out, "--channel", c.channel, "--algorithm", "pitchkeeper"});
    EXPECT_EQ(run.status, c.status) << c.channel << ": " << run.err;
  }
}

TEST_F(ToolConvert, RefusesWhatItCannotConvert) {
  const std::string tone = dir_.file("tone.wav"), silent = dir_.file("silent.wav"), out = dir_.file("out.wtrs");
  writeTone(tone, 1, {20000});
  writeTone(silent, 1, {0});
  // Status 2 marks a command line that is wrong in itself, 1 an input that cannot be converted.
  // Stop 40000 lies past the 30000 samples of the tone, and 5000 to 5200 spans 200 samples, just
  // under one period of about 200.45.
  const struct {
    std::vector<std::string> args;
    int status;
    const char* message;
  } cases[] = {
      {{"convert", tone, out, "--length", "100"}, 2, "--length needs"},
      {{"convert", tone, out, "--count", "5000"}, 2, "--count needs"},
      {{"convert", tone, out, "--algorithm", "other"}, 2, "--algorithm needs"},
      {{"convert", tone, out, "--channel", "middle"}, 2, "--channel needs"},
      {{"convert", tone}, 2, "expected IN.wav and OUT.wtrs"},
      {{"convert", dir_.file("missing.wav"), out}, 1, "Cannot access the file !"},
      {{"convert", silent, out}, 1, "is empty or outside the sample"},
      {{"convert", tone, out, "--start", "100", "--stop", "40000"}, 1, "is empty or outside the sample"},
      {{"convert", tone, out, "--start", "5000", "--stop", "5200", "--length", "256"}, 1, "gives no wave"},
  };
  for (const auto& c : cases) {
    const auto run = runTool(c.args);
    EXPECT_EQ(run.status, c.status) << c.message;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
  // The cases share one output path, so this single check shows that none of them left a file
  // behind.
  EXPECT_FALSE(std::filesystem::exists(out));
}

TEST_F(ToolConvert, WithoutAHomeTheResultsStayAlone) {
  // A user the password database does not know, without HOME: a container
  // started with a bare user id. Only the superuser can become one.
  if (geteuid() != 0) GTEST_SKIP() << "needs the superuser to run the tool as an unknown user";
  constexpr const char* kUnknownUser = "54321";
  // The case depends on the user id having no password entry, since an entry would supply a home
  // folder.
  ASSERT_EQ(getpwuid(54321), nullptr) << "user " << kUnknownUser << " exists here";
  // The superuser owns the temporary folder, yet the unknown user has to read the tone and create
  // the table in it.
  ASSERT_EQ(chmod(dir_.path().c_str(), 0777), 0);
  const std::string in = dir_.file("tone.wav"), out = dir_.file("out.wtrs");
  writeTone(in, 1, {20000});
  // The last list is put in front of the tool: setpriv changes user and group, then env removes
  // HOME and also the XDG_CONFIG_HOME that SetUp has set.
  const auto run = runProgram("zt3-tool", {"convert", in, out}, {},
                              {"setpriv", std::string("--reuid=") + kUnknownUser,
                               std::string("--regid=") + kUnknownUser, "--clear-groups", "env", "-u", "HOME", "-u",
                               "XDG_CONFIG_HOME"});
  ASSERT_EQ(run.status, 0) << run.err;
  // Results go to stdout and the note about the missing home folder to stderr, so a script reading
  // stdout sees nothing but results.
  EXPECT_EQ(run.out.rfind("waves: ", 0), 0u) << "the trace is mixed into the results:\n" << run.out.substr(0, 200);
  EXPECT_EQ(run.out.find("Microchop"), std::string::npos);
  EXPECT_NE(run.err.find("no home folder"), std::string::npos) << run.err;
  EXPECT_TRUE(std::filesystem::exists(out));
}

}  // namespace
