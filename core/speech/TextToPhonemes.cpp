#include "core/speech/TextToPhonemes.h"

#include <string_view>

#include "core/speech/ContextMatch.h"
#include "core/speech/LetterClasses.h"
#include "core/speech/SpeechRules.h"

namespace {

constexpr std::uint8_t kKept = kClassLetter | kClassPunctuation | kClassDigit;

char toUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool fits(const SpeechRule& rule, std::string_view word, int pos) {
  if (word.substr(static_cast<std::size_t>(pos)).substr(0, rule.match.size()) != rule.match) return false;
  return matchLeftContext(word, pos, rule.left) &&
         matchRightContext(word, pos + static_cast<int>(rule.match.size()), rule.right);
}

}  // namespace

int applyRules(const char* word, char* out, int cap) {
  const std::string_view w(word);
  int written = 0;
  int pos = 0;
  while (pos < static_cast<int>(w.size())) {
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

int textToPhonemes(const char* text, char* out, int outSize) {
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
    remaining -= applyRules(word, out + length, remaining);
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
