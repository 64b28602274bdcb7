// Wavetable WAV files of other synthesizers: frames end to end, the frame size in a `clm ` chunk.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <optional>
#include <random>

#include "core/dsp/WavetableOperations.h"
#include "core/dsp/WavetableWavInterop.h"
#include "core/model/Sample.h"
#include "core/model/Wavetable.h"
#include "tests/core/TableFixtures.h"
#include "tests/core/TempDir.h"

namespace {

// A mono or interleaved WAV file; `clm`, when given, goes before the format
// chunk as the body of a `clm ` chunk (with its pad byte when odd).
std::vector<std::uint8_t> wavBytes(int tag, int channels, int bits, const std::vector<std::uint8_t>& data,
                                   const std::optional<std::string>& clm = std::nullopt) {
  ByteWriter body;
  body.text("WAVE");
  if (clm) {
    body.text("clm ").u32(static_cast<std::uint32_t>(clm->size()));
    body.bytes.insert(body.bytes.end(), clm->begin(), clm->end());
    if (clm->size() & 1) body.u8(0);
  }
  const int align = channels * bits / 8;
  body.text("fmt ").u32(16).u16(tag).u16(channels).u32(44100).u32(44100u * align).u16(align).u16(bits);
  body.text("data").u32(static_cast<std::uint32_t>(data.size()));
  body.bytes.insert(body.bytes.end(), data.begin(), data.end());
  ByteWriter file;
  file.text("RIFF").u32(static_cast<std::uint32_t>(body.bytes.size()));
  file.bytes.insert(file.bytes.end(), body.bytes.begin(), body.bytes.end());
  return file.bytes;
}

std::vector<std::uint8_t> pcm16(const std::vector<int>& values) {
  ByteWriter w;
  for (int v : values) w.u16(static_cast<unsigned>(v) & 0xFFFF);
  return w.bytes;
}

// `frames` periods of a sine of amplitude 8000 over frameSize samples, the
// amplitude of frame f scaled by (f + 1) / frames.
std::vector<int> sineFrames(int frameSize, int frames, int extra = 0) {
  std::vector<int> v;
  for (int f = 0; f < frames; ++f)
    for (int t = 0; t < frameSize; ++t)
      v.push_back(
          static_cast<int>(std::lround(8000.0 * (f + 1) / frames * std::sin(2 * std::numbers::pi * t / frameSize))));
  v.insert(v.end(), static_cast<std::size_t>(extra), 0);
  return v;
}

std::vector<std::int16_t> wavesOf(Wavetable& table) {
  table.rebuildExpanded();
  return {table.expanded(), table.expanded() + table.expandedLength()};
}

int largestDifference(const std::vector<std::int16_t>& a, const std::vector<std::int16_t>& b) {
  EXPECT_EQ(a.size(), b.size());
  int most = 0;
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) most = std::max(most, std::abs(a[i] - b[i]));
  return most;
}

// The largest distance of wave `wave` from amplitude * sin(2 pi harmonic k / n).
double distanceFromSine(Wavetable& table, int wave, int harmonic, double amplitude) {
  const auto waves = wavesOf(table);
  const int n = table.header.waveLength;
  double most = 0;
  for (int k = 0; k < n; ++k) {
    const double expected = amplitude * std::sin(2 * std::numbers::pi * harmonic * k / n);
    most = std::max(most, std::abs(waves[static_cast<std::size_t>(wave * n + k)] - expected));
  }
  return most;
}

// Full-scale noise: every harmonic up to the Nyquist frequency, the hardest
// case for a resampler and for the 16-bit range.
std::unique_ptr<Wavetable> noiseTable(int count, int n, std::uint8_t flags = 0) {
  auto table = makeTable(count, n, flags);
  std::mt19937 rng(static_cast<unsigned>(n * 31 + count));
  std::uniform_int_distribution<int> value(-32768, 32767);
  for (int i = 0; i < count; ++i)
    for (int k = table->storedWaveSize(); k < table->blockSize(); ++k)
      table->block(i)[k] = static_cast<std::int16_t>(value(rng));
  prepareLevels(*table);
  return table;
}

struct Chunk {
  std::string id;
  std::uint32_t size;
  std::string body;
};

