/*
 * Converts between a WAV file of single-cycle frames and the editor's wavetable, in both
 * directions. Import reads the file, mixes it to one channel, settles the frame size, then the
 * wave length and wave count, and only then allocates a table, resamples one frame into each block
 * and prepares the levels. Export runs the other way, from the stored blocks through natural order
 * to one mono file. Samples travel between the two formats as floats in 16-bit steps. Doubtful
 * input adds a warning and the import goes on; a failure fills the error text and leaves the table
 * null.
 */
#include "core/dsp/WavetableWavInterop.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "core/dsp/CycleResampling.h"
#include "core/dsp/WavetableOperations.h"
#include "core/model/FileMessages.h"
#include "core/model/Sample.h"
#include "core/model/Wavetable.h"

namespace {

constexpr std::string_view kClmMark = "<!>";
// The leading space matters: clmFrameSize reads digits until the first other character, so without
// it the zeros of the flags field would run into the frame size.
constexpr const char* kClmTail = " 00000000 wavetable (ZT3 editor)";
// Import takes no account of the sample rate, so this value has no influence on reading an
// exported file back.
constexpr int kExportSampleRate = 44100;
// A 16-bit step in the floats of a WAV file.
constexpr float kFullScale = 32768.0f;
constexpr std::size_t kNameRoom = sizeof(WavetableHeader::name);

std::string decimal(long long value) { return std::to_string(value); }

// Takes a long long so that a number from the clm text can be tested before it is narrowed to int.
bool isFrameSize(long long n) { return n >= kMinFrameSize && n <= kMaxFrameSize; }

std::string frameSizeRangeMessage() {
  return "The frame size must be from " + decimal(kMinFrameSize) + " to " + decimal(kMaxFrameSize) + " samples.";
}

// Waves of n samples that a user slot holds: a full-wave block keeps the
// levels beside the wave, 2n values of 2 bytes.
int wavesPerSlot(int n) { return kUserSlotBytes / (4 * n); }

// The number right after the mark: -1 when the text names none, a value
// past kMaxFrameSize for any number too long to hold.
long long clmFrameSize(std::string_view clm) {
  if (clm.substr(0, kClmMark.size()) != kClmMark) return -1;
  const std::string_view rest = clm.substr(kClmMark.size());
  // find_first_not_of gives npos when the digits run to the end of the text; min turns that into
  // the text's length.
  const std::size_t digits = std::min(rest.find_first_not_of("0123456789"), rest.size());
  if (digits == 0) return -1;
  long long value = 0;
  const std::errc outcome = std::from_chars(rest.data(), rest.data() + digits, value).ec;
  // On overflow from_chars leaves value at 0, so the error code has to decide. One past the
  // maximum makes the caller report a size out of range instead of a missing number.
  return outcome == std::errc() ? value : static_cast<long long>(kMaxFrameSize) + 1;
}

// Samples per frame, as WavetableWavImportOptions::frameSize says; 0 with
// result.error set when none can be had.
int chooseFrameSize(int samples, std::string_view clm, int requested, WavetableWavImport& result) {
  // An explicit request takes precedence over the chunk and does not fall back to it: one that
  // exceeds the file is an error.
  if (requested > 0) {
    if (requested <= samples) return requested;
    result.error =
        "The file holds " + decimal(samples) + " samples, fewer than one frame of " + decimal(requested) + ".";
    return 0;
  }
  if (!clm.empty()) {
    // A chunk that cannot be used costs only a warning; control then falls through to the rules
    // for a file without one.
    const long long named = clmFrameSize(clm);
    if (named < 0) {
      result.warnings.push_back("The file's clm chunk names no frame size; it was ignored.");
    } else if (!isFrameSize(named)) {
      result.warnings.push_back("The file's clm chunk names a frame size outside " + decimal(kMinFrameSize) + " to " +
                                decimal(kMaxFrameSize) + " samples; it was ignored.");
    } else if (named > samples) {
      result.warnings.push_back("The file's clm chunk names frames of " + decimal(named) + " samples, more than the " +
                                decimal(samples) + " the file holds; it was ignored.");
    } else {
      return static_cast<int>(named);
    }
  }
  // With no usable chunk, 6144 samples give three frames of 2048, 600 samples become one frame of
  // 600, and 3000 samples are refused.
  if (samples % kDefaultFrameSize == 0) return kDefaultFrameSize;
  // A file shorter than one frame is taken for a single cycle, as the
  // single-cycle collections musicians use come without any chunk.
  if (samples < kDefaultFrameSize && samples >= kMinFrameSize) return samples;
  if (samples < kMinFrameSize) {
    result.error = "The file holds only " + decimal(samples) + " samples, too few for a wave.";
  } else {
    result.error = "The file does not name its frame size, and its " + decimal(samples) +
                   " samples are not a whole number of " + decimal(kDefaultFrameSize) +
                   "-sample frames; the frame size must be given.";
  }
  return 0;
}

// The first loop halves n while the half still covers a frame: 256 samples lead from 1024 through
// 512 to 256, while 600 stay at 1024 because 512 would be too short. The second trades length for
// room, since each halving doubles wavesPerSlot. It can stop at kMinWaveLength with frames still
// left over, which the caller then drops.
int chooseWaveLength(int frameSize, int frames) {
  int n = kMaxWaveLength;
  while (n > kMinWaveLength && n / 2 >= frameSize) n /= 2;
  while (n > kMinWaveLength && frames > wavesPerSlot(n)) n /= 2;
  return n;
}

// The frame's values in 16-bit steps; what is no number becomes silence
// rather than spreading over the whole wave.
void frameValues(const Sample& sample, int first, int count, std::vector<float>& out) {
  // The caller passes the same vector for each frame, so its storage is reused.
  out.resize(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    // Only channel 0 is read, so a file of several channels must be mixed down first. The finite
    // test comes after the scaling and thus also catches a float that overflows when multiplied.
    const float v = sample.format == Sample::kFormatFloat ? sample.channelFloat(0)[first + i] * kFullScale
                                                          : static_cast<float>(sample.channel16(0)[first + i]);
    out[static_cast<std::size_t>(i)] = std::isfinite(v) ? v : 0.0f;
  }
}

std::int16_t nearestStep(float v) {
  // Clamping has to precede the cast, because converting a float outside the 16-bit range is
  // undefined and resampling can overshoot full scale. In the default rounding mode ties go to the
  // even step: 2.5 becomes 2.
  return static_cast<std::int16_t>(std::clamp(std::nearbyint(v), -32768.0f, 32767.0f));
}

std::string wavMessage(int code) {
  const char* message = waveErrorMessage(code);
  return message ? message : "Cannot access the file !";
}

}  // namespace

