// zt3-tool phonemes: one text, and the batch protocol of one line per word.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/tools/RunTool.h"

namespace {

// Checks the phoneme text the tool prints for a single argument, for a batch read from stdin and
// for the timed list, with and without a dictionary. The fixture gives each test a configuration
// folder of its own, so a dictionary on the developer's machine cannot change the results. A test
// that wants one must call writeUserDictionary before it runs the tool.
class ToolPhonemes : public ::testing::Test {
 protected:
  ScopedConfigHome config_;
  // Writes the user dictionary in the per-user data directory.
  void writeUserDictionary(const std::string& text) const {
    // An ofstream does not create folders, so this comes first. The stream below is a temporary
    // that closes at the end of its statement, so the text is on disk before the tool starts.
    std::filesystem::create_directories(config_.dataDirectory());
    std::ofstream(config_.dataDirectory() + "/ZT3 User Dictionary.txt") << text;
  }
};

TEST_F(ToolPhonemes, PrintsThePhonemeStringOfText) {
  auto run = runTool({"phonemes", "Hello world"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, " /HEHLOW1   WER1LD \n");
}

TEST_F(ToolPhonemes, BatchPrintsOneLinePerWord) {
  // An empty line and a word of dropped characters give empty lines; CRLF input is fine.
  auto run = runTool({"phonemes", "--batch"}, "hello\n\n()\r\nworld\r\nA.\n24%");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "/HEHLOW1\n\n\nWER1LD\nEY1\nTUW2 FOH2R PERSEH2NT\n");
}

TEST_F(ToolPhonemes, ListShowsTheTimedListAndItsSyllables) {
  auto run = runTool({"phonemes", "--list", "Hello world"});
  ASSERT_EQ(run.status, 0) << run.err;
  std::istringstream lines(run.out);
  std::string phonemes, list;
  std::getline(lines, phonemes);
  std::getline(lines, list);
  // getline removed the newline, so the other run's output is cut to the same length.
  EXPECT_EQ(phonemes, runTool({"phonemes", "Hello world"}).out.substr(0, phonemes.size()));
  EXPECT_EQ(list.rfind("list: _ /H EH ", 0), 0u) << list;
  EXPECT_EQ(list.substr(list.size() - 4), " _ Q");
  // Three syllables whose frames add up to 32 each.
  int syllables = 0;
  for (std::string line; std::getline(lines, line);) {
    // Syllables are numbered from 1, without gaps.
    const std::string prefix = "syllable " + std::to_string(++syllables) + ":";
    ASSERT_EQ(line.rfind(prefix, 0), 0u) << line;
    int frames = 0;
    // The search starts behind the label's own colon and adds up the number after each later one:
    // "a:12 b:20" would give 32.
    for (std::size_t colon = line.find(':', prefix.size()); colon != std::string::npos;
         colon = line.find(':', colon + 1))
      frames += std::stoi(line.substr(colon + 1));
    EXPECT_EQ(frames, 32) << line;
  }
  // Without this check, output with no syllable lines at all would pass the loop.
  EXPECT_EQ(syllables, 3);
}

TEST_F(ToolPhonemes, NeedsTextOrBatch) {
  EXPECT_EQ(runTool({"phonemes"}).status, 2);
  EXPECT_EQ(runTool({"phonemes", "a", "b"}).status, 2);
  EXPECT_EQ(runTool({"phonemes", "--list"}).status, 2);
}

TEST_F(ToolPhonemes, TheUserDictionaryAppliesUnlessIgnored) {
  // The first line is a comment, the second a valid entry. QX in the third is no phoneme, so hello
  // keeps the pronunciation of the rules.
  writeUserDictionary("# mine\nworld\tWOH1RLD\nhello QX\n");
  const std::string rules = " /HEHLOW1   WER1LD \n";

  auto run = runTool({"phonemes", "Hello world"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, " /HEHLOW1   WOH1RLD \n");
  // The bad line is named and skipped; the rest loaded.
  EXPECT_NE(run.err.find("ZT3 User Dictionary.txt:3: unknown phoneme symbol 'QX'"), std::string::npos) << run.err;
  EXPECT_EQ(runTool({"phonemes", "--batch"}, "world\nhello\n").out, "WOH1RLD\n/HEHLOW1\n");
  const std::string list = runTool({"phonemes", "--list", "Hello world"}).out;
  EXPECT_EQ(list.rfind(" /HEHLOW1   WOH1RLD \nlist: _ /H EH ", 0), 0u) << list;
  EXPECT_NE(list.find(" W1 OH1 "), std::string::npos) << list;  // the timed list follows the dictionary too

  // The option has to work both before and after the text.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"phonemes", "--no-user-dictionary", "Hello world"},
        std::vector<std::string>{"phonemes", "Hello world", "--no-user-dictionary"}}) {
    run = runTool(args);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, rules);
    EXPECT_EQ(run.err, "");  // not even read
  }
  EXPECT_EQ(runTool({"phonemes", "--no-user-dictionary", "--batch"}, "world\n").out, "WER1LD\n");

  // Another file instead of the user's.
  TempDir dir;
  std::ofstream(dir.file("other.txt")) << "hello\t/HEH1LOW\n";
  // world is back to WER1LD, so the named file replaces the user dictionary and is not added to
  // it.
  run = runTool({"phonemes", "--dictionary", dir.file("other.txt"), "Hello world"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, " /HEH1LOW   WER1LD \n");
  // A dictionary named on the command line must be readable: a missing file or a folder is an
  // error with status 1. An option without its value, or both dictionary options together, is a
  // usage error.
  EXPECT_EQ(runTool({"phonemes", "--dictionary", dir.file("missing.txt"), "Hello"}).status, 1);
  EXPECT_EQ(runTool({"phonemes", "--dictionary", dir.path(), "Hello"}).status, 1);
  EXPECT_EQ(runTool({"phonemes", "Hello", "--dictionary"}).status, 2);
  EXPECT_EQ(runTool({"phonemes", "--no-user-dictionary", "--dictionary", dir.file("other.txt"), "Hello"}).status, 2);
}

}  // namespace
