#pragma once
#include <cstdint>

// The speech engine's fixed inventory of phonemes. Indices 0..21 are vowels
// and vowel-like sounds, 22..62 consonants, 63..67 pauses and the space.
// Stops appear as three entries (closure, burst, release), CH and J as two;
// only the first of the entries with one name is matched in phoneme strings,
// the others are made by splitting.
//
// Timing columns: lengths in frames (stressed, unstressed), rank (the more
// dominant phoneme of a boundary shapes its transition), flags.
// Acoustic columns: formant targets F1..F3 and their loci L1..L3 (the value
// at a boundary that this phoneme dominates), the share of the other
// phoneme's formants added to a locus (mF for F1/F2, mF3 for F3: 0 none,
// 1 half, 2 all), transition lengths in frames on the other side (tO) and
// inside this phoneme (tS); the same for the amplitudes A1..A3 and the noise
// amplitude AN (loci LA1..LAN, share mA, lengths tOA, tSA); the noise type.
struct Phoneme {
  char name[3];  // two characters; a one-letter name has a space second
  std::int8_t stressedLength;
  std::int8_t unstressedLength;
  std::uint8_t rank;
  std::uint8_t flags;
  std::int16_t f1, l1, f2, l2, f3, l3;
  std::uint8_t mF, mF3, tO, tS;
  std::int16_t a1, la1, a2, la2, a3, la3, an, lan;
  std::uint8_t mA, tOA, tSA, noise;
};

inline constexpr int kPhonemeCount = 68;
extern const Phoneme kPhonemes[kPhonemeCount];

inline constexpr std::uint8_t kPhonemeStop = 0x80;  // closure or burst part of a stop
inline constexpr std::uint8_t kPhonemeVoiced = 0x40;
inline constexpr std::uint8_t kPhonemeNoise = 0x20;

// Indices the timing rules name.
enum PhonemeIndex : int {
  kPhonemeEY = 0,
  kPhonemeAY = 1,
  kPhonemeOY = 2,
  kPhonemeAW = 3,
  kPhonemeOW = 4,
  kPhonemeWX = 7,
  kPhonemeYX = 8,
  kLastVowel = 21,
  kFirstConsonant = 22,
  kPhonemeLX = 26,
  kPhonemeRX = 27,
  kPhonemeZ = 33,
  kPhonemeJClosure = 34,
  kPhonemeL = 36,
  kPhonemeR = 37,
  kPhonemeQ = 40,
  kPhonemePClosure = 41,
  kPhonemeTClosure = 44,
  kPhonemeKClosure = 47,
  kPhonemeKRelease = 49,
  kPhonemeBClosure = 50,
  kPhonemeDClosure = 53,
  kPhonemeGClosure = 56,
  kPhonemeS = 62,
  kLastConsonant = 62,
  kPhonemeSpace = 67,
};

inline bool isVowel(int index) { return index >= 0 && index <= kLastVowel; }
inline bool isConsonant(int index) { return index >= kFirstConsonant && index <= kLastConsonant; }
// Pauses and the space.
inline bool isPause(int index) { return index > kLastConsonant; }
