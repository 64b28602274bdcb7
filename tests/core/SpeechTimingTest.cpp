// The phoneme list, its syllables and their fitted timing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/speech/PhonemeInventory.h"
#include "core/speech/SpeechEngine.h"
#include "core/speech/SyllableTiming.h"

namespace {

struct Timed {
  int index;
  int stress;
  int length;
  bool operator==(const Timed&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Timed& t) {
  return os << kPhonemes[t.index].name << "(" << t.index << ") stress " << t.stress << " length " << t.length;
}

std::vector<Timed> syllableOf(const SpeechEngine& engine, int s) {
  std::vector<Timed> out;
  for (int i = engine.syllableStart(s); i < engine.syllableStart(s + 1); ++i) {
    const PhonemeEntry& e = engine.list()[static_cast<std::size_t>(i)];
    out.push_back({e.index, e.stress, e.length});
  }
  return out;
}

std::vector<int> indicesOf(const SpeechEngine& engine) {
  std::vector<int> out;
  for (const PhonemeEntry& e : engine.list()) {
    if (e.index < 0) break;
    out.push_back(e.index);
  }
  return out;
}

constexpr int kSp = kPhonemeSpace;

TEST(SpeechTiming, HelloWorldListAndFittedSyllables) {
  SpeechEngine engine;
  engine.prepare(" /HEHLOW   WERLD ");
  EXPECT_EQ(indicesOf(engine),
            (std::vector<int>{kSp, 31, 21, 26, 4, 7, kSp, kSp, kSp, 38, 11, 26, 53, 54, 55, kSp, 40}));
  ASSERT_EQ(engine.syllableCount(), 3);
  EXPECT_EQ(engine.waveCount(), 96);
  EXPECT_EQ(syllableOf(engine, 0), (std::vector<Timed>{{kSp, 0, 0}, {31, 0, 7}, {21, 0, 25}}));
  EXPECT_EQ(syllableOf(engine, 1), (std::vector<Timed>{{26, 0, 9}, {4, 0, 14}, {7, 0, 9}}));
  EXPECT_EQ(syllableOf(engine, 2), (std::vector<Timed>{{kSp, 0, 0},
                                                       {kSp, 0, 0},
                                                       {kSp, 0, 0},
                                                       {38, 0, 6},
                                                       {11, 0, 11},
                                                       {26, 0, 8},
                                                       {53, 0, 5},
                                                       {54, 0, 1},
                                                       {55, 0, 1}}));
  // The closing space and Q belong to no syllable.
  EXPECT_EQ(engine.syllableStart(3), 15);
}

// Each row: a phoneme string, its list, and where its syllables start.
struct ListCase {
  const char* phonemes;
  std::vector<int> list;
  std::vector<int> syllableStarts;  // the end index last
};

TEST(SpeechTiming, RewritesSplitsAndSyllableBoundaries) {
  const std::vector<ListCase> cases = {
      // P after S is unaspirated (B), the diphthong gains its glide.
      {" SPAY1K ", {kSp, 62, 50, 51, 52, 1, 8, 47, 48, 49, kSp, 40}, {0, 10}},
      // S-T-R begins the second syllable at the release of T.
      {" AE1STRUH ", {kSp, 9, 62, 44, 45, 46, 37, 14, kSp, 40}, {0, 5, 8}},
      // A single consonant between vowels begins the next syllable.
      {" BAE1NAENUH ", {kSp, 50, 51, 52, 9, 60, 9, 60, 14, kSp, 40}, {0, 5, 7, 9}},
      // S-P-L stays together as well.
      {" IHSPLIY ", {kSp, 20, 62, 41, 42, 43, 36, 10, kSp, 40}, {0, 5, 8}},
      // Otherwise a cluster splits before its last consonant.
      {" AEKTAX ", {kSp, 9, 47, 48, 49, 44, 45, 46, 18, kSp, 40}, {0, 7, 9}},
      // S after G closure voices to Z; R after a vowel is RX.
      {" EHGSAARIY ", {kSp, 21, 56, 57, 58, 33, 16, 27, 10, kSp, 40}, {0, 5, 7, 9}},
      // A second vowel ends a syllable at once.
      {" IYAA ", {kSp, 10, 16, kSp, 40}, {0, 2, 3}},
      // Characters without an entry are skipped; a stress digit with no
      // entry before it ends parsing.
      {" AAJ0#AA", {kSp, 16, 34, 35, 16, 40}, {0, 3, 6}},
      {"3AA", {40}, {0}},
      // No vowel: no syllable.
      {" ST ", {kSp, 62, 44, 45, 46, kSp, 40}, {0}},
  };
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.phonemes);
    SpeechEngine engine;
    engine.prepare(c.phonemes);
    EXPECT_EQ(indicesOf(engine), c.list);
    std::vector<int> starts;
    for (int s = 0; s <= engine.syllableCount(); ++s) starts.push_back(engine.syllableStart(s));
    EXPECT_EQ(starts, c.syllableStarts);
    EXPECT_EQ(engine.waveCount(), 32 * engine.syllableCount());
  }
}

