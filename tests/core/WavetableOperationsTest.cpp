// The editor's wave operations and the preparation of levels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <random>
#include <vector>

#include "core/dsp/WaveClipboard.h"
#include "core/dsp/WaveLevels.h"
#include "core/dsp/WavetableOperations.h"
#include "core/model/Wavetable.h"
#include "tests/core/TableFixtures.h"

namespace {

// Block b filled with f(b, k) for every sample k of the block.
void fill(Wavetable& t, const std::function<int(int, int)>& f) {
  // Only the first waveCount blocks are written, levels area included, so the spare block behind
  // the last one keeps what it holds. Values must fit 16 bits, since the cast does not clamp.
  for (int b = 0; b < t.header.waveCount; ++b)
    for (int k = 0; k < t.blockSize(); ++k) t.block(b)[k] = static_cast<std::int16_t>(f(b, k));
}

// In a full-wave table a block is 2n samples, the levels in the lower half and the wave in the
// upper, and the copy takes both.
std::vector<std::int16_t> blockCopy(const Wavetable& t, int b) { return {t.block(b), t.block(b) + t.blockSize()}; }

// The length field counts bytes, hence the division by two. A cut lowers it, so a copy taken
// afterwards covers only the blocks that are left.
std::vector<std::int16_t> allSamples(const Wavetable& t) { return {t.samples(), t.samples() + t.length / 2}; }

// Full-wave table whose wave b is a sine of harmonic b+1 at natural position, levels prepared.
std::unique_ptr<Wavetable> preparedSines(int count, int n, double amplitude) {
  auto t = makeTable(count, n);
  for (int b = 0; b < count; ++b)
    for (int k = 0; k < n; ++k)
      t->block(b)[n + k] =
          static_cast<std::int16_t>(std::lround(amplitude * std::sin(2 * std::numbers::pi * (b + 1) * k / n)));
  // Only the upper halves hold data up to here. This call derives the lower halves from them and
  // leaves the block stored rotated, so tests must read a wave through naturalWave() and not from
  // block(b) + n.
  prepareLevels(*t);
  return t;
}

TEST(WaveOperations, SampleArithmetic) {
  // One sample through one operation: the cases differ only in their data.
  struct Case {
    const char* what;
    // Each operation gets the half-open range 0 to 1, which is block 0 alone.
    std::function<void(Wavetable&)> op;
    // Bitcrush rounds to the nearest multiple of 2^(16 - bits), ties upwards: with 8 bits the step
    // is 256, so 127 gives 0, 128 gives 256 and -129 gives -256. A result above the 16-bit range
    // drops to the highest step that fits: 32767 gives 32512, and with 1 bit 20000 gives 0.
    // Scaling rounds down, not towards zero: -0.5 becomes -1 and 1501.5 becomes 1501.
    int in, out;
  } cases[] = {
      {"bitcrush 8", [](Wavetable& t) { bitcrush(t, 8, 0, 1); }, 32767, 32512},
      {"bitcrush 8", [](Wavetable& t) { bitcrush(t, 8, 0, 1); }, 127, 0},
      {"bitcrush 8", [](Wavetable& t) { bitcrush(t, 8, 0, 1); }, 128, 256},
      {"bitcrush 8", [](Wavetable& t) { bitcrush(t, 8, 0, 1); }, -129, -256},
      {"bitcrush 8", [](Wavetable& t) { bitcrush(t, 8, 0, 1); }, -32768, -32768},
      {"bitcrush 15", [](Wavetable& t) { bitcrush(t, 15, 0, 1); }, 3, 4},
      {"bitcrush 15", [](Wavetable& t) { bitcrush(t, 15, 0, 1); }, -3, -2},
      {"bitcrush 15", [](Wavetable& t) { bitcrush(t, 15, 0, 1); }, 32767, 32766},
      {"bitcrush 1", [](Wavetable& t) { bitcrush(t, 1, 0, 1); }, 20000, 0},
      {"bitcrush 1", [](Wavetable& t) { bitcrush(t, 1, 0, 1); }, -20000, -32768},
      {"scale 0.5", [](Wavetable& t) { scaleWaves(t, 0.5f, 0, 1); }, -1, -1},
      {"scale 0.5", [](Wavetable& t) { scaleWaves(t, 0.5f, 0, 1); }, 1, 0},
      {"scale 0.5", [](Wavetable& t) { scaleWaves(t, 0.5f, 0, 1); }, -32768, -16384},
      {"scale 1.5", [](Wavetable& t) { scaleWaves(t, 1.5f, 0, 1); }, 1001, 1501},
      {"scale -1", [](Wavetable& t) { scaleWaves(t, -1.0f, 0, 1); }, 5, -5},
  };
  for (const auto& c : cases) {
    auto t = makeTable(2, 32);
    // Block 1 holds a constant that no case produces, so a write outside the range shows up.
    fill(*t, [&](int b, int k) { return b == 0 ? c.in : 77; });
    c.op(*t);
    for (int k = 0; k < t->blockSize(); ++k) ASSERT_EQ(t->block(0)[k], c.out) << c.what << " of " << c.in;
    for (int k = 0; k < t->blockSize(); ++k) ASSERT_EQ(t->block(1)[k], 77) << c.what << ": outside the range";
  }
}

TEST(WaveOperations, NormalizeBringsThePeakToFullScale) {
  auto t = makeTable(3, 32);
  // Block 0 peaks at 16384 (factor 131068), block 1 is silent, block 2 peaks at 8192.
  fill(*t, [](int b, int k) { return b == 1 ? 0 : (k % 2 ? 1 : -1) * (b == 0 ? 16384 : 8192) * (k < 4 ? 1 : 0); });
  // Normalizing works in place, so the second mode needs its own copy of the input.
  auto whole = makeTable(3, 32);
  std::copy_n(t->samples(), t->length / 2, whole->samples());

  normalize(*t, true, 0, 3);
  EXPECT_EQ(t->block(0)[0], -32767);
  EXPECT_EQ(t->block(0)[1], 32767);
  // Silence has no peak to derive a gain from and must come out as silence.
  EXPECT_TRUE(std::all_of(t->block(1), t->block(1) + 64, [](int s) { return s == 0; }));
  EXPECT_EQ(t->block(2)[1], 32767);  // 8192 * 262136 >> 16

  normalize(*whole, false, 0, 3);  // one gain for all: the loudest block decides
  EXPECT_EQ(whole->block(0)[1], 32767);
  // Block 0 sets the gain 131068 for the whole range: 8192 * 131068 / 65536 is 16383.5, cut to
  // 16383. The level ratio between the blocks survives.
  EXPECT_EQ(whole->block(2)[1], 16383);

  auto silent = makeTable(2, 32);
  normalize(*silent, false, 0, 2);
  EXPECT_EQ(peakOf(*silent, 0, 2), 0);
}

TEST(WaveOperations, NormalizeCountsTheLevelsArea) {
  // A wave whose levels overshoot it ends slightly below full scale.
  auto t = makeTable(1, 64);
  fill(*t, [](int, int k) { return k < 64 ? 0 : (k < 96 ? 10000 : -10000); });
  prepareLevels(*t);
  // The gain comes from the peak of the whole block. The levels of this square wave rise above
  // 10000, so they reach full scale first and hold the wave itself below it.
  normalize(*t, false, 0, 1);
  EXPECT_EQ(peakOf(*t, 0, 1), 32767);
  const auto wavePeak = *std::max_element(t->block(0) + 64, t->block(0) + 128);
  EXPECT_LT(wavePeak, 32767);
}

TEST(WaveOperations, CompressMovesPeaksTowardsTheLoudest) {
  auto t = makeTable(2, 32);
  fill(*t, [](int b, int k) { return k == 5 ? (b == 0 ? 8000 : -32000) : 0; });
  compress(*t, 0.25f, 0, 2);
  // The quieter block covers a quarter of its distance to the loudest: 8000 + 0.25 * (32000 -
  // 8000) = 14000. The loudest peak is negative here, so peaks are compared by magnitude.
  EXPECT_EQ(peakOf(*t, 0, 1), 14000);
  EXPECT_EQ(peakOf(*t, 1, 2), 32000);
  compress(*t, 0.25f, 1, 1);  // empty range: nothing
  EXPECT_EQ(peakOf(*t, 0, 1), 14000);
}

TEST(WaveOperations, SmoothingBlendsWithNeighboursAndWraps) {
  auto one = makeTable(1, 32);
  fill(*one, [](int, int k) { return k * 1000 - 31000; });
  const auto before = blockCopy(*one, 0);
  // A lone block has only itself as a neighbour, and the weights 0.375 + 0.375 + 0.25 add up to
  // one, so nothing may change.
  smoothWaves(*one, 0.75f, 0, 1);
  EXPECT_EQ(blockCopy(*one, 0), before);

  // Three constant blocks: each becomes 0.375 (prev + next) + 0.25 itself,
  // prev already smoothed, the last one's next the original block 0.
  auto t = makeTable(3, 32);
  const int v[3] = {1000, -2001, 3003};
  fill(*t, [&](int b, int) { return v[b]; });
  smoothWaves(*t, 0.75f, 0, 3);
  // With these values b0 is 625.75 cut to 625, b1 is 860.25 cut to 860 and b2 is 1448.25 cut to
  // 1448. The block order matters, because each result feeds the next one.
  const int b0 = static_cast<int>(0.375 * (v[2] + v[1]) + 0.25 * v[0]);
  const int b1 = static_cast<int>(0.375 * (b0 + v[2]) + 0.25 * v[1]);
  const int b2 = static_cast<int>(0.375 * (b1 + v[0]) + 0.25 * v[2]);
  EXPECT_EQ(t->block(0)[7], b0);
  EXPECT_EQ(t->block(1)[7], b1);
  EXPECT_EQ(t->block(2)[63], b2);

  // A range inside the table leaves the blocks around it alone.
  fill(*t, [&](int b, int) { return v[b]; });
  smoothWaves(*t, 0.75f, 1, 2);
  EXPECT_EQ(t->block(0)[0], v[0]);
  // At the edges of a range the neighbours outside it are still read: 0.375 * (1000 + 3003) + 0.25
  // * -2001 = 1000.875, cut to 1000.
  EXPECT_EQ(t->block(1)[0], static_cast<int>(0.375 * (v[0] + v[2]) + 0.25 * v[1]));
  EXPECT_EQ(t->block(2)[0], v[2]);
}

TEST(PrepareLevels, BuildsAndRotatesEveryFullWaveBlock) {
  const int n = 256;
  auto t = preparedSines(4, n, 12000);
  for (int b = 0; b < 4; ++b) {
    std::vector<std::int16_t> expected(2 * n, 0);
    for (int k = 0; k < n; ++k)
      expected[n + k] =
          static_cast<std::int16_t>(std::lround(12000 * std::sin(2 * std::numbers::pi * (b + 1) * k / n)));
    // The levels are built on the block in natural order and the rotation comes last. Swapping the
    // two steps would build them from a shifted wave.
    buildLevels(expected.data(), n);
    rotateLevels(expected.data(), bitLength(n), +1);
    EXPECT_EQ(blockCopy(*t, b), expected) << b;
  }
  // The wave reads back in natural order.
  t->rebuildExpanded();
  // Harmonic 1 peaks a quarter period in, at sample 256 / 4 = 64, so any rotation left in the
  // expanded view would miss the peak.
  EXPECT_EQ(t->expanded()[64], 12000);
}

TEST(PrepareLevels, LeavesHalfWaveAndSpeechTablesAlone) {
  for (std::uint8_t flags : {kFlagMirror, kFlagMirrorInvert, kFlagSpeech}) {
    auto t = makeTable(8, 64, flags);
    fill(*t, [](int b, int k) { return b * 100 + k; });
    const auto before = allSamples(*t);
    prepareLevels(*t);
    // Aligning phases also ends by rebuilding levels, so it has to skip these layouts just as
    // prepareLevels() does.
    alignPhases(*t, 0, 8);
    EXPECT_EQ(allSamples(*t), before) << int(flags);
  }
}

TEST(PrepareLevels, LengthsThatAreNotPowersOfTwoStayInsideTheirBlocks) {
  // Two even lengths and an odd one, where halving the wave leaves a remainder.
  for (int n : {48, 45, 1000}) {
    auto t = makeTable(3, n);
    for (int b = 0; b < 3; ++b)
      for (int k = 0; k < n; ++k)
        t->block(b)[n + k] = static_cast<std::int16_t>(std::lround(9000 * std::sin(2 * std::numbers::pi * k / n)));
    // The spare block behind the table is a guard here.
    std::int16_t* spare = t->block(3);
    std::fill(spare, spare + 2 * n, std::int16_t{555});
    // Taken before prepareLevels(), while the upper half is still in natural order.
    const std::vector<std::int16_t> natural(t->block(1) + n, t->block(1) + 2 * n);

    prepareLevels(*t);
    EXPECT_TRUE(std::all_of(spare, spare + 2 * n, [](int s) { return s == 555; })) << n;
    std::vector<std::int16_t> after(n);
    t->naturalWave(1, after.data());
    EXPECT_EQ(after, natural) << n;  // the wave is untouched, stored rotated by 4
    EXPECT_NEAR(t->block(1)[2], 4500, 2) << n;

    alignPhases(*t, 0, 3);
    EXPECT_TRUE(std::all_of(spare, spare + 2 * n, [](int s) { return s == 555; })) << n;
    t->naturalWave(2, after.data());
    // A zero-phase wave is symmetric around sample n / 2. The bound keeps both indices inside the
    // wave: for 48 the pairs run from 23 and 25 out to 1 and 47, and sample 0 has no partner; for
    // 45 they end at 0 and 44.
    for (int j = 1; j <= (n - 1) / 2; ++j) ASSERT_NEAR(after[n / 2 - j], after[n / 2 + j], 1) << n;
  }
}

TEST(AlignPhases, ZeroPhasesTheRangeAndRebuildsEveryLevel) {
  const int n = 128;
  auto t = preparedSines(4, n, 8000);
  // Spoil block 3's levels: alignPhases must rebuild every block, in range or not.
  std::fill(t->block(3), t->block(3) + n, std::int16_t{42});
  std::vector<std::int16_t> wave0(n), wave3(n);
  t->naturalWave(0, wave0.data());
  t->naturalWave(3, wave3.data());

  // The range covers blocks 1 and 2. Blocks 0 and 3 must keep their waves even though their levels
  // are rebuilt.
  alignPhases(*t, 1, 3);

  std::vector<std::int16_t> w(n);
  t->naturalWave(0, w.data());
  EXPECT_EQ(w, wave0);
  t->naturalWave(3, w.data());
  EXPECT_EQ(w, wave3);
  for (int b = 1; b < 3; ++b) {
    t->naturalWave(b, w.data());
    for (int j = 1; j < n / 2; ++j) ASSERT_EQ(w[n / 2 - j], w[n / 2 + j]) << b << " " << j;
    // A sine at zero phase is a cosine peaking in the middle.
    EXPECT_NEAR(w[n / 2], 8000, 2) << b;
  }
  for (int b = 0; b < 4; ++b) {
    // Levels consistent with the wave: rebuilding them changes nothing.
    std::vector<std::int16_t> rebuilt = blockCopy(*t, b);
    // buildLevels() expects natural order, so the stored rotation is undone first and applied
    // again before comparing.
    rotateLevels(rebuilt.data(), bitLength(n), -1);
    buildLevels(rebuilt.data(), n);
    rotateLevels(rebuilt.data(), bitLength(n), +1);
    EXPECT_EQ(rebuilt, blockCopy(*t, b)) << b;
  }
}

TEST(Clipboard, CutOfTheLastBlockAndPasteAtTheEnd) {
  auto t = makeTable(8, 32);
  // The + 1 keeps zero out of the data, so a zero found after a cut can only come from clearing.
  fill(*t, [](int b, int k) { return b * 100 + k + 1; });
  const auto before = allSamples(*t);
  WaveClipboard clip;

  // The clipboard functions take a first block and a count, unlike the operations, which take a
  // first block and an end.
  ASSERT_EQ(cutWaves(*t, clip, 7, 1), kClipboardOk);
  EXPECT_EQ(t->header.waveCount, 7);
  EXPECT_EQ(t->length, 7u * 64 * 2);
  EXPECT_TRUE(std::equal(before.begin(), before.begin() + 7 * 64, t->samples()));
  EXPECT_TRUE(std::all_of(t->block(7), t->block(8), [](int s) { return s == 0; }));
  EXPECT_EQ(clip.length, 64);
  EXPECT_EQ(clip.blockCount(), 1);

  // An index equal to the number of waves appends.
  ASSERT_EQ(pasteWaves(*t, clip, 7), kClipboardOk);
  EXPECT_EQ(t->header.waveCount, 8);
  EXPECT_EQ(t->length, static_cast<unsigned>(t->dataSize()));
  EXPECT_EQ(allSamples(*t), before);
}

TEST(Clipboard, CutAndPasteInTheMiddleGrowingTheTable) {
  auto t = makeTable(8, 32);
  fill(*t, [](int b, int k) { return b * 100 + k + 1; });
  const auto before = allSamples(*t);
  WaveClipboard clip;
  ASSERT_EQ(cutWaves(*t, clip, 2, 3), kClipboardOk);
  EXPECT_EQ(t->header.waveCount, 5);
  // Blocks 2 to 4 are gone and old block 5, whose first sample is 5 * 100 + 1, has moved down to
  // their place.
  EXPECT_EQ(t->block(2)[0], 501);
  EXPECT_TRUE(std::all_of(t->block(5), t->block(8), [](int s) { return s == 0; }));
  ASSERT_EQ(pasteWaves(*t, clip, 2), kClipboardOk);
  EXPECT_EQ(allSamples(*t), before);

  // Pasting beyond the capacity grows the table; the views are detached first.
  int detached = 0;
  ASSERT_EQ(copyWaves(*t, clip, 0, 8), kClipboardOk);
  // The callback runs once, so that holders of pointers into the table can let go of them when its
  // memory is replaced.
  ASSERT_EQ(pasteWaves(*t, clip, 0, [&] { ++detached; }), kClipboardOk);
  EXPECT_EQ(detached, 1);
  EXPECT_EQ(t->header.waveCount, 16);
  EXPECT_EQ(t->length, static_cast<unsigned>(t->dataSize()));
  EXPECT_GE(t->capacity(), t->dataSize());
  EXPECT_TRUE(std::equal(before.begin(), before.end(), t->samples()));
  // The original waves have moved up by the eight pasted ones, so both halves of the table now
  // match the old content.
  EXPECT_TRUE(std::equal(before.begin(), before.end(), t->block(8)));
}

TEST(Clipboard, EmptyClipboardAndOtherBlocksChangeNothing) {
  auto t = makeTable(8, 32);
  fill(*t, [](int b, int k) { return b * 100 + k; });
  const auto before = allSamples(*t);
  WaveClipboard empty;
  // Pasting nothing counts as success, not as an error.
  EXPECT_EQ(pasteWaves(*t, empty, 3), kClipboardOk);
  EXPECT_EQ(allSamples(*t), before);

  // Blocks of another table: another length, or the same block size in the other layout.
  struct Source {
    int n;
    std::uint8_t flags;
  } sources[] = {{64, 0}, {64, kFlagMirror}, {32, kFlagMirror}};
  for (const auto& s : sources) {
    auto other = makeTable(8, s.n, s.flags);
    WaveClipboard clip;
    ASSERT_EQ(copyWaves(*other, clip, 0, 3), kClipboardOk);
    // The second source has the same block size as the table, 64 samples, so comparing sizes alone
    // would let it through; the layout has to match too.
    EXPECT_EQ(pasteWaves(*t, clip, 2), kClipboardOtherBlocks) << s.n << " " << int(s.flags);
    EXPECT_EQ(t->header.waveCount, 8);
    EXPECT_EQ(t->length, 8u * 64 * 2);
    EXPECT_EQ(allSamples(*t), before);
  }
  EXPECT_NE(clipboardErrorMessage(kClipboardOtherBlocks), nullptr);
  EXPECT_EQ(clipboardErrorMessage(kClipboardOk), nullptr);
}

}  // namespace