// The chunks of a RIFF file in order, stepping over pad bytes.
std::vector<Chunk> chunksOf(const std::vector<std::uint8_t>& bytes) {
  std::vector<Chunk> chunks;
  for (std::size_t at = 12; at + 8 <= bytes.size();) {
    std::uint32_t size;
    std::memcpy(&size, bytes.data() + at + 4, 4);
    const std::size_t bodyEnd = std::min(bytes.size(), at + 8 + size);
    chunks.push_back({std::string(bytes.begin() + at, bytes.begin() + at + 4), size,
                      std::string(bytes.begin() + at + 8, bytes.begin() + bodyEnd)});
    at += 8 + size + (size & 1);
  }
  return chunks;
}

TEST(WavetableWavInterop, ExportThenImportGivesBackTheWaves) {
  TempDir dir;
  struct Case {
    const char* what;
    int n;
    std::uint8_t flags;
    int frameSize;     // 0: the wave length
    int largestError;  // in 16-bit steps
    const char* clm;
    int bits;
  } cases[] = {
      {"256 samples per frame", 256, 0, 0, 0, "<!>256 00000000 wavetable (ZT3 editor)", 16},
      {"half waves, written whole", 256, kFlagMirrorInvert, 0, 0, "<!>256 00000000 wavetable (ZT3 editor)", 16},
      {"256 through 2048", 256, 0, 2048, 1, "<!>2048 00000000 wavetable (ZT3 editor)", 32},
      {"32 through 2048", 32, 0, 2048, 1, "<!>2048 00000000 wavetable (ZT3 editor)", 32},
      {"1024 through 2048", 1024, 0, 2048, 1, "<!>2048 00000000 wavetable (ZT3 editor)", 32},
      {"256 through 600", 256, 0, 600, 1, "<!>600 00000000 wavetable (ZT3 editor)", 32},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto original = noiseTable(16, c.n, c.flags);
    const std::string path = dir.file("Noise table of sixteen waves.wav");
    ASSERT_EQ(exportWavetableWav(*original, path, {c.frameSize, true}), "");

    const auto bytes = readBytes(path);
    const auto chunks = chunksOf(bytes);
    ASSERT_EQ(chunks.size(), 3u);
    EXPECT_EQ(chunks[0].id, "fmt ");
    EXPECT_EQ(chunks[1].id, "clm ");
    EXPECT_EQ(chunks[1].body, c.clm);
    EXPECT_EQ(chunks[2].id, "data");
    const int frameSize = c.frameSize ? c.frameSize : c.n;
    EXPECT_EQ(chunks[2].size, 16u * frameSize * c.bits / 8);
    // Nothing after the data, and the RIFF size covers every chunk with its pad byte.
    std::uint32_t riffSize;
    std::memcpy(&riffSize, bytes.data() + 4, 4);
    EXPECT_EQ(riffSize + 8, bytes.size());

    const auto imported = importWavetableWav(path, {c.n, 0});
    ASSERT_TRUE(imported.table) << imported.error;
    EXPECT_TRUE(imported.warnings.empty()) << imported.warnings.front();
    EXPECT_EQ(imported.frameSize, frameSize);
    Wavetable& table = *imported.table;
    EXPECT_EQ(table.header.waveCount, 16);
    EXPECT_EQ(table.header.waveLength, c.n);
    EXPECT_EQ(table.header.flags, kQualitySmooth);
    EXPECT_STREQ(table.nameString(), "Noise table of s");
    EXPECT_FALSE(table.hasPath());
    EXPECT_LE(largestDifference(wavesOf(table), wavesOf(*original)), c.largestError);
    if (c.flags == 0 && c.largestError == 0) {
      // The very blocks, levels included, in their stored order.
      ASSERT_EQ(table.length, original->length);
      EXPECT_EQ(std::memcmp(table.data(), original->data(), table.length), 0);
    }
  }
}

