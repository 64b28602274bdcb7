/*
 * Turns a phoneme string into a timed list, held in a fixed array and closed by an entry with a
 * negative index. parsePhonemes fills the array, and the later passes walk it up to that mark and
 * edit it in place. Their order matters: the allophone and stress passes look at direct
 * neighbours, so they must run before splitStops puts further stop parts between them.
 * assignLengths comes last because it needs the final indices and stresses, inserted entries
 * included.
 */
#include "core/speech/PhonemeList.h"

#include "core/speech/PhonemeInventory.h"

namespace {

constexpr PhonemeEntry kEndMark{};

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The end mark has index -1, which must not reach the inventory table.
std::uint8_t flagsOf(int index) { return index >= 0 ? kPhonemes[index].flags : 0; }

// Inserts before position `at`; the entry pushed beyond the capacity is
// dropped, and the end mark always stays.
void insertEntry(PhonemeList& list, int at, PhonemeEntry entry) {
  // The last slot, 498, is reserved for the end mark.
  if (at > kMaxListEntries - 2) return;
  const int end = listLength(list.data());
  const int newEnd = end + 1 < kMaxListEntries ? end + 1 : kMaxListEntries - 1;
  // Copies from the top down so that no entry is overwritten before it has been moved.
  for (int i = newEnd - 1; i > at; --i) list[static_cast<std::size_t>(i)] = list[static_cast<std::size_t>(i - 1)];
  list[static_cast<std::size_t>(at)] = entry;
  list[static_cast<std::size_t>(newEnd)] = kEndMark;
}

PhonemeEntry& at(PhonemeList& list, int i) { return list[static_cast<std::size_t>(i)]; }

}  // namespace

int readPhonemeName(const char* p, int& used) {
  const char c = upper(p[0]);
  // At the end of the string p[1] is not read, as it may lie outside it.
  const char next = c ? upper(p[1]) : '\0';
  for (int i = 0; i < kPhonemeCount; ++i) {
    const char* name = kPhonemes[i].name;
    if (name[0] != c) continue;
    if (name[1] == ' ') {
      used = 1;
      return i;
    }
    if (name[1] == next) {
      used = 2;
      return i;
    }
  }
  used = 1;
  return -1;
}

int listLength(const PhonemeEntry* list) {
  int n = 0;
  while (n < kMaxListEntries && list[n].index >= 0) ++n;
  return n;
}

void parsePhonemes(const char* phonemes, PhonemeList& list) {
  int count = 0;
  // Room is kept for the closing Q and the end mark.
  for (const char* p = phonemes; *p && count < kMaxListEntries - 2;) {
    const char c = *p;
    if (c >= '1' && c <= '9') {
      if (count == 0 || at(list, count - 1).stress != 0) break;
      at(list, count - 1).stress = static_cast<std::uint8_t>(c - '0');
      ++p;
      continue;
    }
    int used = 1;
    const int index = readPhonemeName(p, used);
    p += used;
    if (index >= 0) at(list, count++) = PhonemeEntry{static_cast<std::int16_t>(index), 0, 0};
  }
  // The loop leaves count at 497 or less, so Q and the end mark fit in slots 497 and 498 at worst.
  at(list, count++) = PhonemeEntry{kPhonemeQ, 0, 0};
  at(list, count) = kEndMark;
}

void rewriteAllophones(PhonemeList& list) {
  for (int i = 0; at(list, i).index >= 0; ++i) {
    PhonemeEntry& e = at(list, i);
    if (e.index == kPhonemeSpace) continue;
    const int index = e.index;
    if (index == kPhonemeEY || index == kPhonemeAY || index == kPhonemeOY) {
      // The glide counts as a vowel and is visited next, so an R after AY sees YX before it and
      // becomes RX.
      insertEntry(list, i + 1, PhonemeEntry{kPhonemeYX, e.stress, 0});
    } else if (index == kPhonemeAW || index == kPhonemeOW) {
      insertEntry(list, i + 1, PhonemeEntry{kPhonemeWX, e.stress, 0});
    } else if ((index == kPhonemeR || index == kPhonemeL) && i > 0 && isVowel(at(list, i - 1).index) &&
               at(list, i + 1).index >= 0) {
      // The next entry only has to exist, so an R between two vowels changes as well.
      e.index = index == kPhonemeR ? kPhonemeRX : kPhonemeLX;
    } else if (index == kPhonemeS && i > 0 && at(list, i - 1).index == kPhonemeGClosure) {
      // Relies on G still being a single closure entry; once split, its burst and release would
      // stand between it and S.
      e.index = kPhonemeZ;
    } else if (index == kPhonemeS && at(list, i + 1).index >= 0) {
      // After S a stop before a vowel is not aspirated: it sounds voiced.
      const int afterNext = at(list, i + 2).index;
      // The entry after S is known not to be the end mark, so reading two ahead stays inside the
      // array. With S, T closure (44) and a vowel, 44 becomes 53, and splitStops later continues
      // from 53 with the parts of D.
      if (afterNext < 0 || isVowel(afterNext)) {
        std::int16_t& next = at(list, i + 1).index;
        if (next == kPhonemePClosure)
          next = kPhonemeBClosure;
        else if (next == kPhonemeTClosure)
          next = kPhonemeDClosure;
        else if (next == kPhonemeKClosure)
          next = kPhonemeGClosure;
      }
    }
  }
}

void spreadStress(PhonemeList& list) {
  for (int i = 0; at(list, i).index >= 0; ++i) {
    PhonemeEntry& e = at(list, i);
    const PhonemeEntry& next = at(list, i + 1);
    // S itself is outside the range and keeps its own stress. In a cluster only the consonant
    // touching the vowel changes, and splitStops then copies its stress to the other parts of a
    // stop.
    if (e.index >= kFirstConsonant && e.index < kPhonemeS && isVowel(next.index) && next.stress != 0)
      e.stress = next.stress;
  }
}

void splitStops(PhonemeList& list) {
  for (int i = 0; at(list, i).index >= 0; ++i) {
    // The walk goes on to the entry just inserted, so a closure at 44 adds 45, and 45, being a
    // burst, adds 46.
    const PhonemeEntry e = at(list, i);
    if (flagsOf(e.index) & kPhonemeStop)
      insertEntry(list, i + 1, PhonemeEntry{static_cast<std::int16_t>(e.index + 1), e.stress, 0});
  }
}

void assignLengths(PhonemeList& list) {
  const int n = listLength(list.data());
  // The closing Q only marks the end; it keeps its length 0.
  const int timed = n > 0 && at(list, n - 1).index == kPhonemeQ ? n - 1 : n;
  for (int i = 0; i < timed; ++i) {
    PhonemeEntry& e = at(list, i);
    const Phoneme& p = kPhonemes[e.index];
    // Any nonzero digit selects the stressed length; 1 and 9 give the same.
    e.length = e.stress != 0 ? p.stressedLength : p.unstressedLength;
  }
  // This and the check below run after the loop above, which would otherwise overwrite their
  // zeros. The entries stay in the list with no frames.
  for (int i = 0; i + 1 < n; ++i)
    if (at(list, i).index == kPhonemeKRelease && at(list, i + 1).index == kPhonemeS) at(list, i).length = 0;
  // The J closure is exempt and keeps its inventory length.
  if (n > 0 && (flagsOf(at(list, 0).index) & kPhonemeStop) && at(list, 0).index != kPhonemeJClosure)
    at(list, 0).length = 0;
}
