#pragma once
#include <array>
#include <cstdint>

// Character classes of the text-to-phoneme filter and of the rule contexts:
// one byte of bits per character code 0..127. Codes above 127 have no class.
inline constexpr std::uint8_t kClassLetter = 0x01;       // A..Z
inline constexpr std::uint8_t kClassVowel = 0x02;        // A E I O U Y
inline constexpr std::uint8_t kClassConsonant = 0x04;    // the other letters
inline constexpr std::uint8_t kClassSibilant = 0x08;     // C G J S X Z
inline constexpr std::uint8_t kClassVoiced = 0x10;       // B D G J M N R V W Z
inline constexpr std::uint8_t kClassAlveolar = 0x20;     // D J L N R S T Z
inline constexpr std::uint8_t kClassPunctuation = 0x40;  // space and the punctuation the rules speak
inline constexpr std::uint8_t kClassDigit = 0x80;        // 0..9

namespace letter_classes_detail {

constexpr bool contains(const char* set, char c) {
  for (; *set; ++set)
    if (*set == c) return true;
  return false;
}

// Built from the member lists so that the table reads as the lists above.
constexpr std::array<std::uint8_t, 128> build() {
  std::array<std::uint8_t, 128> t{};
  for (int c = 'A'; c <= 'Z'; ++c) {
    const char ch = static_cast<char>(c);
    std::uint8_t bits = kClassLetter;
    bits |= contains("AEIOUY", ch) ? kClassVowel : kClassConsonant;
    if (contains("CGJSXZ", ch)) bits |= kClassSibilant;
    if (contains("BDGJMNRVWZ", ch)) bits |= kClassVoiced;
    if (contains("DJLNRSTZ", ch)) bits |= kClassAlveolar;
    t[static_cast<std::size_t>(c)] = bits;
  }
  // The kept punctuation: the marks the rules speak or pause on (not the parentheses).
  for (const char* p = " \"!#$%&'*+,-./:;<=>?@"; *p; ++p) t[static_cast<std::size_t>(*p)] = kClassPunctuation;
  for (int c = '0'; c <= '9'; ++c) t[static_cast<std::size_t>(c)] = kClassDigit;
  return t;
}

}  // namespace letter_classes_detail

inline constexpr std::array<std::uint8_t, 128> kLetterClasses = letter_classes_detail::build();

// The class of any character; lower-case letters have none (callers upper-case first).
constexpr std::uint8_t letterClass(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u < 128 ? kLetterClasses[u] : 0;
}