TEST(WavetableWavInterop, ResamplingKeepsTheHarmonicsBothLengthsHold) {
  TempDir dir;
  struct Case {
    int frameSize, n;
    int kept;     // a harmonic both lengths hold: it must come through whole
    int dropped;  // one above the wave's Nyquist frequency: it must vanish, not fold back
  } cases[] = {
      {2048, 256, 3, 200},  // shrinking, both powers of two
      {600, 256, 7, 150},   // a frame that is not a power of two
      {256, 1024, 5, 0},    // growing
      {100, 128, 3, 0},     // growing from a frame that is not a power of two
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.frameSize) + " -> " + std::to_string(c.n));
    std::vector<int> values;
    for (int f = 0; f < 8; ++f)
      for (int t = 0; t < c.frameSize; ++t) {
        const double a = 2 * std::numbers::pi * t / c.frameSize;
        values.push_back(static_cast<int>(
            std::lround(10000 * std::sin(c.kept * a) + (c.dropped ? 10000 * std::sin(c.dropped * a) : 0.0))));
      }
    writeBytes(dir.file("h.wav"), wavBytes(1, 1, 16, pcm16(values)));
    const auto imported = importWavetableWav(dir.file("h.wav"), {c.n, c.frameSize});
    ASSERT_TRUE(imported.table) << imported.error;
    for (int wave : {0, 7}) EXPECT_LE(distanceFromSine(*imported.table, wave, c.kept, 10000), 2.0);
  }
}

