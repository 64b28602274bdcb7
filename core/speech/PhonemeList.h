#pragma once
#include <array>
#include <cstdint>

// One phoneme of the engine's list: an inventory index (negative ends the
// list), the stress digit that followed it (0 unstressed) and its length in
// frames.
struct PhonemeEntry {
  std::int16_t index = -1;
  std::uint8_t stress = 0;
  std::int8_t length = 0;
};

// The list holds at most this many entries, the closing Q and the end mark
// included.
inline constexpr int kMaxListEntries = 499;
using PhonemeList = std::array<PhonemeEntry, kMaxListEntries>;

// The inventory entry whose name starts the phoneme string at p, read as
// parsePhonemes reads it: case-insensitively, the first entry in inventory
// order whose name is the character alone or the character and the next.
// `used` is the number of characters the name takes (1 when none fits, so
// that a reader steps over the character). -1 when no name starts there.
int readPhonemeName(const char* p, int& used);

// The steps that turn a phoneme string into the timed list, in the order the
// engine runs them.

// Reads the phoneme string into the list: names matched in inventory order,
// stress digits attached to the entry before them, anything else skipped. A
// stress digit with no entry before it, or a second one for an entry, ends
// parsing. A Q of length 0 and the end mark close the list.
void parsePhonemes(const char* phonemes, PhonemeList& list);
// Diphthong glides, R and L after a vowel, S after G, unaspirated stops after S.
void rewriteAllophones(PhonemeList& list);
// A consonant right before a stressed vowel takes its stress.
void spreadStress(PhonemeList& list);
// Every closure or burst is followed by the next part of its stop.
void splitStops(PhonemeList& list);
// Inventory lengths by stress; a K release before S is silent, and a stop
// that starts the list loses its closure silence.
void assignLengths(PhonemeList& list);

// Entries before the end mark.
int listLength(const PhonemeEntry* list);
