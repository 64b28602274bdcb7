// Hostile WAV files through the conversion into a wavetable: the reader, the
// choice of one channel as 16-bit values (floats converted), then both
// algorithms over the sound or the whole recording, at the wave length and
// count the input picks.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "core/dsp/S2WRegistry.h"
#include "core/dsp/S2WTrace.h"
#include "core/model/FileMessages.h"
#include "core/model/Sample.h"
#include "core/model/Wavetable.h"
#include "core/view/SampleEditor.h"
#include "core/view/WaveDisplayModel.h"
#include "tests/fuzz/FuzzTarget.h"
#include "tests/fuzz/SeedFiles.h"

namespace {

// The first byte of the input holds the settings; the WAV file follows.
//   bits 0-2: wave length 32 << (value % 6)
//   bits 3-4: the channel kept: mono mix, left, right (3 as mix)
//   bit 5:    the whole recording instead of where its sound lies
//   bits 6-7: most waves: as many as a table holds, 1, 8 or 64
// A conversion first reserves the table for the most waves it may make: as
// many as a table holds are 16 MB of cleared memory at 1024 samples a wave,
// for every input. The count is capped to keep that reservation small; a
// conversion that fills its table still stops early, as it would at 4096.
constexpr int kMaxTableSamples = 1 << 16;

struct Settings {
  int waveLength;
  Sample::ChannelChoice channel;
  bool whole;
  int count;
};

Settings settingsOf(std::uint8_t b) {
  static constexpr Sample::ChannelChoice kChannels[] = {Sample::ChannelChoice::MONO_MIX, Sample::ChannelChoice::LEFT,
                                                        Sample::ChannelChoice::RIGHT, Sample::ChannelChoice::MONO_MIX};
  static constexpr int kCounts[] = {SampleEditor::kUnlimitedCount, 1, 8, 64};
  const int waveLength = kMinWaveLength << ((b & 7) % 6);
  return {waveLength, kChannels[(b >> 3) & 3], ((b >> 5) & 1) != 0,
          std::min(kCounts[b >> 6], kMaxTableSamples / waveLength)};
}

std::uint8_t settingsByte(int lengthIndex, int channel, bool whole, int countIndex) {
  return static_cast<std::uint8_t>(lengthIndex | channel << 3 | (whole ? 1 << 5 : 0) | countIndex << 6);
}

// What every conversion must give for a range it can convert.
void checkConversion(const S2WAlgorithm& algorithm, const Sample& sample, const S2WParams& params) {
  S2WCounts counts;
  const auto table = algorithm.convert(sample, params, &counts);
  if (!table) __builtin_trap();
  const WavetableHeader& h = table->header;
  if (counts.waves != h.waveCount || counts.waves > params.count || counts.atonal > counts.waves) __builtin_trap();
  if (h.waveLength != params.waveLength || h.flags != kQualitySmooth ||
      table->length != static_cast<unsigned>(table->dataSize()) || table->capacity() < table->dataSize())
    __builtin_trap();
}

// A tone of 441 Hz at 44100 Hz with its octave, turning to noise in its
// last quarter; each channel a little out of phase with the one before.
std::vector<std::uint8_t> wavSeed(std::uint8_t settings, int format, int channels, int frames) {
  Sample s(fuzzInputPath());
  s.format = format;
  s.channelCount = channels;
  s.length = frames;
  s.allocate();
  std::uint32_t noise = 12345;
  for (int c = 0; c < channels; ++c) {
    for (int i = 0; i < frames; ++i) {
      const double phase = 2 * std::numbers::pi * i / 100.0;
      noise = noise * 1664525u + 1013904223u;
      const double v = i < frames * 3 / 4 ? 0.5 * std::sin(phase + c) + 0.25 * std::sin(2 * phase)
                                          : static_cast<double>(noise >> 8) / (1 << 24) - 0.5;
      if (format == Sample::kFormatFloat) {
        s.channelFloat(c)[i] = static_cast<float>(v);
      } else {
        s.channel16(c)[i] = static_cast<std::int16_t>(v * 32767);
      }
    }
  }
  s.writeWav();
  std::vector<std::uint8_t> seed = {settings};
  const auto file = scratchFileBytes();
  seed.insert(seed.end(), file.begin(), file.end());
  return seed;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A trace file rewritten by every conversion would take most of the time.
  static const bool untraced = [] {
    setTraceDirectory("");
    setTraceFallback(nullptr);
    return true;
  }();
  (void)untraced;
  if (size == 0) return -1;
  const Settings settings = settingsOf(data[0]);
  writeFuzzInput(data + 1, size - 1);
  Sample sample(fuzzInputPath());
  if (sample.readWav() != kWavOk) return 0;
  sample.keepOneChannel(settings.channel);

  // The range as the sample panel hands it over: the markers around the
  // sound, or dragged out to the ends of the recording.
  WaveDisplayModel display;
  SampleEditor editor(display);
  editor.show(&sample);
  editor.markSound();
  if (settings.whole) {
    display.setMarker(SampleEditor::kStartMarker, 0, SampleEditor::kStartMarker);
    display.setMarker(SampleEditor::kEndMarker, static_cast<float>(sample.length), SampleEditor::kEndMarker);
  }
  const S2WParams params = editor.conversionParams(settings.waveLength, settings.count);
  if (params.start >= params.stop) return 0;

  // The algorithms only read the recording.
  const std::int16_t* samples = sample.channel16(0);
  const std::vector<std::int16_t> before(samples, samples + sample.length);
  const S2WRegistry registry;
  for (int a = 0; a < S2WRegistry::kSize; ++a) checkConversion(registry.algorithm(a), sample, params);
  if (std::memcmp(before.data(), samples, before.size() * sizeof(std::int16_t)) != 0) __builtin_trap();
  return 0;
}

std::vector<std::vector<std::uint8_t>> fuzzSeeds() {
  // Long enough for the pitch analysis of 4096 samples and the hops of 512.
  return {wavSeed(settingsByte(0, 0, false, 0), Sample::kFormatFloat, 1, 4608),
          wavSeed(settingsByte(2, 2, true, 2), Sample::kFormatFloat, 2, 1500),
          wavSeed(settingsByte(5, 1, false, 0), Sample::kFormatInt16, 2, 2400),
          wavSeed(settingsByte(3, 0, true, 3), Sample::kFormatInt16, 1, 700)};
}