TEST(WavetableWavInterop, FrameSizeFromTheClmChunkOrTheFile) {
  TempDir dir;
  struct Case {
    const char* what;
    std::optional<std::string> clm;
    int dataFrame;  // the period of the sine in the data
    int frames, extra;
    int requested;       // the frame size asked for, 0 for none
    int frameSize;       // expected; 0 when the file is refused
    const char* notice;  // a warning or the error, or "" for none
  } cases[] = {
      {"no chunk", std::nullopt, 2048, 8, 0, 0, 2048, ""},
      {"empty chunk", std::string(), 2048, 8, 0, 0, 2048, ""},
      {"the usual fields", "<!>256 00000000 wavetable", 256, 16, 0, 0, 256, ""},
      {"mark without number", "<!> 00000000", 2048, 8, 0, 0, 2048, "names no frame size"},
      {"no mark", "256 00000000", 2048, 8, 0, 0, 2048, "names no frame size"},
      {"number not dividing the data", "<!>1000", 1000, 8, 500, 0, 1000, "The last 500 samples"},
      {"huge number", "<!>99999999999999999999999", 2048, 8, 0, 0, 2048, "outside 16 to 16384"},
      {"zero", "<!>0", 2048, 8, 0, 0, 2048, "outside 16 to 16384"},
      {"more than the file", "<!>8192", 2048, 2, 0, 0, 2048, "more than the 4096 the file holds"},
      {"bytes that are no text after the number", std::string("<!>512\0\xff\x80\x01", 10), 512, 8, 0, 0, 512, ""},
      {"bytes that are no text before the mark", std::string("\xff\xfe<!>512", 8), 2048, 8, 0, 0, 2048,
       "names no frame size"},
      {"odd size and its pad byte", "<!>512 ab", 512, 8, 0, 0, 512, ""},
      {"asked for, over the chunk", "<!>2048", 256, 64, 0, 256, 256, ""},
      {"no chunk, not a multiple of 2048", std::nullopt, 1000, 5, 0, 0, 0, "not a whole number of 2048-sample frames"},
      {"no chunk, a single cycle", std::nullopt, 600, 1, 0, 0, 600, "repeated"},
      {"too short for a wave", std::nullopt, 10, 1, 0, 0, 0, "only 10 samples"},
      {"asked for more than the file", std::nullopt, 256, 2, 0, 1024, 0, "fewer than one frame of 1024"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    writeBytes(dir.file("f.wav"), wavBytes(1, 1, 16, pcm16(sineFrames(c.dataFrame, c.frames, c.extra)), c.clm));
    const auto imported = importWavetableWav(dir.file("f.wav"), {0, c.requested});
    std::string notices = imported.error;
    for (const auto& w : imported.warnings) notices += "\n" + w;
    if (*c.notice) {
      EXPECT_NE(notices.find(c.notice), std::string::npos) << notices;
    } else {
      EXPECT_EQ(notices, "");
    }
    if (c.frameSize == 0) {
      EXPECT_FALSE(imported.table);
      EXPECT_FALSE(imported.error.empty());
      continue;
    }
    ASSERT_TRUE(imported.table) << imported.error;
    EXPECT_EQ(imported.frameSize, c.frameSize);
    if (c.frameSize != c.dataFrame) continue;
    // The frames are the data's periods: the chunk, pad byte or not, left the data where it was.
    EXPECT_EQ(imported.frames, c.frames);
    const int last = imported.table->header.waveCount - 1;
    EXPECT_LE(distanceFromSine(*imported.table, last, 1, 8000), 3.0);
    EXPECT_LE(distanceFromSine(*imported.table, 0, 1, 8000.0 / c.frames), 3.0);
  }
}

// Every value a multiple of 256, so that even 8 bits hold it exactly.
TEST(WavetableWavInterop, EveryWidthAndFloatGiveTheSameWaves) {
  TempDir dir;
  std::vector<int> values;
  for (int f = 0; f < 8; ++f)
    for (int t = 0; t < 64; ++t)
      values.push_back(256 * static_cast<int>(std::lround((f + 1) * 15 * std::sin(2 * std::numbers::pi * t / 64))));
  struct Case {
    const char* what;
    int tag, channels, bits;
  } cases[] = {{"8-bit", 1, 1, 8},   {"16-bit", 1, 1, 16},       {"24-bit", 1, 1, 24},
               {"32-bit", 1, 1, 32}, {"32-bit float", 3, 1, 32}, {"16-bit stereo", 1, 2, 16}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ByteWriter data;
    for (int v : values) {
      for (int channel = 0; channel < c.channels; ++channel) {
        // The two channels of the stereo file mix to the value itself.
        const int value = c.channels == 2 ? v + (channel == 0 ? 100 : -100) : v;
        if (c.tag == 3) {
          data.f32(static_cast<float>(value) / 32768.0f);
        } else if (c.bits == 8) {
          data.u8(static_cast<unsigned>(value / 256 + 128));
        } else {
          const auto wide = static_cast<std::uint32_t>(value) << (c.bits - 16);
          for (int b = 0; b < c.bits / 8; ++b) data.u8((wide >> (8 * b)) & 0xFF);
        }
      }
    }
    writeBytes(dir.file("w.wav"), wavBytes(c.tag, c.channels, c.bits, data.bytes, "<!>64"));
    const auto imported = importWavetableWav(dir.file("w.wav"));
    ASSERT_TRUE(imported.table) << imported.error;
    EXPECT_EQ(imported.warnings.size(), c.channels == 2 ? 1u : 0u);
    EXPECT_EQ(imported.table->header.waveLength, 64);
    const auto waves = wavesOf(*imported.table);
    EXPECT_EQ(std::vector<int>(waves.begin(), waves.end()), values);
  }
}

TEST(WavetableWavInterop, AtMostASlotOfWavesAndAtLeastEight) {
  TempDir dir;
  struct Case {
    const char* what;
    int frameSize, frames, requestedLength;
    int waveLength, waves;
    const char* notice;
  } cases[] = {
      {"more frames than a slot holds", 256, 300, 256, 256, 256,
       "holds 300 frames; a user slot takes 256 waves of 256 samples, so the last 44 frames were left out."},
      {"the chosen length keeps every frame", 256, 300, 0, 128, 300, ""},
      {"long frames keep detail where room allows", 2048, 64, 0, 1024, 64, ""},
      {"more than the shortest waves hold", 32, 2100, 0, 32, 2048, "so the last 52 frames were left out."},
      {"fewer than eight", 256, 3, 0, 256, 8, "holds 3 frames; a wavetable has at least 8 waves"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    writeBytes(dir.file("s.wav"),
               wavBytes(1, 1, 16, pcm16(sineFrames(c.frameSize, c.frames)), "<!>" + std::to_string(c.frameSize)));
    const auto imported = importWavetableWav(dir.file("s.wav"), {c.requestedLength, 0});
    ASSERT_TRUE(imported.table) << imported.error;
    Wavetable& table = *imported.table;
    EXPECT_EQ(table.header.waveLength, c.waveLength);
    EXPECT_EQ(table.header.waveCount, c.waves);
    EXPECT_LE(table.length, static_cast<unsigned>(kUserSlotBytes));
    EXPECT_EQ(table.length, static_cast<unsigned>(table.dataSize()));
    std::string notices;
    for (const auto& w : imported.warnings) notices += w + "\n";
    if (*c.notice) {
      EXPECT_NE(notices.find(c.notice), std::string::npos) << notices;
    } else {
      EXPECT_EQ(notices, "");
    }
    // The frames kept are the first ones, in order: wave i's amplitude grows
    // with its frame, frames repeated in turn when there are too few.
    const int kept = std::min(c.frames, c.waves);
    for (int i : {0, c.waves / 2, c.waves - 1}) {
      const int frame = i * kept / c.waves;
      EXPECT_LE(distanceFromSine(table, i, 1, 8000.0 * (frame + 1) / c.frames), 3.0) << "wave " << i;
    }
  }
}

TEST(WavetableWavInterop, RefusalsAreMessagesAndLeaveFilesAlone) {
  TempDir dir;
  writeBytes(dir.file("junk.wav"), std::vector<std::uint8_t>(300, 7));
  writeBytes(dir.file("good.wav"), wavBytes(1, 1, 16, pcm16(sineFrames(256, 8)), "<!>256"));
  struct Case {
    const char* what;
    std::string path;
    WavetableWavImportOptions options;
    const char* error;
  } imports[] = {
      {"missing file", dir.file("missing.wav"), {}, "Cannot access the file !"},
      {"not a WAV file", dir.file("junk.wav"), {}, "Bad wave file format !"},
      {"a folder", dir.path(), {}, "not a regular file"},
      {"length not a power of two", dir.file("good.wav"), {100, 0}, "power of two from 32 to 1024"},
      {"length too long", dir.file("good.wav"), {2048, 0}, "power of two from 32 to 1024"},
      {"frame too short", dir.file("good.wav"), {0, 8}, "from 16 to 16384"},
  };
  for (const auto& c : imports) {
    SCOPED_TRACE(c.what);
    const auto imported = importWavetableWav(c.path, c.options);
    EXPECT_FALSE(imported.table);
    EXPECT_NE(imported.error.find(c.error), std::string::npos) << imported.error;
  }

  auto table = noiseTable(8, 64);
  auto speech = makeTable(8, 256, kFlagSpeech);
  Wavetable empty;
  const std::string kept = dir.file("kept.wav");
  writeBytes(kept, {1, 2, 3});
  struct Export {
    const char* what;
    const Wavetable* table;
    std::string path;
    int frameSize;
    const char* error;
  } exports[] = {
      {"speech", speech.get(), kept, 0, "A speech table holds no waves."},
      {"no waves", &empty, kept, 0, "The wavetable holds no waves."},
      {"frame too long", table.get(), kept, 20000, "from 16 to 16384"},
      {"missing folder", table.get(), dir.file("no/folder/t.wav"), 0, "Cannot access the file !"},
  };
  for (const auto& c : exports) {
    SCOPED_TRACE(c.what);
    EXPECT_NE(exportWavetableWav(*c.table, c.path, {c.frameSize, true}).find(c.error), std::string::npos);
  }
  EXPECT_EQ(readBytes(kept), (std::vector<std::uint8_t>{1, 2, 3}));
}

// Damaged wavetable files (run under the sanitizers as well): every import
// ends in a message or in a table that keeps the model's promises.
TEST(WavetableWavInterop, DamagedFilesGiveAMessageOrAGoodTable) {
  TempDir dir;
  auto table = noiseTable(12, 64);
  const std::string path = dir.file("d.wav");
  ASSERT_EQ(exportWavetableWav(*table, path, {256, true}), "");
  const auto intact = readBytes(path);
  std::mt19937 rng(2024);
  int imported = 0;
  for (int round = 0; round < 400; ++round) {
    auto bytes = intact;
    const int changes = 1 + static_cast<int>(rng() % 6);
    for (int i = 0; i < changes; ++i) {
      // Mostly the headers and the chunk text, where the reader decides things.
      const std::size_t at = rng() % 4 ? rng() % 100 : rng() % bytes.size();
      bytes[at] = rng() % 3 ? static_cast<std::uint8_t>(rng()) : static_cast<std::uint8_t>('0' + rng() % 10);
    }
    if (rng() % 4 == 0) bytes.resize(rng() % bytes.size());
    writeBytes(path, bytes);
    const auto result = importWavetableWav(path, {rng() % 2 ? 0 : 32, 0});
    if (!result.table) {
      EXPECT_FALSE(result.error.empty());
      continue;
    }
    ++imported;
    const Wavetable& t = *result.table;
    EXPECT_TRUE(t.isValid());
    EXPECT_EQ(t.length, static_cast<unsigned>(t.dataSize()));
    EXPECT_LE(t.length, static_cast<unsigned>(kUserSlotBytes));
  }
  // The mutations must leave enough files readable to reach past the reader.
  EXPECT_GT(imported, 40);
}

}  // namespace
