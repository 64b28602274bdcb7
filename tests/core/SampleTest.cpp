/*
 * Builds WAV files byte by byte in memory, stores them in a temporary directory and checks what
 * Sample makes of them, then checks writing, channel operations, conversion and allocation on
 * samples filled by hand. A format chunk body comes from formatChunk() or extensibleChunk(),
 * wavWithFormat() wraps it with the data into a RIFF file, and readWavBytes() passes the result
 * through readWav(). Tests on filled samples set format, channel count and length before
 * allocate(), and touch channel values only after it succeeds. The tests share no state, since
 * they make their own samples and, where files are needed, their own directory.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>

#include "core/model/FileMessages.h"
#include "core/model/Sample.h"
#include "tests/core/TempDir.h"

namespace {

// A WAV file with the given format chunk body and data bytes; `extra`
// chunks go between "WAVE" and "fmt ".
std::vector<std::uint8_t> wavWithFormat(const std::vector<std::uint8_t>& fmt, const std::vector<std::uint8_t>& data,
                                        const std::vector<std::uint8_t>& extra = {}, std::uint32_t declaredData = 0) {
  // The body is built first because the RIFF size in front of it counts all that follows that
  // field, "WAVE" included. No padding is added here, so an odd-sized chunk in `extra` must bring
  // its own pad byte.
  ByteWriter body;
  body.text("WAVE");
  body.bytes.insert(body.bytes.end(), extra.begin(), extra.end());
  body.text("fmt ").u32(static_cast<std::uint32_t>(fmt.size()));
  body.bytes.insert(body.bytes.end(), fmt.begin(), fmt.end());
  // A declaredData of 0 means the true size; another value lets the header claim more or less than
  // the file holds.
  body.text("data").u32(declaredData ? declaredData : static_cast<std::uint32_t>(data.size()));
  body.bytes.insert(body.bytes.end(), data.begin(), data.end());
  ByteWriter file;
  file.text("RIFF").u32(static_cast<std::uint32_t>(body.bytes.size()));
  file.bytes.insert(file.bytes.end(), body.bytes.begin(), body.bytes.end());
  return file.bytes;
}

// The plain 16-byte format chunk; the block alignment follows from the bits
// unless given.
ByteWriter formatChunk(int tag, int channels, std::uint32_t rate, int bits, int align = -1) {
  // The division drops any remainder: 12 bits in one channel would give 1 byte, so tests with
  // narrow values in wider containers pass the alignment themselves.
  if (align < 0) align = channels * bits / 8;
  ByteWriter fmt;
  fmt.u16(tag).u16(channels).u32(rate).u32(rate * align).u16(align).u16(bits);
  return fmt;
}

// The extensible format chunk: container bits, valid bits and the sub-format
// (a standard format tag followed by the usual GUID tail, unless `tail` is false).
ByteWriter extensibleChunk(int channels, int bits, int validBits, int subFormat, bool tail = true) {
  ByteWriter fmt = formatChunk(0xFFFE, channels, 48000, bits);
  // The extension size of 22 covers what follows it: 2 bytes of valid bits, 4 of speaker mask and
  // 16 of sub-format, for a chunk of 40 bytes. The mask is front centre for mono and front left
  // plus right otherwise.
  fmt.u16(22).u16(validBits).u32(channels == 1 ? 4 : 3).u16(subFormat).u16(0);
  for (unsigned b : {0x00u, 0x00u, 0x10u, 0x00u, 0x80u, 0x00u, 0x00u, 0xAAu, 0x00u, 0x38u, 0x9Bu, 0x71u})
    fmt.u8(tail ? b : 0x5A);
  return fmt;
}

// Shortcut for the plain format chunk with derived alignment; a test that needs a special
// alignment or the extensible form calls wavWithFormat() directly.
std::vector<std::uint8_t> wavFile(int tag, int channels, std::uint32_t rate, int bits,
                                  const std::vector<std::uint8_t>& data, const std::vector<std::uint8_t>& extra = {},
                                  std::uint32_t declaredData = 0) {
  return wavWithFormat(formatChunk(tag, channels, rate, bits).bytes, data, extra, declaredData);
}

// The result code travels with the sample, so a test can check it before looking at the values.
// The caller owns the sample.
struct ReadResult {
  int code;
  std::unique_ptr<Sample> sample;
};

// The file name is the same on each call, so a test that loops over cases reuses one file in its
// directory.
ReadResult readWavBytes(const TempDir& dir, const std::vector<std::uint8_t>& bytes) {
  const std::string path = dir.file("in.wav");
  writeBytes(path, bytes);
  auto s = std::make_unique<Sample>(path);
  const int code = s->readWav();
  return {code, std::move(s)};
}

TEST(WavFile, IntegerWidthsKeepTheirTopSixteenBits) {
  TempDir dir;
  // Bytes are little-endian. 8-bit values are unsigned around 128, so 255 becomes 127 * 256 =
  // 32512; wider ones are signed and lose their low bytes, as 0x123456 becomes 0x1234.
  struct Case {
    int bits;
    std::vector<std::uint8_t> data;
    std::vector<int> expected;
  } cases[] = {
      {8, {0, 128, 255}, {-32768, 0, 32512}},
      {16, {0x34, 0x12, 0xFF, 0xFF, 0x00, 0x80}, {0x1234, -1, -32768}},
      {24, {0x56, 0x34, 0x12, 0xFF, 0xFF, 0xFF}, {0x1234, -1}},
      {32, {0x78, 0x56, 0x34, 0x12, 0x00, 0x00, 0x00, 0x80}, {0x1234, -32768}},
  };
  for (const auto& c : cases) {
    auto r = readWavBytes(dir, wavFile(1, 1, 22050, c.bits, c.data));
    ASSERT_EQ(r.code, kWavOk) << c.bits;
    EXPECT_EQ(r.sample->format, Sample::kFormatInt16);
    EXPECT_EQ(r.sample->sampleRate, 22050);
    // The length must match before the loop, which would otherwise index past the frames that were
    // read.
    ASSERT_EQ(r.sample->length, static_cast<int>(c.expected.size())) << c.bits;
    for (std::size_t i = 0; i < c.expected.size(); ++i) EXPECT_EQ(r.sample->channel16(0)[i], c.expected[i]) << c.bits;
  }
}

TEST(WavFile, ContainersAndExtensibleFormatsAsRecordersWriteThem) {
  TempDir dir;
  // The alignment, not the bit count, gives the container size: 20 bits in stereo with 6 bytes a
  // frame means 3 bytes a value, and 0x123450 gives 0x1234.
  const struct Case {
    const char* what;
    std::vector<std::uint8_t> fmt, data;
    int channels;
    std::vector<int> expected;  // frame by frame, channel by channel
  } cases[] = {
      // Narrow values sit in the top bits of their container.
      {"12 bits in 16", formatChunk(1, 1, 44100, 12, 2).bytes, {0x30, 0x12, 0xF0, 0xFF}, 1, {0x1230, -16}},
      {"20 bits in 24", formatChunk(1, 2, 44100, 20, 6).bytes, {0x50, 0x34, 0x12, 0xF0, 0xFF, 0xFF}, 2, {0x1234, -1}},
      {"24 bits in 32", formatChunk(1, 1, 44100, 24, 4).bytes, {0x00, 0x56, 0x34, 0x12}, 1, {0x1234}},
      {"extensible 24-bit",
       extensibleChunk(1, 24, 24, 1).bytes,
       {0x56, 0x34, 0x12, 0x00, 0x00, 0x80},
       1,
       {0x1234, -32768}},
      {"extensible 20 of 24 bits",
       extensibleChunk(2, 24, 20, 1).bytes,
       {0x50, 0x34, 0x12, 0x00, 0x00, 0x80},
       2,
       {0x1234, -32768}},
  };
  for (const auto& c : cases) {
    auto r = readWavBytes(dir, wavWithFormat(c.fmt, c.data));
    ASSERT_EQ(r.code, kWavOk) << c.what;
    EXPECT_EQ(r.sample->format, Sample::kFormatInt16) << c.what;
    ASSERT_EQ(r.sample->channelCount, c.channels) << c.what;
    ASSERT_EQ(r.sample->length * c.channels, static_cast<int>(c.expected.size())) << c.what;
    // Expected values are interleaved, so i % channels picks the channel and i / channels the
    // frame: with two channels, i = 1 is channel 1 of frame 0.
    for (std::size_t i = 0; i < c.expected.size(); ++i)
      EXPECT_EQ(r.sample->channel16(static_cast<int>(i) % c.channels)[i / c.channels], c.expected[i]) << c.what;
  }

  // Sub-format 3 selects float, so the values must come back unconverted; the rate of 48000 is the
  // one extensibleChunk() fixes.
  ByteWriter floats;
  floats.f32(0.5f).f32(-0.25f);
  auto r = readWavBytes(dir, wavWithFormat(extensibleChunk(1, 32, 32, 3).bytes, floats.bytes));
  ASSERT_EQ(r.code, kWavOk);
  EXPECT_EQ(r.sample->format, Sample::kFormatFloat);
  EXPECT_EQ(r.sample->sampleRate, 48000);
  ASSERT_EQ(r.sample->length, 2);
  EXPECT_EQ(r.sample->channelFloat(0)[1], -0.25f);
}

TEST(WavFile, FloatIsKeptAsItIs) {
  TempDir dir;
  ByteWriter data;
  // Two interleaved frames. The -1.5 shows that reading does not clip to the -1 to 1 range, and
  // exact comparison holds even for 1e-3 because the bits are only carried over.
  data.f32(0.25f).f32(-1.5f).f32(1e-3f).f32(0.75f);
  auto r = readWavBytes(dir, wavFile(3, 2, 48000, 32, data.bytes));
  ASSERT_EQ(r.code, kWavOk);
  EXPECT_EQ(r.sample->format, Sample::kFormatFloat);
  ASSERT_EQ(r.sample->length, 2);
  EXPECT_EQ(r.sample->channelFloat(0)[0], 0.25f);
  EXPECT_EQ(r.sample->channelFloat(1)[0], -1.5f);
  EXPECT_EQ(r.sample->channelFloat(0)[1], 1e-3f);
  EXPECT_EQ(r.sample->channelFloat(1)[1], 0.75f);
}

TEST(WavFile, OddSizedChunkBeforeFormatIsSkipped) {
  TempDir dir;
  ByteWriter list;
  // The size field says 5 but the chunk body takes 6 bytes; a reader that ignored the padding
  // would look for the next chunk name one byte too early.
  list.text("LIST").u32(5).text("INFOx").u8(0);  // odd size: one pad byte
  auto r = readWavBytes(dir, wavFile(1, 1, 44100, 16, {1, 0, 2, 0}, list.bytes));
  ASSERT_EQ(r.code, kWavOk);
  ASSERT_EQ(r.sample->length, 2);
  EXPECT_EQ(r.sample->channel16(0)[1], 2);
}

TEST(WavFile, RefusedFiles) {
  TempDir dir;
  const std::vector<std::uint8_t> four = {0, 0, 0, 0};
  auto noData = wavFile(1, 1, 44100, 16, four);
  // 12 bytes are the 8-byte chunk header and the 4 data bytes, which leaves 36.
  noData.resize(noData.size() - 12);  // drop the data chunk
  // The RIFF size leaves out its own 8-byte header, so it becomes 28. That fits the low byte, and
  // the upper three are already 0.
  noData[4] = static_cast<std::uint8_t>(noData.size() - 8);
  // The 40-bit and 64-bit cases carry one whole frame, 5 and 8 bytes, so that a lack of data
  // cannot be the reason for refusing them.
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
  } cases[] = {
      {"ADPCM", wavFile(2, 1, 44100, 4, four)},
      {"extensible without its extension", wavFile(0xFFFE, 1, 44100, 16, four)},
      {"extensible ADPCM", wavWithFormat(extensibleChunk(1, 16, 16, 2).bytes, four)},
      {"extensible of another family", wavWithFormat(extensibleChunk(1, 16, 16, 1, false).bytes, four)},
      {"more valid bits than the container", wavWithFormat(extensibleChunk(1, 16, 24, 1).bytes, four)},
      {"rate 0", wavFile(1, 1, 0, 16, four)},
      {"rate above 2^31", wavFile(1, 1, 0x80000000u, 16, four)},
      {"channels but no whole frame", wavFile(1, 2, 44100, 16, {1, 2})},
      {"alignment that splits a frame", wavWithFormat(formatChunk(1, 2, 44100, 12, 3).bytes, {0, 0, 0})},
      {"no data chunk", noData},
      {"no channels", wavFile(1, 0, 44100, 16, four)},
      {"under 8 bits", wavFile(1, 1, 44100, 4, four)},
      {"40-bit integers", wavFile(1, 1, 44100, 40, {0, 0, 0, 0, 0})},
      {"64-bit floats", wavFile(3, 1, 44100, 64, {0, 0, 0, 0, 0, 0, 0, 0})},
      {"16-bit floats", wavFile(3, 1, 44100, 16, four)},
      {"empty data", wavFile(1, 1, 44100, 16, {})},
      {"not RIFF", std::vector<std::uint8_t>(64, 'x')},
      {"RIFF but not WAVE", ByteWriter().text("RIFF").u32(4).text("AVI ").bytes},
  };
  for (const auto& c : cases) EXPECT_EQ(readWavBytes(dir, c.bytes).code, kWavBadFormat) << c.what;
  // A file that cannot be opened has its own code, apart from one whose contents are refused.
  Sample missing(dir.file("missing.wav"));
  EXPECT_EQ(missing.readWav(), kWavCannotOpen);
  EXPECT_STREQ(waveErrorMessage(kWavBadFormat), "Bad wave file format !");
}

TEST(WavFile, LengthCountsWholeFramesPresent) {
  TempDir dir;
  std::vector<std::uint8_t> ten(10, 1);
  // A stereo 16-bit frame takes 4 bytes, so 10 bytes hold two frames and the last 2 bytes are
  // dropped.
  auto r = readWavBytes(dir, wavFile(1, 2, 44100, 16, ten));
  ASSERT_EQ(r.code, kWavOk);
  EXPECT_EQ(r.sample->length, 2);
  EXPECT_EQ(r.sample->channelCount, 2);

  // The data chunk claims a million bytes; the file holds six frames.
  std::vector<std::uint8_t> six(12, 0);
  // Marks the last frame, so the test shows that reading reaches the very end of the data.
  six[10] = 0x34;
  six[11] = 0x12;
  r = readWavBytes(dir, wavFile(1, 1, 44100, 16, six, {}, 1000000));
  ASSERT_EQ(r.code, kWavOk);
  ASSERT_EQ(r.sample->length, 6);
  EXPECT_EQ(r.sample->channel16(0)[5], 0x1234);
}

TEST(WavFile, WritesTheClassicHeaderAndReadsBack) {
  TempDir dir;
  Sample s(dir.file("out.wav"));
  s.format = Sample::kFormatInt16;
  s.channelCount = 2;
  s.sampleRate = 48000;
  s.length = 3;
  ASSERT_EQ(s.allocate(), kWavOk);
  for (int i = 0; i < 3; ++i) {
    s.channel16(0)[i] = static_cast<std::int16_t>(100 + i);
    s.channel16(1)[i] = static_cast<std::int16_t>(-100 - i);
  }
  ASSERT_EQ(s.writeWav(), kWavOk);
  const auto bytes = readBytes(dir.file("out.wav"));
  // 44 header bytes plus 3 frames of 4 bytes.
  ASSERT_EQ(bytes.size(), 56u);
  std::uint32_t byteRate;
  // The byte rate sits at offset 28: 48000 frames of 4 bytes give 192000.
  std::memcpy(&byteRate, bytes.data() + 28, 4);
  EXPECT_EQ(byteRate, 192000u);
  EXPECT_EQ(bytes[32], 4);  // block align
  EXPECT_EQ(std::memcmp(bytes.data() + 36, "data", 4), 0);
  EXPECT_EQ(bytes[44], 100);
  // Samples start at 44 with the channels interleaved, so 46 is the low byte of the first right
  // value.
  EXPECT_EQ(static_cast<std::int8_t>(bytes[46]), -100);

  Sample back(dir.file("out.wav"));
  ASSERT_EQ(back.readWav(), kWavOk);
  EXPECT_EQ(back.length, 3);
  EXPECT_EQ(back.channel16(1)[2], -102);

  // The sample rate keeps its default here, and reading back succeeds, so that default must be one
  // readWav() accepts; it refuses 0.
  Sample f(dir.file("float.wav"));
  f.format = Sample::kFormatFloat;
  f.channelCount = 1;
  f.length = 2;
  ASSERT_EQ(f.allocate(), kWavOk);
  f.channelFloat(0)[1] = -0.125f;
  ASSERT_EQ(f.writeWav(), kWavOk);
  Sample fb(dir.file("float.wav"));
  ASSERT_EQ(fb.readWav(), kWavOk);
  EXPECT_EQ(fb.format, Sample::kFormatFloat);
  EXPECT_EQ(fb.channelFloat(0)[1], -0.125f);

  // The sample is also empty, yet the code reported is the one for the path.
  Sample nowhere(dir.file("no/folder.wav"));
  EXPECT_EQ(nowhere.writeWav(), kWavCannotOpen);
}

TEST(Sample, ChannelOperations) {
  Sample s;
  s.format = Sample::kFormatInt16;
  s.channelCount = 2;
  s.length = 2;
  ASSERT_EQ(s.allocate(), kWavOk);
  s.channel16(0)[0] = 3;
  s.channel16(1)[0] = -4;
  s.channel16(0)[1] = 7;
  s.channel16(1)[1] = 9;
  // After the swap the frames are (-4, 3) and (9, 7); the mix then puts the averages 0 and 8 into
  // channel 0.
  s.reverseChannels();
  EXPECT_EQ(s.channel16(0)[0], -4);
  s.mixToMono();
  EXPECT_EQ(s.channel16(0)[0], 0);  // -1/2 truncates toward zero
  EXPECT_EQ(s.channel16(0)[1], 8);
  EXPECT_EQ(s.channel16(1)[1], 7);  // other channels untouched
  EXPECT_EQ(s.channelCount, 2);

  // Length and channel count are not enough: allocate() refuses a sample whose format was never
  // set.
  Sample none;
  none.length = 4;
  none.channelCount = 1;
  EXPECT_EQ(none.allocate(), kWavBadFormat);

  s.release();
  EXPECT_EQ(s.length, 0);
  EXPECT_EQ(s.capacity(), 0);
  EXPECT_EQ(s.channelCount, 0);
}

TEST(Sample, FloatsBecomeSixteenBitValues) {
  // Values scale by 32768, round to the nearest integer and clip to the 16-bit range, and NaN
  // becomes 0. So 0.75 / 32768 gives 1, while 1e-5 scales to about 0.33 and gives 0.
  const float values[] = {0.5f, -1.0f, 1.0f, 2.0f, -3.0f, 1e-5f, -0.25f / 32768, std::nanf(""), 0.75f / 32768};
  const std::int16_t expected[] = {16384, -32768, 32767, 32767, -32768, 0, 0, 0, 1};
  // Listed separately because the range is lopsided: -1.0 gives -32768, but its negation clips to
  // 32767.
  const std::int16_t negated[] = {-16384, 32767, -32768, -32768, 32767, 0, 0, 0, -1};
  const int n = static_cast<int>(std::size(values));
  Sample s;
  s.format = Sample::kFormatFloat;
  s.channelCount = 2;
  s.length = n;
  ASSERT_EQ(s.allocate(), kWavOk);
  for (int i = 0; i < n; ++i) {
    s.channelFloat(0)[i] = values[i];
    s.channelFloat(1)[i] = -values[i];
  }
  s.convertToInt16();
  EXPECT_EQ(s.format, Sample::kFormatInt16);
  for (int i = 0; i < n; ++i) {
    EXPECT_EQ(s.channel16(0)[i], expected[i]) << i;
    EXPECT_EQ(s.channel16(1)[i], negated[i]) << i;
  }
  // A 16-bit sample stays as it is.
  s.channel16(0)[0] = 1234;
  s.convertToInt16();
  EXPECT_EQ(s.channel16(0)[0], 1234);
}

TEST(Sample, AllocateGrowsAndKeepsValues) {
  Sample s;
  s.format = Sample::kFormatFloat;
  s.channelCount = 1;
  s.length = 4;
  ASSERT_EQ(s.allocate(), kWavOk);
  s.channelFloat(0)[3] = 2.5f;
  // Only the length changes before the second allocate(). The channel is fetched again afterwards
  // instead of keeping an earlier pointer, as growing may move the storage.
  s.length = 1000;
  ASSERT_EQ(s.allocate(), kWavOk);
  EXPECT_EQ(s.capacity(), 1000);
  EXPECT_EQ(s.channelFloat(0)[3], 2.5f);
}

}  // namespace
