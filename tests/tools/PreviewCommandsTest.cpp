// zt3-tool render and play: the preview voice from the command line.
#include <gtest/gtest.h>

#include "core/model/Sample.h"
#include "tests/core/PreviewSignals.h"
#include "tests/core/TempDir.h"
#include "tests/tools/RunTool.h"

namespace {

struct SineFile {
  TempDir dir;
  std::string path = dir.file("sine.wtrs");
  SineFile() {
    auto table = sineWavetable(8, 256);
    table->setPath(path);
    EXPECT_EQ(table->writeWtrs(), 0);
  }
};

// The largest step between neighbouring frames where 16-frame blocks meet,
// and elsewhere.
std::pair<int, int> stepsAtAndInsideBlocks(const std::vector<std::int16_t>& s) {
  int at = 0, inside = 0;
  for (std::size_t i = 1; i < s.size(); ++i) {
    int& largest = i % 16 == 0 ? at : inside;
    largest = std::max(largest, std::abs(s[i] - s[i - 1]));
  }
  return {at, inside};
}

TEST(RenderCommand, WritesTheHeldNoteAndItsFadeAtThePitchOfTheNote) {
  SineFile in;
  for (const std::string quality : {"smooth", "brutal"}) {
    const std::string out = in.dir.file(quality + ".wav");
    const ToolRun run = runTool({"render", in.path, out, "--note", "69", "--seconds", "1", "--quality", quality});
    ASSERT_EQ(run.status, 0) << run.err;

    Sample wav(out);
    ASSERT_EQ(wav.readWav(), 0);
    EXPECT_EQ(wav.channelCount, 2);
    EXPECT_EQ(wav.sampleRate, 44100);
    EXPECT_EQ(wav.format, Sample::kFormatInt16);
    // One second held, then the 2048-frame fade rounded up to whole buffers.
    EXPECT_GE(wav.length, 44100 + 2048);
    EXPECT_LE(wav.length, 44100 + 2048 + 1024);

    const std::vector<std::int16_t> left(wav.channel16(0), wav.channel16(0) + wav.length);
    const std::vector<std::int16_t> right(wav.channel16(1), wav.channel16(1) + wav.length);
    EXPECT_EQ(left, right);
    const std::vector<std::int16_t> held(left.begin() + 2048, left.begin() + 44100);
    EXPECT_NEAR(measureFrequency(held), 440.0, 0.5) << quality;
    EXPECT_NEAR(peakOf(held), 8192, 250) << quality;
    EXPECT_EQ(left.back(), 0);
    // No clicks where blocks (and so buffers) meet: no larger step there
    // than inside the blocks.
    const auto [at, inside] = stepsAtAndInsideBlocks(left);
    EXPECT_LE(at, inside) << quality;
    // The smooth kernel keeps the sine a sine: no step beyond its slope
    // (2 pi 440 / 44100 of the peak, about 514).
    if (quality == "smooth") EXPECT_LT(inside, 530);
  }
}

TEST(RenderCommand, RejectsBadOptions) {
  SineFile in;
  const std::string out = in.dir.file("out.wav");
  for (const std::vector<std::string>& extra : std::vector<std::vector<std::string>>{
           {"--note", "128"},
           {"--position", "1.5"},
           {"--travel", "-2"},
           {"--spectrum", "x"},
           {"--keytrack", "maybe"},
           {"--quality", "fine"},
           {"--seconds", "-1"},
           {"--seconds"},
       }) {
    std::vector<std::string> args = {"render", in.path, out};
    args.insert(args.end(), extra.begin(), extra.end());
    const ToolRun run = runTool(args);
    EXPECT_EQ(run.status, 2) << extra[0];
    EXPECT_NE(run.err.find("Usage: zt3-tool render"), std::string::npos) << extra[0];
  }
  const ToolRun missing = runTool({"render", in.dir.file("none.wtrs"), out});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("none.wtrs"), std::string::npos);
}

TEST(PlayCommand, PlaysOnTheDefaultOutputAndReturnsAfterTheFade) {
  SineFile in;
  const ToolRun run = runTool({"play", in.path, "--note", "60", "--seconds", "0.3"});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
}

}  // namespace
