/*
 * Tests the characters on one side of a position in a word against a rule's context string. Both
 * matchers walk outwards symbol by symbol, moving i past what each symbol takes, and fail at the
 * first that does not fit; no shorter match is tried afterwards. The classes hold upper-case
 * letters only, so the word must already be in upper case.
 */
#include "core/speech/ContextMatch.h"

#include "core/speech/LetterClasses.h"

namespace {

// Positions outside the word read as the terminator, which is not a letter.
char at(std::string_view word, int i) {
  // The terminator has no class bits, so the consonant loops stop at either end of the word.
  return i >= 0 && i < static_cast<int>(word.size()) ? word[static_cast<std::size_t>(i)] : '\0';
}

bool has(char c, std::uint8_t bits) { return (letterClass(c) & bits) != 0; }

bool isFrontVowel(char c) { return c == 'E' || c == 'I' || c == 'Y'; }

bool pairsWithH(char symbol, char c) {
  return symbol == '&' ? (c == 'C' || c == 'S') : (c == 'T' || c == 'C' || c == 'S');
}

// One symbol that takes exactly one character of the given class.
bool singleClass(char symbol, char c) {
  switch (symbol) {
    case '_':
      return !has(c, kClassLetter);
    case '#':
      return has(c, kClassVowel);
    case '^':
      return has(c, kClassConsonant);
    case '.':
      return has(c, kClassVoiced);
    case '&':
      return has(c, kClassSibilant);
    case '*':
      return has(c, kClassAlveolar);
    case '+':
      return isFrontVowel(c);
    default:
      return c == symbol;  // a literal letter
  }
}

// The endings of %, read rightwards from i; returns the characters taken or 0.
int suffixLength(std::string_view word, int i) {
  if (at(word, i) == 'I') return at(word, i + 1) == 'N' && at(word, i + 2) == 'G' ? 3 : 0;
  if (at(word, i) != 'E') return 0;
  const char next = at(word, i + 1);
  if (next == 'L' && at(word, i + 2) == 'Y') return 3;
  if (next == 'F' && at(word, i + 2) == 'U' && at(word, i + 3) == 'L') return 4;
  if (next == 'R' || next == 'S' || next == 'D') return 2;
  // ER, ES and ED may have more letters after them (ERA gives 2), but a lone E may not.
  return has(next, kClassLetter) ? 0 : 1;
}

}  // namespace

bool matchLeftContext(std::string_view word, int end, std::string_view context) {
  int i = end - 1;  // the character to test next
  for (int k = static_cast<int>(context.size()) - 1; k >= 0; --k) {
    const char symbol = context[static_cast<std::size_t>(k)];
    const char c = at(word, i);
    // Takes the whole run of consonants and gives none back: "T:" fails on "ST", because the colon
    // takes both letters and T then meets the terminator.
    if (symbol == ':') {
      while (has(at(word, i), kClassConsonant)) --i;
      continue;
    }
    // H is in neither class, so the pair needs its own test. In CATCHING with end 5, & finds H at
    // 4 and C at 3, and i moves on to 2.
    if ((symbol == '&' || symbol == '*') && c == 'H' && pairsWithH(symbol, at(word, i - 1))) {
      i -= 2;
      continue;
    }
    if (!singleClass(symbol, c)) return false;
    --i;
  }
  return true;
}

bool matchRightContext(std::string_view word, int start, std::string_view context) {
  int i = start;
  for (char symbol : context) {
    const char c = at(word, i);
    if (symbol == ':') {
      while (has(at(word, i), kClassConsonant)) ++i;
      continue;
    }
    if (symbol == '%') {
      const int n = suffixLength(word, i);
      if (n == 0) return false;
      i += n;
      continue;
    }
    // Tried before the single letter, or & would take only the S of SH and leave the H to the next
    // symbol.
    if ((symbol == '&' || symbol == '*') && pairsWithH(symbol, c) && at(word, i + 1) == 'H') {
      i += 2;
      continue;
    }
    if (!singleClass(symbol, c)) return false;
    ++i;
  }
  return true;
}
