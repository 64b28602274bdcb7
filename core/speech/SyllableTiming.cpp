#include "core/speech/SyllableTiming.h"

#include <cstdint>

#include "core/speech/PhonemeInventory.h"

namespace {

// Cluster codes: a few articulatory bits per consonant, enough to spot the
// clusters that stay together at the start of a syllable.
constexpr std::uint32_t bits(std::initializer_list<int> set) {
  std::uint32_t code = 0;
  for (int b : set) code |= 1u << b;
  return code;
}

std::uint32_t clusterCode(int index) {
  switch (index) {
    case 30:  // TH
      return bits({2});
    case kPhonemeL:
      return bits({1, 8, 9});
    case kPhonemeR:
      return bits({1, 3, 6});
    case 38:  // W
      return bits({3, 9});
    case 41:
    case 42:
    case 43:  // P
      return bits({0, 5, 7});
    case 44:
    case 45:
    case 46:  // T
      return bits({2, 5, 9});
    case 47:
    case 48:
    case 49:  // K
      return bits({0, 5, 9});
    case 50:
    case 51:
    case 52:  // B
    case 56:
    case 57:
    case 58:  // G
    case 61:  // F
      return bits({0});
    case 53:
    case 54:
    case 55:  // D
      return bits({2, 9});
    case 59:
    case 60:  // M, N
      return bits({9});
    case kPhonemeS:
      return bits({4});
    default:
      return 0;
  }
}

// S, then P, T or K, then R; and S, then P, then L: both begin a syllable
// together ("astra", "splash").
constexpr std::uint32_t kSStopR = 0x1008040;
constexpr std::uint32_t kSPL = 0x1020100;

bool takesFrames(const PhonemeEntry& e) { return e.index != kPhonemeQ && !isPause(e.index) && e.length != 0; }

// Shortens the entries that `shortened` picks by the factor r = num / den
// with a carried remainder (exact rational arithmetic, so that the frames
// always add up); the last one takes whatever excess is left.
template <typename Pick>
void squeeze(PhonemeEntry* entries, int count, int excess, long num, long den, int countdown, Pick shortened) {
  long acc = 0;  // in units of 1/den
  for (int i = 0; i < count && countdown > 0; ++i) {
    PhonemeEntry& e = entries[i];
    if (!shortened(e)) continue;
    if (--countdown == 0) {
      e.length = static_cast<std::int8_t>(e.length - excess);
      break;
    }
    const int old = e.length;
    acc += (old - 1) * num + den;
    int now = static_cast<int>(acc / den);
    if (now < 1) now = 1;
    acc -= static_cast<long>(now) * den;
    e.length = static_cast<std::int8_t>(now);
    excess -= old - now;
  }
}

}  // namespace

int syllableLength(const PhonemeEntry* list) {
  const int n = listLength(list);
  int i = 0;
  while (i < n && (isPause(list[i].index) || list[i].index == kPhonemeQ)) ++i;
  if (i == n) return 0;
  while (i < n && isConsonant(list[i].index)) ++i;
  if (i == n || !isVowel(list[i].index)) return 0;
  ++i;
  while (i < n && (list[i].index == kPhonemeWX || list[i].index == kPhonemeYX)) ++i;
  if (i < n && isVowel(list[i].index)) return i;

  const int runStart = i;
  while (i < n && isConsonant(list[i].index)) ++i;
  if (i == n) return n;
  if (!isVowel(list[i].index)) return i;
  if (i - runStart == 1) return runStart;

  // A stop counts by its release: closures and bursts are passed over.
  int counted[3] = {-1, -1, -1};  // positions of the last three counted consonants, last first
  int countedCount = 0;
  for (int k = runStart; k < i; ++k) {
    if (kPhonemes[list[k].index].flags & kPhonemeStop) continue;
    counted[2] = counted[1];
    counted[1] = counted[0];
    counted[0] = k;
    ++countedCount;
  }
  if (countedCount == 1) return counted[0];
  std::uint32_t combined = 0;
  for (int k = 2; k >= 0; --k)
    combined = (combined << 10) | (counted[k] >= 0 ? clusterCode(list[counted[k]].index) : 0);
  if ((combined & kSStopR) == kSStopR || (combined & kSPL) == kSPL) return counted[1];
  return counted[0];
}

void fitSyllable(PhonemeEntry* entries, int count, int target) {
  int total = 0, vowels = 0, consTotal = 0, consCount = 0;
  for (int i = 0; i < count; ++i) {
    PhonemeEntry& e = entries[i];
    if (!takesFrames(e)) {
      e.length = 0;
      continue;
    }
    total += e.length;
    if (isVowel(e.index)) {
      ++vowels;
    } else {
      consTotal += e.length;
      ++consCount;
    }
  }
  if (total == target) return;

  if (total < target) {
    if (vowels == 0) return;
    // Each vowel gets extra / vowels more frames, the fractions carried on.
    const int extra = target - total;
    long acc = 0;  // in units of 1/vowels
    for (int i = 0; i < count; ++i) {
      PhonemeEntry& e = entries[i];
      if (!takesFrames(e) || !isVowel(e.index)) continue;
      acc += static_cast<long>(e.length) * vowels + extra;
      e.length = static_cast<std::int8_t>(acc / vowels);
      acc -= static_cast<long>(e.length) * vowels;
    }
    return;
  }

  const int excess = total - target;
  // r = 1 - excess / (consTotal - consCount): consonants alone can give the
  // frames while r stays above one half.
  const long consSpare = consTotal - consCount;
  if (consSpare > 0 && 2 * (consSpare - excess) > consSpare) {
    squeeze(entries, count, excess, consSpare - excess, consSpare, consCount,
            [](const PhonemeEntry& e) { return takesFrames(e) && !isVowel(e.index); });
  } else {
    const int counted = vowels + consCount;
    const long spare = total - counted;
    squeeze(entries, count, excess, spare > 0 ? target - counted : 0, spare > 0 ? spare : 1, counted,
            [](const PhonemeEntry& e) { return takesFrames(e); });
  }
}
