#include "core/speech/TextToPhonemes.h"

#include <string_view>

#include "core/speech/ContextMatch.h"
#include "core/speech/LetterClasses.h"
#include "core/speech/SpeechRules.h"
#include "core/speech/UserDictionary.h"

namespace {

constexpr std::uint8_t kKept = kClassLetter | kClassPunctuation | kClassDigit;

char toUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool fits(const SpeechRule& rule, std::string_view word, int pos) {
  if (word.substr(static_cast<std::size_t>(pos)).substr(0, rule.match.size()) != rule.match) return false;
  return matchLeftContext(word, pos, rule.left) &&
         matchRightContext(word, pos + static_cast<int>(rule.match.size()), rule.right);
}

bool isWordChar(char c) { return (c >= 'A' && c <= 'Z') || c == '\''; }

// A dictionary word found in the rules' word: its characters [start, end)
// and what to sing for them.
struct KnownWord {
  int start = -1, end = -1;
  const std::string* phonemes = nullptr;
};

// The dictionary's entry for the run of letters and apostrophes that starts
// at pos: the whole run, or else the run without the apostrophes that quote it.
KnownWord knownWordAt(const UserDictionary& dictionary, std::string_view w, int pos) {
  const auto at = [&](int i) { return w[static_cast<std::size_t>(i)]; };
  const auto part = [&](int from, int to) {
    return w.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
  };
  int end = pos;
  while (end < static_cast<int>(w.size()) && isWordChar(at(end))) ++end;
  if (const std::string* phonemes = dictionary.findUpper(part(pos, end))) return {pos, end, phonemes};
  int start = pos;
  while (start < end && at(start) == '\'') ++start;
  int stop = end;
  while (stop > start && at(stop - 1) == '\'') --stop;
  if (start == stop || (start == pos && stop == end)) return {};
  if (const std::string* phonemes = dictionary.findUpper(part(start, stop))) return {start, stop, phonemes};
  return {};
}

}  // namespace

int applyRules(const char* word, char* out, int cap, const UserDictionary* dictionary) {
  const std::string_view w(word);
  int written = 0;
  int pos = 0;
  KnownWord known;
  while (pos < static_cast<int>(w.size())) {
    if (dictionary && !dictionary->empty()) {
      const char c = w[static_cast<std::size_t>(pos)];
      if (isWordChar(c) && (pos == 0 || !isWordChar(w[static_cast<std::size_t>(pos) - 1])))
        known = knownWordAt(*dictionary, w, pos);
      // The rules may have consumed the start of a quoted word; then the rules say it all.
      if (known.phonemes && pos == known.start) {
        for (char p : *known.phonemes)
          if (written < cap - 1) out[written++] = p;
        pos = known.end;
        known = {};
        continue;
      }
    }
    const int group = speechRuleGroup(w[static_cast<std::size_t>(pos)]);
    const SpeechRule* found = nullptr;
    for (int r = kSpeechRules.groupStart[static_cast<std::size_t>(group)];
         r < kSpeechRules.groupStart[static_cast<std::size_t>(group) + 1]; ++r) {
      const SpeechRule& rule = kSpeechRules.rules[static_cast<std::size_t>(r)];
      if (fits(rule, w, pos)) {
        found = &rule;
        break;
      }
    }
    if (!found) {
      ++pos;
      continue;
    }
    pos += static_cast<int>(found->match.size());
    // Once the capacity is used up the rest of the word is still walked, its output dropped.
    for (char c : found->output)
      if (written < cap - 1) out[written++] = c;
  }
  if (cap > 0) out[written] = '\0';
  return written;
}

int textToPhonemes(const char* text, char* out, int outSize, const UserDictionary* dictionary) {
  if (outSize <= 0) return 0;
  int remaining = outSize - 1;
  int length = 0;
  const char* p = text;
  auto stop = [&] {
    out[length] = '\0';
    return length;
  };
  while (*p) {
    char word[kMaxWordLength + 3];
    int n = 0;
    word[n++] = ' ';
    bool lineEnd = false;
    if (*p == ' ') {
      while (*p == ' ') ++p;  // a run of spaces is one empty word
    } else {
      while (*p && *p != ' ') {
        if (*p == '\n') {
          lineEnd = true;
          ++p;
          break;
        }
        const char c = toUpper(*p);
        if (letterClass(c) & kKept) {
          if (n == kMaxWordLength + 1) break;  // full: the rest starts the next word
          word[n++] = c;
        }
        ++p;
      }
      if (!lineEnd && *p == ' ') {
        while (*p == ' ') ++p;  // the spaces after a word only separate it
      }
    }
    word[n++] = ' ';
    word[n] = '\0';
    remaining -= applyRules(word, out + length, remaining, dictionary);
    length = outSize - 1 - remaining;
    if (remaining <= 0) return stop();
    out[length++] = ' ';
    --remaining;
    if (lineEnd) {
      if (remaining == 0) return stop();
      out[length++] = '\n';
      --remaining;
    }
  }
  if (length > 0) --length;  // the last separator becomes the terminator
  return stop();
}
