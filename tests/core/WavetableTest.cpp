/*
 * Checks the checksum function and the in-memory wavetable model. A table's header comes first:
 * wave count, wave length and flags decide the block and data sizes, and reserve() turns these
 * into storage. Waves sit in the upper part of their blocks, full waves rotated by four samples.
 * rebuildExpanded() derives a second buffer from them that holds whole waves in natural order, so
 * the tests call it after writing samples and before looking at expanded().
 */
#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <string>

#include "core/model/Crc32.h"
#include "core/model/Wavetable.h"
#include "tests/core/TableFixtures.h"

namespace {

TEST(Crc32, KnownValuesAndChaining) {
  EXPECT_EQ(crc32Update(0, "123456789", 9), 0xCBF43926u);
  EXPECT_EQ(crc32Update(0, "abc", 3), 0x352441C2u);
  // Zero bytes hand the running value back unchanged, so an empty piece may stand anywhere in a
  // chain.
  EXPECT_EQ(crc32Update(0x1234u, "", 0), 0x1234u);
  const char* text = "the quick brown fox jumps over the lazy dog";
  const std::size_t n = std::strlen(text);
  // The result of one call seeds the next: 17 bytes and then the rest must equal a single pass.
  EXPECT_EQ(crc32Update(crc32Update(0, text, 17), text + 17, n - 17), crc32Update(0, text, n));
}

TEST(Wavetable, NameIsCutToSixteenBytesWithoutTerminator) {
  Wavetable t;
  t.setName("ABCDEFGHIJKLMNOPQR");
  EXPECT_EQ(0, std::memcmp(t.header.name, "ABCDEFGHIJKLMNOP", 16));
  EXPECT_STREQ(t.nameString(), "ABCDEFGHIJKLMNOP");
  // A short name set over a full one must clear the field up to index 15, or nameString() would
  // give "PadDEFGHIJKLMNOP".
  t.setName("Pad");
  EXPECT_STREQ(t.nameString(), "Pad");
  EXPECT_EQ(t.header.name[3], 0);
  EXPECT_EQ(t.header.name[15], 0);
}

TEST(Wavetable, Plausibility) {
  struct Case {
    int count, length;
    std::uint8_t firstNameByte;
    bool valid;
  } cases[] = {
      {8, 32, 'A', true},  {4096, 1024, 'A', true}, {7, 32, 'A', false},    {4097, 32, 'A', false},
      {8, 31, 'A', false}, {8, 1025, 'A', false},   {64, 256, 0xFF, false}, {64, 256, 0, true},
  };
  // The first two rows sit on the limits, 8 to 4096 waves of 32 to 1024 samples; the next four
  // step over one limit at a time. A first name byte of 0xFF also rejects a table, while an empty
  // name does not.
  for (const auto& c : cases) {
    Wavetable t;
    t.header.waveCount = static_cast<std::uint16_t>(c.count);
    t.header.waveLength = static_cast<std::uint16_t>(c.length);
    t.header.name[0] = c.firstNameByte;
    EXPECT_EQ(t.isValid(), c.valid) << c.count << " x " << c.length << " name " << int(c.firstNameByte);
  }
}

TEST(Wavetable, SizeRules) {
  struct Case {
    std::uint8_t flags;
    int blockSize, stored, dataSize;
  } cases[] = {
      {0, 512, 256, 65536},
      {kFlagMirror, 256, 128, 32768},
      {kFlagMirrorInvert, 256, 128, 32768},
      {kFlagSpeech, 512, 256, 4096},
  };
  // With 64 waves the data size is 64 * blockSize * 2 bytes, so 64 * 512 * 2 = 65536. Either
  // mirror flag halves the block, since half a wave is stored. Speech ignores the wave count and
  // takes a fixed 4096 bytes.
  for (const auto& c : cases) {
    Wavetable t;
    t.header.waveCount = 64;
    t.header.waveLength = 256;
    t.header.flags = c.flags;
    EXPECT_EQ(t.blockSize(), c.blockSize) << int(c.flags);
    EXPECT_EQ(t.storedWaveSize(), c.stored) << int(c.flags);
    EXPECT_EQ(t.dataSize(), c.dataSize) << int(c.flags);
  }
}

TEST(Wavetable, ReserveKeepsBytesAndNeverShrinks) {
  auto t = makeTable(8, 32);
  EXPECT_EQ(t->capacity(), 8 * 64 * 2);
  t->samples()[5] = 1234;
  const std::uint8_t* before = t->data();
  EXPECT_EQ(t->reserve(), 0);
  EXPECT_EQ(t->data(), before);  // already big enough: untouched

  // Doubling the count makes reserve() grow the buffer from 1024 to 2048 bytes. Sample 5 must
  // survive, and pointers taken earlier may no longer hold.
  t->header.waveCount = 16;
  EXPECT_EQ(t->reserve(), 0);
  EXPECT_EQ(t->capacity(), 16 * 64 * 2);
  EXPECT_EQ(t->samples()[5], 1234);

  t->header.waveCount = 8;
  EXPECT_EQ(t->reserve(), 0);
  EXPECT_EQ(t->capacity(), 16 * 64 * 2);
}

TEST(Wavetable, CroppedKeepsWholeBlocksThatFit) {
  auto big = makeTable(300, 256);
  big->setPath("/tmp/x.wtrs");
  big->setName("Big");
  for (int i = 0; i < 300; ++i) big->block(i)[0] = static_cast<std::int16_t>(i);
  // A block here takes 512 samples of 2 bytes, so 256 blocks fill 262144 bytes and the last 44 of
  // the 300 waves go.
  auto c = big->cropped(kUserSlotBytes);
  EXPECT_EQ(c->header.waveCount, 256);
  EXPECT_EQ(c->length, 262144u);
  EXPECT_EQ(c->path(), "/tmp/x.wtrs");
  EXPECT_STREQ(c->nameString(), "Big");
  EXPECT_EQ(c->block(255)[0], 255);

  auto small = makeTable(100, 256);
  for (int i = 0; i < 100; ++i) small->block(i)[3] = static_cast<std::int16_t>(-i);
  auto same = small->cropped(kUserSlotBytes);
  EXPECT_EQ(0, std::memcmp(&same->header, &small->header, sizeof(WavetableHeader)));
  EXPECT_EQ(same->length, small->length);
  EXPECT_EQ(0, std::memcmp(same->data(), small->data(), small->length));
  // The copy comes without expanded waves; whoever needs them calls rebuildExpanded() on it.
  EXPECT_EQ(same->expandedLength(), 0);
}

TEST(Wavetable, ExpandedFullWaveUndoesTheRotation) {
  const int n = 32;
  auto t = makeTable(8, n);
  for (int i = 0; i < 8; ++i) {
    std::int16_t* wave = t->block(i) + n;
    // Natural sample k is stored at (k + 4) % n: sample 0 at position 4, sample 28 at position 0.
    for (int k = 0; k < n; ++k) wave[(k + 4) % n] = static_cast<std::int16_t>(k + 100 * i);
  }
  t->rebuildExpanded();
  ASSERT_EQ(t->expandedLength(), 8 * n);
  for (int i = 0; i < 8; ++i)
    for (int k = 0; k < n; ++k) ASSERT_EQ(t->expanded()[i * n + k], k + 100 * i);
}

TEST(Wavetable, ExpandedHalfWaves) {
  struct Case {
    std::uint8_t flags;
    int n;
    std::vector<int> stored, expected;
  } cases[] = {
      {kFlagMirror, 8, {1, 2, 3, 4}, {1, 2, 3, 4, 4, 3, 2, 1}},
      {kFlagMirrorInvert, 8, {1, 2, 3, 4}, {1, 2, 3, 4, -4, -3, -2, -1}},
      {kFlagMirror | kFlagMirrorInvert, 8, {1, 2, 3, 4}, {1, 2, 3, 4, -4, -3, -2, -1}},
      // -(-32768) saturates rather than wrapping back to -32768.
      {kFlagMirrorInvert, 4, {-32768, 5}, {-32768, 5, -5, 32767}},
      // Odd lengths: the middle sample repeats the last stored one, or is 0 when negated.
      {kFlagMirror, 7, {1, 2, 3}, {1, 2, 3, 3, 3, 2, 1}},
      {kFlagMirrorInvert, 7, {1, 2, 3}, {1, 2, 3, 0, -3, -2, -1}},
  };
  for (const auto& c : cases) {
    auto t = makeTable(8, c.n, c.flags);
    const int half = t->storedWaveSize();
    // storedWaveSize() is both the length of the stored half and its offset in the block. Half
    // waves are written without rotation. Using block 1 rather than 0 also checks the step from
    // wave to wave.
    for (int k = 0; k < half; ++k) t->block(1)[half + k] = static_cast<std::int16_t>(c.stored[k]);
    t->rebuildExpanded();
    ASSERT_EQ(t->expandedLength(), 8 * c.n);
    std::vector<int> wave(t->expanded() + c.n, t->expanded() + 2 * c.n);
    EXPECT_EQ(wave, c.expected) << "flags " << int(c.flags) << " n " << c.n;
  }
}

TEST(Wavetable, SpeechTableHasNoExpandedCopy) {
  auto t = makeTable(64, 256, kFlagSpeech);
  t->rebuildExpanded();
  EXPECT_EQ(t->expandedLength(), 0);
  EXPECT_EQ(t->expanded(), nullptr);
}

TEST(Wavetable, UpdateCrc) {
  Wavetable empty;
  // A stale checksum must be overwritten with 0 when there is no data.
  empty.header.crc = 77;
  EXPECT_EQ(empty.updateCrc(), 0u);
  EXPECT_EQ(empty.header.crc, 0u);

  auto t = makeTable(8, 32);
  std::iota(t->data(), t->data() + t->length, std::uint8_t{0});
  const std::uint32_t expected = crc32Update(0, t->data(), t->length);
  EXPECT_EQ(t->updateCrc(), expected);
  EXPECT_EQ(t->header.crc, expected);
}

TEST(Wavetable, CloneIsDeep) {
  auto t = makeTable(8, 32, kQualitySmooth);
  t->setName("Deep");
  t->samples()[10] = 42;
  auto c = t->clone();
  // Changes made to the source after cloning must not reach the clone, neither samples nor path.
  t->samples()[10] = 0;
  t->setPath("/elsewhere");
  EXPECT_EQ(c->samples()[10], 42);
  EXPECT_FALSE(c->hasPath());
  EXPECT_STREQ(c->nameString(), "Deep");
  EXPECT_EQ(c->header.flags, kQualitySmooth);
}

}  // namespace
