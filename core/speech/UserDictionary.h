#pragma once
#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/speech/TextToPhonemes.h"

// The user's own pronunciations: words the letter rules get wrong, each with
// the phoneme string the engine should sing instead. Text to phonemes looks a
// word up here before it applies the rules.
//
// The dictionary is a plain text file the user may also edit by hand:
//
//     # comments and blank lines are kept as they are
//     tomato<TAB>TAHMAA1TOW
//
// one word per line, then a tab or spaces, then the phonemes in the engine's
// notation (spaces inside them are the space phoneme). Words are letters A..Z
// and apostrophes, matched without regard to case. A line that cannot be
// used is reported with its number and kept, untouched, when the dictionary
// is written back, so that nothing the user typed is ever lost; the lines
// around it load as usual.
//
// A value type: the editor hands its render thread a copy (or a shared
// constant one) and never changes a dictionary that another thread reads.
class UserDictionary {
 public:
  // The longest word text to phonemes can meet whole (longer runs of letters are cut).
  static constexpr std::size_t kMaxWordLength = ::kMaxWordLength;
  static constexpr std::size_t kMaxPronunciationLength = 255;
  // Bigger files are refused rather than read: no sane dictionary comes near it.
  static constexpr std::size_t kMaxFileSize = 8u << 20;

  struct LineProblem {
    int line = 0;  // 1-based
    std::string message;
  };
  struct LoadReport {
    // Empty when the file was read (a missing file reads as an empty dictionary).
    std::string error;
    std::vector<LineProblem> problems;
  };

  // Why the word cannot be a dictionary word; empty when it can.
  static std::string checkWord(std::string_view word);
  // Why the phoneme string cannot be a pronunciation (unknown symbols named,
  // misplaced stress digits); empty when it can. Case does not matter.
  static std::string checkPronunciation(std::string_view phonemes);

  // Sets the word's pronunciation (upper-cased, outer blanks trimmed).
  // Returns why it was refused, empty when it was stored; a refusal changes nothing.
  [[nodiscard]] std::string setPronunciation(std::string_view word, std::string_view phonemes);
  // False when the word was not in the dictionary.
  bool remove(std::string_view word);
  void clear();

  // The pronunciation of a word in any case; null when it has none.
  const std::string* find(std::string_view word) const;
  // The same for a word already in upper case: no copy, for text to phonemes.
  const std::string* findUpper(std::string_view upperWord) const;
  bool empty() const { return entries_.empty(); }
  std::size_t size() const { return entries_.size(); }

  struct Entry {
    std::string word;  // as the user spelled it
    std::string phonemes;
  };
  // The entries in file order.
  std::vector<Entry> entries() const;

  // Replaces the contents with the file's. A missing file gives an empty
  // dictionary and no error; an unreadable one gives an empty dictionary and
  // the error, and save() then refuses to write over that file.
  LoadReport load(const std::string& path);
  // Replaces the contents with the text of a dictionary file.
  std::vector<LineProblem> parse(std::string_view text);
  // The file's text: kept lines as they were, entries as "word<TAB>PHONEMES".
  std::string text() const;
  // Writes the file whole or not at all. Returns why it failed, empty on success.
  [[nodiscard]] std::string save(const std::string& path) const;

 private:
  // One line of the file: an entry (word non-empty) or text kept as it was.
  struct Line {
    std::string word, phonemes, kept;
  };
  static std::string key(std::string_view word);

  std::vector<Line> lines_;
  std::map<std::string, std::size_t, std::less<>> entries_;  // upper-case word → index in lines_
  std::string unreadablePath_;
};