TEST(SpeechTiming, StressSpreadsToTheConsonantBeforeAStressedVowel) {
  SpeechEngine engine;
  engine.prepare(" SPAY1K ");
  // B closure, burst and release and the glide take the stress of AY; S and
  // K do not.
  const std::vector<Timed> s = syllableOf(engine, 0);
  std::vector<int> stress;
  for (const Timed& t : s) stress.push_back(t.stress);
  EXPECT_EQ(stress, (std::vector<int>{0, 0, 1, 1, 1, 1, 1, 0, 0, 0}));
}

TEST(SpeechTiming, KReleaseBeforeSIsSilentAndNoSpeechStartsWithAClosure) {
  SpeechEngine engine;
  engine.prepare(" EH1KSTRUH ");
  const PhonemeList& list = engine.list();
  ASSERT_EQ(list[4].index, 49);
  ASSERT_EQ(list[5].index, kPhonemeS);
  EXPECT_EQ(list[4].length, 0);

  engine.prepare("TAA");
  EXPECT_EQ(list[0].index, kPhonemeTClosure);
  EXPECT_EQ(list[0].length, 0);
  engine.prepare("JAA");  // J closure keeps its silence
  EXPECT_EQ(list[0].index, kPhonemeJClosure);
  EXPECT_EQ(list[0].length, 4);
}

std::vector<int> lengthsOf(const std::vector<PhonemeEntry>& entries) {
  std::vector<int> out;
  for (const PhonemeEntry& e : entries) out.push_back(e.length);
  return out;
}

TEST(SpeechTiming, FitSyllableStretchesVowelsAndSqueezesConsonantsFirst) {
  struct Case {
    const char* what;
    std::vector<PhonemeEntry> entries;
    std::vector<int> fitted;
  };
  auto e = [](int index, int length) {
    return PhonemeEntry{static_cast<std::int16_t>(index), 0, static_cast<std::int8_t>(length)};
  };
  const std::vector<Case> cases = {
      {"15 frames, one vowel: it takes all 17 missing", {e(60, 7), e(20, 8)}, {7, 25}},
      {"two vowels share the missing frames", {e(59, 8), e(9, 7), e(10, 8)}, {8, 11, 13}},
      {"35 frames, ample consonants: only they shrink",
       {e(62, 12), e(44, 6), e(45, 1), e(46, 2), e(9, 14)},
       {10, 5, 1, 2, 14}},
      {"consonants too short: every entry shrinks",
       {e(42, 1), e(43, 2), e(1, 15), e(8, 8), e(60, 8), e(61, 10)},
       {1, 1, 11, 6, 5, 8}},
      {"Q, pauses and empty entries take no frames", {e(kPhonemeQ, 5), e(64, 18), e(49, 0), e(21, 11)}, {0, 0, 0, 32}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<PhonemeEntry> entries = c.entries;
    fitSyllable(entries.data(), static_cast<int>(entries.size()), kFramesPerSyllable);
    const std::vector<int> fitted = lengthsOf(entries);
    int sum = 0;
    for (int v : fitted) sum += v;
    EXPECT_EQ(sum, kFramesPerSyllable);
    EXPECT_EQ(fitted, c.fitted);
  }
}

// Long texts: every syllable of a full list is addressed, also those whose
// first entry lies beyond index 255.
TEST(SpeechTiming, SyllablesOfAFullListAreAllAddressed) {
  std::string phonemes;
  for (int i = 0; i < 120; ++i) phonemes += " BAE";
  SpeechEngine engine;
  engine.prepare(phonemes.c_str());
  ASSERT_EQ(engine.syllableCount(), 99);  // 5 entries each, up to the full list
  for (int s = 0; s < engine.syllableCount(); ++s) {
    SCOPED_TRACE(s);
    const std::vector<Timed> syllable = syllableOf(engine, s);
    ASSERT_EQ(syllable.size(), 5u);
    EXPECT_EQ(syllable[0].index, kSp);
    EXPECT_EQ(syllable[4].index, 9);
  }
  EXPECT_GT(engine.syllableStart(98), 255);
}

}  // namespace
