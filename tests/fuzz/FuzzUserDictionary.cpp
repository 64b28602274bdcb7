// Hostile dictionary files: whatever loads is usable, and writing it back
// gives a file that reads the same.
#include <string>

#include "core/speech/TextToPhonemes.h"
#include "core/speech/UserDictionary.h"
#include "tests/fuzz/FuzzTarget.h"

// Loads the input as a dictionary, checks that each entry passes the word and pronunciation checks
// and can be found, then parses the dictionary's own text and compares the two. Last, the words
// are spoken through the same dictionary.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  writeFuzzInput(data, size);
  UserDictionary d;
  const auto report = d.load(fuzzInputPath());
  if (!report.error.empty()) __builtin_trap();
  for (const auto& entry : d.entries()) {
    if (!UserDictionary::checkWord(entry.word).empty()) __builtin_trap();
    if (!UserDictionary::checkPronunciation(entry.phonemes).empty()) __builtin_trap();
    if (!d.find(entry.word)) __builtin_trap();
  }
  const std::string text = d.text();
  UserDictionary again;
  const auto problems = again.parse(text);
  if (problems.size() != report.problems.size() || again.size() != d.size() || again.text() != text) __builtin_trap();
  // Line numbers count too, so text() has to keep faulty lines in their places.
  for (std::size_t i = 0; i < problems.size(); ++i)
    if (problems[i].line != report.problems[i].line || problems[i].message != report.problems[i].message)
      __builtin_trap();
  // The words it holds, spoken: the phoneme string stays within its room.
  std::string spoken;
  for (const auto& entry : d.entries()) spoken += entry.word + " ";
  char out[kPhonemeStringSize + 1];
  // A guard byte just past the size passed on: a changed 'X' means the phoneme string overran its
  // room.
  out[kPhonemeStringSize] = 'X';
  if (textToPhonemes(spoken.c_str(), out, kPhonemeStringSize, &d) >= kPhonemeStringSize) __builtin_trap();
  if (out[kPhonemeStringSize] != 'X') __builtin_trap();
  return 0;
}

std::vector<std::vector<std::uint8_t>> fuzzSeeds() {
  // Mixes a byte order mark, both line endings, tabs and spaces, a word repeated in another case,
  // and a last line left unterminated.
  const std::string text =
      "\xEF\xBB\xBF# my words\r\n\r\nworld\tWOH1RLD\r\nrock'n'roll RAA1KAXNROW2L\nr2d2\tAA1R\nhello QX\n"
      "World\tWER1LD\n'cause   KAH1Z ,\nstress\t1STREHS\nlast\tLAE1ST";
  return {std::vector<std::uint8_t>(text.begin(), text.end())};
}