bool isWavetableWav(const std::string& path) {
  Sample sample(path);
  std::string clm;
  // The test for a positive number rejects both a missing number (-1) and a named size of zero. A
  // size beyond kMaxFrameSize still counts here, although import would ignore it with a warning.
  return sample.readWav(&clm) == kWavOk && clmFrameSize(clm) > 0;
}

WavetableWavImport importWavetableWav(const std::string& path, const WavetableWavImportOptions& options) {
  WavetableWavImport result;
  if (options.waveLength != 0 && !isPowerOfTwoWaveLength(options.waveLength)) {
    result.error = "The wave length must be a power of two from 32 to 1024.";
    return result;
  }
  if (options.frameSize != 0 && !isFrameSize(options.frameSize)) {
    result.error = frameSizeRangeMessage();
    return result;
  }
  Sample sample(path);
  std::string clm;
  const int code = sample.readWav(&clm);
  if (code != kWavOk) {
    result.error = wavMessage(code);
    return result;
  }
  if (sample.channelCount > 1) {
    result.warnings.push_back("The file's " + decimal(sample.channelCount) + " channels were mixed into one.");
    sample.mixToMono();
  }

  const int frameSize = chooseFrameSize(sample.length, clm, options.frameSize, result);
  if (frameSize == 0) return result;
  // The division drops a partial frame: 5000 samples at a requested 2048 give 2 frames and a rest
  // of 904.
  const int frames = sample.length / frameSize;
  result.frameSize = frameSize;
  result.frames = frames;
  if (const int rest = sample.length % frameSize; rest != 0)
    result.warnings.push_back("The last " + decimal(rest) + " samples do not fill a frame of " + decimal(frameSize) +
                              " and were left out.");

  const int n = options.waveLength != 0 ? options.waveLength : chooseWaveLength(frameSize, frames);
  // A wave length set by the caller is kept even if it costs frames; a chosen one loses frames
  // only when the shortest length is still too long for them all.
  const int kept = std::min(frames, wavesPerSlot(n));
  if (kept < frames)
    result.warnings.push_back("The file holds " + decimal(frames) + " frames; a user slot takes " + decimal(kept) +
                              " waves of " + decimal(n) + " samples, so the last " + decimal(frames - kept) +
                              " frames were left out.");
  const int waves = std::max(kept, kMinWaveCount);
  if (waves > kept)
    result.warnings.push_back("The file holds " + decimal(kept) + (kept == 1 ? " frame" : " frames") +
                              "; a wavetable has at least " + decimal(kMinWaveCount) + " waves, so " +
                              (kept == 1 ? "it was repeated." : "each frame was repeated in turn."));

  // The table stays local until it is complete, so the early return below leaves result.table
  // null.
  auto table = std::make_unique<Wavetable>();
  table->header.waveCount = static_cast<std::uint16_t>(waves);
  table->header.waveLength = static_cast<std::uint16_t>(n);
  table->header.flags = kQualitySmooth;
  if (table->reserve() != kWtrsOk) {
    result.error = wavetableErrorMessage(kWtrsNoMemory);
    return result;
  }
  table->length = static_cast<unsigned>(table->dataSize());
  std::vector<float> frame, wave(static_cast<std::size_t>(n));
  for (int i = 0; i < waves; ++i) {
    // Spreads the kept frames evenly in file order: 3 frames over 8 waves give sources 0, 0, 0, 1,
    // 1, 1, 2, 2. When nothing is repeated, source equals i.
    const int source = static_cast<int>(static_cast<long long>(i) * kept / waves);
    frameValues(sample, source * frameSize, frameSize, frame);
    resampleCycle(frame.data(), frameSize, wave.data(), n);
    // The wave part of a full-wave block, in natural order; the levels are built below.
    std::transform(wave.begin(), wave.end(), table->block(i) + n, nearestStep);
  }
  // Must run once, after all the waves are written: it builds the levels from the natural order
  // and then rotates each block, so a second call would start from rotated waves. The checksum
  // follows because this step changes the samples.
  prepareLevels(*table);
  table->updateCrc();
  table->setName(std::filesystem::path(path).stem().string().substr(0, kNameRoom));
  result.table = std::move(table);
  return result;
}

