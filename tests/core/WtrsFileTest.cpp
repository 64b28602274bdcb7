/*
 * Checks reading and writing of wavetable files, using both files built byte by byte and tables
 * that are saved and read back. A table is bound to its file by its path, which readWtrs() and
 * writeWtrs() both use. The writer takes full waves in their rotated memory order and stores them
 * in natural order, and the reader leaves them natural, so a saved table and its reread copy
 * differ in layout until one of them is rotated. Samples are stored as floats, a conversion that
 * costs some values one step.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstring>
#include <filesystem>

#include "core/model/FileMessages.h"
#include "core/model/SampleConversion.h"
#include "core/model/Wavetable.h"
#include "tests/core/TempDir.h"

namespace {

// Builds the 88-byte header: 16 bytes of name, six 4-byte fields, the data offset at byte 40 and
// 44 zero bytes (16 + 24 + 4 + 44). Callers append the body to the returned writer.
ByteWriter wtrsHeader(std::uint32_t count, std::uint32_t length, std::uint32_t flagsWord, float aux = 0,
                      std::uint32_t dataOffset = 88, std::uint32_t sections = 0) {
  ByteWriter w;
  w.text("Header Name 1234").u32(count).u32(length).u32(flagsWord).f32(aux).u32(sections).u32(0);
  w.u32(dataOffset).zeros(44);
  return w;
}

// Returns the table even when reading fails, so check the code before using its contents.
std::unique_ptr<Wavetable> readFile(const std::string& path, int& code) {
  auto t = std::make_unique<Wavetable>(path);
  code = t->readWtrs();
  return t;
}

// A table filled with a recognisable pattern in the layout of its kind.
std::unique_ptr<Wavetable> patterned(const std::string& path, int count, int n, std::uint8_t flags) {
  auto t = std::make_unique<Wavetable>(path);
  t->setName("Round trip");
  t->header.waveCount = static_cast<std::uint16_t>(count);
  t->header.waveLength = static_cast<std::uint16_t>(n);
  t->header.flags = flags;
  t->header.sections = 5;
  t->header.auxValue = 60;
  EXPECT_EQ(t->reserve(), 0);
  // reserve() provides the room and length says how much of it is in use. Both depend on
  // dataSize(), so count, wave length and flags have to be set before this point.
  t->length = static_cast<unsigned>(t->dataSize());
  if (flags & kFlagSpeech) {
    for (int i = 0; i < kSpeechDataSize; ++i) t->data()[i] = static_cast<std::uint8_t>(i * 7);
    return t;
  }
  // Values away from the band where the file conversion loses a step.
  for (int i = 0; i < count; ++i)
    for (int k = t->storedWaveSize(); k < t->blockSize(); ++k)
      t->block(i)[k] = static_cast<std::int16_t>((i & 1 ? -1 : 1) * (5000 + 10 * i + k));
  return t;
}

TEST(WtrsFile, HeaderPlausibility) {
  TempDir dir;
  struct Case {
    std::uint32_t count, length, offset;
    std::size_t fileSize;
    int code;
  } cases[] = {
      {8, 32, 88, 89, kWtrsOk},
      {7, 32, 88, 2000, kWtrsBadFormat},
      {4097, 32, 88, 2000, kWtrsBadFormat},
      {8, 31, 88, 2000, kWtrsBadFormat},
      {8, 1025, 88, 2000, kWtrsBadFormat},
      {8, 32, 87, 2000, kWtrsBadFormat},
      {8, 32, 2000, 2000, kWtrsBadFormat},
      {4096, 1024, 88, 89, kWtrsOk},
      {8, 32, 88, 40, kWtrsBadFormat},
  };
  for (const auto& c : cases) {
    auto bytes = wtrsHeader(c.count, c.length, 0x7000, 0, c.offset).bytes;
    // Cuts the header short as well as padding it: the 40-byte case ends before the data offset
    // field. A valid offset lies from 88 up to, but not including, the file size. A body far too
    // short for the promised waves is still accepted, as the 89-byte files show.
    bytes.resize(c.fileSize, 0);
    writeBytes(dir.file("h.wtrs"), bytes);
    int code;
    readFile(dir.file("h.wtrs"), code);
    EXPECT_EQ(code, c.code) << c.count << " " << c.length << " " << c.offset << " " << c.fileSize;
  }
  int code;
  readFile(dir.file("missing.wtrs"), code);
  EXPECT_EQ(code, kWtrsCannotOpen);
  // Having no path is reported with its own code, apart from a file that cannot be opened.
  Wavetable noPath;
  EXPECT_EQ(noPath.readWtrs(), kWtrsNoPath);
  EXPECT_EQ(noPath.writeWtrs(), kWtrsNoPath);
}

TEST(WtrsFile, FlagsWordAndFields) {
  TempDir dir;
  struct Case {
    std::uint32_t word;
    std::uint8_t flags;
  } cases[] = {
      {0x7000, 0},
      {0x44, kFlagSpeech | kQualitySmooth},
      {0x100, kFlagMirror | kFlagMirrorInvert},
      {0x10, kFlagMirrorInvert},
      {0x7004, kQualitySmooth},
      {0x7020, kQualityBrutal},
      {0x7000 | 0x8 | 0x80 | 0x200, 0},
  };
  // In the file word 0x40 marks speech, 0x4 smooth and 0x20 brutal; 0x10 gives the inverted mirror
  // alone and 0x100 both mirror flags. The bits 0x8, 0x80, 0x200 and 0x7000 leave no trace in the
  // table's flags.
  for (const auto& c : cases) {
    auto bytes = wtrsHeader(8, 32, c.word, 300.7f).zeros(8 * 32 * 4).bytes;
    writeBytes(dir.file("f.wtrs"), bytes);
    int code;
    auto t = readFile(dir.file("f.wtrs"), code);
    ASSERT_EQ(code, kWtrsOk);
    EXPECT_EQ(t->header.flags, c.flags) << std::hex << c.word;
    // The file holds a float and the header an integer: 300.7 is truncated, not rounded.
    EXPECT_EQ(t->header.auxValue, 300);
    EXPECT_EQ(t->header.sections, 0);
    EXPECT_EQ(t->header.crc, 0u);
    EXPECT_STREQ(t->nameString(), "Header Name 1234");
  }
}

TEST(WtrsFile, ConversionQuirkLosesOneStepOnExactly129Values) {
  std::vector<int> changed;
  for (int s = -32768; s <= 32767; ++s) {
    const int back = fileFloatToSample(sampleToFileFloat(static_cast<std::int16_t>(s)));
    if (back != s) {
      // A changed value moves one step towards zero, so 128 comes back with magnitude 127.
      EXPECT_EQ(std::abs(back), std::abs(s) - 1) << s;
      changed.push_back(s);
    }
  }
  EXPECT_EQ(changed.size(), 129u);
  // There are 64 odd values from -255 to -129 and 65 even ones from 128 to 256, 129 together. As
  // the count above is also 129, finding each changed value in one of these bands proves that the
  // bands are lost completely and nothing else is.
  for (int s : changed) {
    const bool oddNegative = s >= -255 && s <= -129 && (s & 1);
    const bool evenPositive = s >= 128 && s <= 256 && !(s & 1);
    EXPECT_TRUE(oddNegative || evenPositive) << s;
  }
  EXPECT_EQ(fileFloatToSample(-1.0f), -32768);
  EXPECT_EQ(fileFloatToSample(1.0f), 32767);
  EXPECT_EQ(fileFloatToSample(0.0f), 0);
  // Values beyond full scale wrap rather than saturate: 1.5 * 32767 is 49150.5, and 49150 - 65536
  // = -16386.
  EXPECT_EQ(fileFloatToSample(1.5f), -16386);
  EXPECT_EQ(fileFloatToSample(1e30f), fileFloatToSample(1e30f));  // no undefined conversion
  // NaN has no integer value, so it is read as silence.
  EXPECT_EQ(fileFloatToSample(std::numeric_limits<float>::quiet_NaN()), 0);
}

TEST(WtrsFile, EverySampleValueSurvivesAFileExceptTheQuirk) {
  TempDir dir;
  // 64 waves of 1024 samples hold every 16-bit value once.
  auto t = std::make_unique<Wavetable>(dir.file("all.wtrs"));
  t->header.waveCount = 64;
  t->header.waveLength = 1024;
  ASSERT_EQ(t->reserve(), 0);
  t->length = static_cast<unsigned>(t->dataSize());
  // Natural sample k goes to position (k + 4) % 1024 of the wave, the order the writer expects for
  // full waves.
  for (int i = 0; i < 64; ++i)
    for (int k = 0; k < 1024; ++k) t->block(i)[1024 + (k + 4) % 1024] = static_cast<std::int16_t>(i * 1024 + k - 32768);
  ASSERT_EQ(t->writeWtrs(), kWtrsOk);
  int code;
  auto back = readFile(dir.file("all.wtrs"), code);
  ASSERT_EQ(code, kWtrsOk);
  int differing = 0;
  for (int i = 0; i < 64; ++i)
    for (int k = 0; k < 1024; ++k)  // freshly read waves are in natural order
      differing += back->block(i)[1024 + k] != static_cast<std::int16_t>(i * 1024 + k - 32768);
  // Each 16-bit value occurs once, so this is the number of values lost. It equals the count for
  // the conversion alone, which means that the rotation and the file layout add no errors of their
  // own.
  EXPECT_EQ(differing, 129);
}

TEST(WtrsFile, RoundTripsEveryKindOfTable) {
  TempDir dir;
  struct Case {
    const char* what;
    std::uint8_t flags;
    int n;
  } cases[] = {
      {"full wave, harsh", 0, 64},
      {"full wave, smooth", kQualitySmooth, 128},
      {"full wave, brutal", kQualityBrutal, 32},
      {"symmetry 2", kFlagMirrorInvert, 64},
      {"symmetry 3, smooth", kFlagMirror | kFlagMirrorInvert | kQualitySmooth, 256},
      {"speech", kFlagSpeech, 256},
      {"speech, smooth", kFlagSpeech | kQualitySmooth, 256},
      {"odd half wave", kFlagMirrorInvert, 33},
      {"full wave, length not a power of two", 0, 100},
  };
  for (const auto& c : cases) {
    // Each case saves over the file of the one before, so a wrong leftover would show up in the
    // comparisons below.
    auto t = patterned(dir.file("rt.wtrs"), 9, c.n, c.flags);
    ASSERT_EQ(t->writeWtrs(), kWtrsOk) << c.what;
    EXPECT_EQ(t->header.flags, c.flags) << c.what << ": the writer must not change the table";
    int code;
    auto back = readFile(dir.file("rt.wtrs"), code);
    ASSERT_EQ(code, kWtrsOk) << c.what;
    EXPECT_EQ(back->header.flags, c.flags) << c.what;
    EXPECT_EQ(back->header.waveCount, 9) << c.what;
    EXPECT_EQ(back->header.waveLength, c.n) << c.what;
    EXPECT_EQ(back->header.sections, 5) << c.what;
    EXPECT_EQ(back->header.auxValue, 60) << c.what;
    EXPECT_STREQ(back->nameString(), "Round trip") << c.what;
    // Speech data has no waves to expand, so its bytes are compared directly. They must come back
    // unconverted, 4096 of them whatever the wave count and length say.
    if (c.flags & kFlagSpeech) {
      ASSERT_EQ(back->length, 4096u);
      EXPECT_EQ(0, std::memcmp(back->data(), t->data(), 4096)) << c.what;
      continue;
    }
    EXPECT_EQ(back->length, static_cast<unsigned>(back->dataSize())) << c.what;
    // Give the read table its rotation back (full waves), then compare the natural waves.
    if (back->symmetry() == 0)
      for (int i = 0; i < 9; ++i)
        std::rotate(back->block(i) + c.n, back->block(i) + 2 * c.n - 4, back->block(i) + 2 * c.n);
    // With the last four samples moved to the front, natural sample 0 is at position n + 4 again,
    // where rebuildExpanded() looks for it. Comparing the expanded waves leaves out the lower part
    // of the blocks, which patterned() does not fill.
    t->rebuildExpanded();
    back->rebuildExpanded();
    ASSERT_EQ(back->expandedLength(), t->expandedLength()) << c.what;
    EXPECT_TRUE(std::equal(t->expanded(), t->expanded() + t->expandedLength(), back->expanded())) << c.what;
  }
}

TEST(WtrsFile, MirroredTableIsSavedAsItsFullWaves) {
  TempDir dir;
  auto t = patterned(dir.file("m.wtrs"), 8, 64, kFlagMirror | kQualitySmooth);
  ASSERT_EQ(t->writeWtrs(), kWtrsOk);
  EXPECT_EQ(t->header.flags, kFlagMirror | kQualitySmooth);
  int code;
  auto back = readFile(dir.file("m.wtrs"), code);
  ASSERT_EQ(code, kWtrsOk);
  // The mirror flag is gone because the file now holds both halves; keeping it would make the
  // reader take full waves for half ones. The quality flag stays.
  EXPECT_EQ(back->header.flags, kQualitySmooth);
  EXPECT_EQ(back->blockSize(), 128);
  t->rebuildExpanded();
  // Waves fresh from a file are in natural order, so they match the expanded waves of the source
  // without any rotation.
  for (int i = 0; i < 8; ++i)
    for (int k = 0; k < 64; ++k) ASSERT_EQ(back->block(i)[64 + k], t->expanded()[i * 64 + k]) << i << "," << k;
}

TEST(WtrsFile, PlainHarshTableWritesTheClassicHeader) {
  TempDir dir;
  auto t = patterned(dir.file("c.wtrs"), 8, 32, 0);
  t->header.sections = 0;
  t->header.auxValue = 0;
  ASSERT_EQ(t->writeWtrs(), kWtrsOk);
  auto bytes = readBytes(dir.file("c.wtrs"));
  // The file has one 4-byte float for each of the 32 samples of a wave. The lower half of the
  // 64-sample blocks is not saved.
  ASSERT_EQ(bytes.size(), 88u + 8 * 32 * 4);
  auto expected = wtrsHeader(8, 32, 0x7000).bytes;
  // Ten letters and six zero bytes fill the name field, so leftovers behind the name would be
  // noticed.
  std::memcpy(expected.data(), "Round trip\0\0\0\0\0\0", 16);
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), bytes.begin()));
  // First float: natural sample 0, which sits at block position n + 4.
  float first;
  std::memcpy(&first, bytes.data() + 88, 4);
  EXPECT_EQ(first, sampleToFileFloat(t->block(0)[32 + 4]));
}

TEST(WtrsFile, ShortFilesReadAsSilenceBeyondTheirEnd) {
  TempDir dir;
  auto speech = wtrsHeader(8, 256, 0x40).bytes;
  speech.insert(speech.end(), 100, 0xAB);
  writeBytes(dir.file("s.wtrs"), speech);
  int code, missing = -1;
  Wavetable s0(dir.file("s.wtrs"));
  EXPECT_EQ(s0.readWtrs(&missing), kWtrsOk);
  EXPECT_EQ(missing, 0) << "a speech payload has no fixed size";
  auto s = readFile(dir.file("s.wtrs"), code);
  ASSERT_EQ(code, kWtrsOk);
  // For speech, length is the number of bytes found in the file, while the buffer still spans 4096
  // bytes with zeros behind them.
  EXPECT_EQ(s->length, 100u);
  EXPECT_EQ(s->data()[99], 0xAB);
  for (int i = 100; i < 4096; ++i) ASSERT_EQ(s->data()[i], 0) << i;

  // One and a half waves of a table that promises eight.
  auto w = wtrsHeader(8, 32, 0x7000);
  for (int k = 0; k < 48; ++k) w.f32(0.5f);
  writeBytes(dir.file("w.wtrs"), w.bytes);
  auto t = readFile(dir.file("w.wtrs"), code);
  ASSERT_EQ(code, kWtrsOk);
  // Unlike speech, a wave table keeps its full length even when the file is short. The 48 floats
  // fill wave 0 and the first 16 samples of wave 1, so position 32 + 15 is the last one with
  // content.
  EXPECT_EQ(t->length, static_cast<unsigned>(t->dataSize()));
  EXPECT_EQ(t->block(1)[32 + 15], fileFloatToSample(0.5f));
  EXPECT_EQ(t->block(1)[32 + 16], 0);
  for (int i = 2; i < 8; ++i)
    for (int k = 0; k < 64; ++k) ASSERT_EQ(t->block(i)[k], 0);

  // The reader tells how many waves are not wholly in the file, so that the
  // silence is not taken for the file's content.
  const struct {
    int floats;
    int missing;
  } lengths[] = {{48, 7}, {0, 8}, {7 * 32, 1}, {8 * 32, 0}, {9 * 32, 0}};
  // A wave that is only partly present counts as missing: 48 floats make one whole wave of 32,
  // which leaves 7 of 8. Floats beyond the eighth wave, as in the 9 * 32 case, are ignored.
  for (const auto& l : lengths) {
    auto bytes = wtrsHeader(8, 32, 0x7000);
    for (int k = 0; k < l.floats; ++k) bytes.f32(0.25f);
    // A data offset at the file's end is refused: one spare byte keeps an empty body readable.
    if (l.floats == 0) bytes.u8(0);
    writeBytes(dir.file("w.wtrs"), bytes.bytes);
    Wavetable read(dir.file("w.wtrs"));
    // Starting from -1 shows that the reader sets the count even when no wave is missing.
    int missing = -1;
    ASSERT_EQ(read.readWtrs(&missing), kWtrsOk) << l.floats;
    EXPECT_EQ(missing, l.missing) << l.floats << " floats";
  }
  EXPECT_EQ(shortWavetableWarning(7, 8),
            "The file ends early: 7 of its 8 waves are missing and were filled with silence.");
}

TEST(WtrsFile, FailedSaveKeepsTheOldFile) {
  TempDir dir;
  const std::string path = dir.file("keep.wtrs");
  auto good = patterned(path, 8, 32, 0);
  ASSERT_EQ(good->writeWtrs(), kWtrsOk);
  const auto before = readBytes(path);

  // A write that fails after the file was opened: a file-size limit below the table's size.
  auto big = patterned(path, 4096, 256, 0);
  // By default this signal ends the process when a write passes the size limit. Ignored, it lets
  // the write call fail so that writeWtrs() can report an error.
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  rlimit tight = old;
  // The table needs 4096 * 256 * 4 bytes, 4 MiB, far above these 64 KiB. Just the soft limit is
  // lowered, because an unprivileged process could not raise the hard limit again.
  tight.rlim_cur = 64 * 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tight), 0);
  const int code = big->writeWtrs();
  // The limit goes back before any check runs, so a failing expectation cannot leave it in force
  // for later tests.
  setrlimit(RLIMIT_FSIZE, &old);
  EXPECT_EQ(code, kWtrsWriteFailed);
  EXPECT_STREQ(wavetableErrorMessage(code), "Cannot write the file !");
  // The old content must be intact byte for byte, so the writer may not truncate or overwrite the
  // target before the new data is complete.
  EXPECT_EQ(readBytes(path), before);
  // Nothing is left behind but the original.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);

  // A folder that does not exist cannot be opened.
  auto lost = patterned(dir.file("no/such/folder.wtrs"), 8, 32, 0);
  EXPECT_EQ(lost->writeWtrs(), kWtrsCannotOpen);
}

TEST(WtrsFile, SavingKeepsPermissionsAndFollowsLinks) {
  TempDir dir;
  const std::string real = dir.file("real.wtrs");
  auto t = patterned(real, 8, 32, 0);
  ASSERT_EQ(t->writeWtrs(), kWtrsOk);
  // A file replaced by a newly created one would normally get other permission bits, so this mode
  // shows whether the writer carries them over.
  ASSERT_EQ(chmod(real.c_str(), 0640), 0);
  std::filesystem::create_symlink(real, dir.file("link.wtrs"));
  t->setPath(dir.file("link.wtrs"));
  // A changed field marks the second save. Reading 9 from the real file at the end proves that the
  // data went through the link to its target.
  t->header.sections = 9;
  ASSERT_EQ(t->writeWtrs(), kWtrsOk);
  // is_symlink() looks at the link itself. Had the save put a new file in its place, this would be
  // false.
  EXPECT_TRUE(std::filesystem::is_symlink(dir.file("link.wtrs")));
  struct stat st {};
  ASSERT_EQ(stat(real.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  int code;
  EXPECT_EQ(readFile(real, code)->header.sections, 9);
}

}  // namespace
