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

TEST(ToolPhonemes, NeedsTextOrBatch) {
  EXPECT_EQ(runTool({"phonemes"}).status, 2);
  EXPECT_EQ(runTool({"phonemes", "a", "b"}).status, 2);
}

}  // namespace