std::string exportWavetableWav(const Wavetable& table, const std::string& path,
                               const WavetableWavExportOptions& options) {
  if (table.isSpeech()) return "A speech table holds no waves.";
  const int n = table.header.waveLength;
  const int count = table.header.waveCount;
  // The header's counts are not taken on faith: a buffer smaller than they imply is refused before
  // any wave is read.
  if (count == 0 || n == 0 || !table.data() || table.capacity() < table.dataSize())
    return "The wavetable holds no waves.";
  const int frameSize = options.frameSize != 0 ? options.frameSize : n;
  if (!isFrameSize(frameSize)) return frameSizeRangeMessage();

  const bool resampled = frameSize != n;
  Sample sample(path);
  sample.format = resampled ? Sample::kFormatFloat : Sample::kFormatInt16;
  sample.channelCount = 1;
  sample.sampleRate = kExportSampleRate;
  // The largest frame size, 16384, times a 16-bit wave count still fits a 32-bit int.
  sample.length = count * frameSize;
  if (sample.allocate() != kWavOk) return wavMessage(kWavNoMemory);

  std::vector<std::int16_t> wave(static_cast<std::size_t>(n));
  std::vector<float> values(static_cast<std::size_t>(n)), frame(static_cast<std::size_t>(frameSize));
  for (int i = 0; i < count; ++i) {
    table.naturalWave(i, wave.data());
    const std::size_t at = static_cast<std::size_t>(i) * static_cast<std::size_t>(frameSize);
    if (!resampled) {
      std::copy(wave.begin(), wave.end(), sample.channel16(0) + at);
      continue;
    }
    std::copy(wave.begin(), wave.end(), values.begin());
    resampleCycle(values.data(), n, frame.data(), frameSize);
    // Undoes the scaling in frameValues. No clamp is needed, as a float file can hold values
    // beyond 1.0.
    std::transform(frame.begin(), frame.end(), sample.channelFloat(0) + at, [](float v) { return v / kFullScale; });
  }
  // Names the size of the frames written, not the table's wave length: a table of 256-sample waves
  // exported at 2048 gets "<!>2048", which clmFrameSize reads back.
  const std::string clm = options.clmChunk ? std::string(kClmMark) + decimal(frameSize) + kClmTail : std::string();
  const int code = sample.writeWav(clm);
  return code == kWavOk ? std::string() : wavMessage(code);
}