namespace {

// Every operation on tables of any wave length and layout, with random
// ranges: nothing may be touched beyond the table's blocks (the sanitizer
// build catches reads and writes beyond the allocation; the marker catches
// writes into the spare block, which only smoothing may use).
TEST(WaveOperations, NoOperationLeavesTheBlocksForAnyLength) {
  // The fixed seed repeats the same tables and ranges on each run with a given standard library,
  // so a failure can be reproduced.
  std::mt19937 rng(2024);
  const std::uint8_t layouts[] = {0, kFlagMirror, kFlagMirrorInvert};
  for (int round = 0; round < 60; ++round) {
    const int n = std::uniform_int_distribution<int>(32, 1024)(rng);
    const int count = std::uniform_int_distribution<int>(1, 6)(rng);
    // Sixty rounds give each of the three layouts twenty tables.
    auto t = makeTable(count, n, layouts[round % 3]);
    std::uniform_int_distribution<int> sample(-32768, 32767);
    for (unsigned i = 0; i < t->length / 2; ++i) t->samples()[i] = static_cast<std::int16_t>(sample(rng));
    prepareLevels(*t);
    const int first = std::uniform_int_distribution<int>(0, count - 1)(rng);
    // Starting at first + 1 keeps the range from being empty.
    const int end = std::uniform_int_distribution<int>(first + 1, count)(rng);
    // The operations run one after another on the same table, so later ones see the earlier
    // results. The bit depth 1 + round % 15 walks through 1 to 15.
    const std::function<void(Wavetable&)> ops[] = {
        [&](Wavetable& w) { alignPhases(w, first, end); },
        [&](Wavetable& w) { bitcrush(w, 1 + round % 15, first, end); },
        [&](Wavetable& w) { scaleWaves(w, 0.7f, first, end); },
        [&](Wavetable& w) { normalize(w, round % 2 == 0, first, end); },
        [&](Wavetable& w) { compress(w, 0.25f, first, end); },
        [&](Wavetable& w) { prepareLevels(w); },
    };
    for (const auto& op : ops) {
      // The guard is refilled before each operation, so a failure belongs to the operation that
      // just ran.
      std::int16_t* spare = t->block(count);
      std::fill(spare, spare + t->blockSize(), std::int16_t{-4321});
      op(*t);
      ASSERT_TRUE(std::all_of(spare, spare + t->blockSize(), [](int s) { return s == -4321; }))
          << "n " << n << " flags " << int(t->header.flags);
    }
    // Smoothing stays out of the guarded list because it may use the spare block.
    smoothWaves(*t, 0.75f, first, end);
    WaveClipboard clip;
    // The range can span the whole table, leaving no waves at all. cutWaves() accepts that; the
    // lower limit on waves is enforced by the editor's own cut().
    ASSERT_EQ(cutWaves(*t, clip, first, end - first), kClipboardOk);
    // The waves return at the end, not where they were cut, so only the count and the length are
    // compared afterwards.
    ASSERT_EQ(pasteWaves(*t, clip, t->header.waveCount), kClipboardOk);
    EXPECT_EQ(t->header.waveCount, count);
    EXPECT_EQ(t->length, static_cast<unsigned>(t->dataSize()));
  }
}

}  // namespace
