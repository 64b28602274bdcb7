// zt3-tool phonemes: one text, and the batch protocol of one line per word.
#include <gtest/gtest.h>

#include "tests/tools/RunTool.h"

namespace {

TEST(ToolPhonemes, PrintsThePhonemeStringOfText) {
  auto run = runTool({"phonemes", "Hello world"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, " /HEHLOW1   WER1LD \n");
}

TEST(ToolPhonemes, BatchPrintsOneLinePerWord) {
  // An empty line and a word of dropped characters give empty lines; CRLF input is fine.
  auto run = runTool({"phonemes", "--batch"}, "hello\n\n()\r\nworld\r\nA.\n24%");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "/HEHLOW1\n\n\nWER1LD\nEY1\nTUW2 FOH2R PERSEH2NT\n");
}

TEST(ToolPhonemes, ListShowsTheTimedListAndItsSyllables) {
  auto run = runTool({"phonemes", "--list", "Hello world"});
  ASSERT_EQ(run.status, 0) << run.err;
  std::istringstream lines(run.out);
  std::string phonemes, list;
  std::getline(lines, phonemes);
  std::getline(lines, list);
  EXPECT_EQ(phonemes, runTool({"phonemes", "Hello world"}).out.substr(0, phonemes.size()));
  EXPECT_EQ(list.rfind("list: _ /H EH ", 0), 0u) << list;
  EXPECT_EQ(list.substr(list.size() - 4), " _ Q");
  // Three syllables whose frames add up to 32 each.
  int syllables = 0;
  for (std::string line; std::getline(lines, line);) {
    const std::string prefix = "syllable " + std::to_string(++syllables) + ":";
    ASSERT_EQ(line.rfind(prefix, 0), 0u) << line;
    int frames = 0;
    for (std::size_t colon = line.find(':', prefix.size()); colon != std::string::npos;
         colon = line.find(':', colon + 1))
      frames += std::stoi(line.substr(colon + 1));
    EXPECT_EQ(frames, 32) << line;
  }
  EXPECT_EQ(syllables, 3);
}

TEST(ToolPhonemes, NeedsTextOrBatch) {
  EXPECT_EQ(runTool({"phonemes"}).status, 2);
  EXPECT_EQ(runTool({"phonemes", "a", "b"}).status, 2);
  EXPECT_EQ(runTool({"phonemes", "--list"}).status, 2);
}

}  // namespace
