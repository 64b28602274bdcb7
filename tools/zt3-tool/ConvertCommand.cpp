// zt3-tool convert IN.wav OUT.wtrs [OPTIONS]: a recorded sound cut into a
// wavetable by one of the editor's conversion algorithms.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>

#include "core/dsp/S2WRegistry.h"
#include "core/dsp/S2WTrace.h"
#include "core/dsp/SampleShaping.h"
#include "core/model/FileMessages.h"
#include "core/model/Sample.h"
#include "core/model/Wavetable.h"
#include "core/shell/UserDataDirectory.h"
#include "tools/zt3-tool/ToolCommand.h"

namespace {

// Turns a WAV file into a wavetable: it parses the arguments, loads the sound, reduces it to one
// channel, settles the range, runs the chosen algorithm and writes the result. The function is
// declared ahead of its body because the command record below refers to it, and the record is
// registered during static initialisation. Arguments, range and wave count are all checked before
// the output is written, so a refusal there leaves an existing OUT.wtrs alone. Results go to
// standard output, warnings to standard error.
int run(const std::vector<std::string>& args);

const ToolCommand kConvert{"convert", "convert a WAV file into a wavetable with Microchop or PitchKeeper",
                           "Usage: zt3-tool convert IN.wav OUT.wtrs [--algorithm microchop|pitchkeeper] [--length N]\n"
                           "                        [--count N] [--start S] [--stop E] [--channel mix|left|right]\n\n"
                           "Cuts the marked range of IN.wav into waves and writes them to OUT.wtrs as a\n"
                           "Smooth wavetable named after IN.wav (its first 16 characters). As in the editor:\n"
                           "  --algorithm   microchop (the default) follows the waveform period by period;\n"
                           "                pitchkeeper resynthesises the harmonics of one pitch every 512 samples\n"
                           "  --length N    samples per wave: 32 (the default), 64, 128, 256, 512 or 1024\n"
                           "  --count N     most waves to make, up to 4096; 0 (the default) lets the algorithm decide\n"
                           "  --start S     first sample of the range; by default the first one reaching 10 %\n"
                           "  --stop E      end of the range (exclusive); by default the last sample reaching 1 %\n"
                           "  --channel     of a file with several channels: mix (the default), left or right\n"
                           "Lags and bins are read as at 44100 Hz, whatever the file's rate. Prints the\n"
                           "number of waves, and for microchop the noise grains and the periods not found.\n"
                           "The step-by-step trace goes to Microchop.log or PitchKeeper.log in ~/.config/Korvane\n"
                           "(or $XDG_CONFIG_HOME/Korvane); without a home folder it is not kept.\n",
                           run};
// Must stay below kConvert: objects of one source file are initialised in the order of their
// definitions, and the constructor is handed that record.
const CommandRegistration kRegistration(kConvert);

// What the editor's sample panel passes.
constexpr int kSampleRate = 44100;
// Passed to the algorithm when the user gives 0 or no count, so the sound itself decides how many
// waves come out, up to this limit.
constexpr int kUnlimitedCount = 4096;
constexpr std::size_t kNameRoom = 16;

// The lambda takes unsigned char because std::tolower is undefined for negative values, which a
// plain char can hold.
std::string lowerCase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// Returns the position in the registry, or -1 if no name matches. Both sides are lowered, so
// "PitchKeeper" and "pitchkeeper" are the same.
int algorithmIndex(const std::string& text) {
  for (int i = 0; i < S2WRegistry::kSize; ++i)
    if (lowerCase(text) == lowerCase(S2WRegistry::name(i))) return i;
  return -1;
}

int run(const std::vector<std::string>& args) {
  std::vector<std::string> files;
  // -1 marks a range end that was not given; 0 cannot serve, being a valid sample index. Algorithm
  // 0 is microchop, which the printing at the end counts on too.
  int algorithm = 0, waveLength = kMinWaveLength, count = 0, start = -1, stop = -1;
  std::string channel = "mix";
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool hasValue = i + 1 < args.size();
    // A missing value becomes an empty string, which is left to the check of the option concerned.
    // The value is taken whatever it looks like, so `--start -5` gets the message about `--start`
    // and not one about an unknown option.
    const std::string value = hasValue ? args[i + 1] : std::string();
    if (a == "--algorithm") {
      algorithm = algorithmIndex(value);
      if (algorithm < 0) return usageError(kConvert, "--algorithm needs microchop or pitchkeeper");
    } else if (a == "--length") {
      if (!parseInt(value, waveLength) || !isPowerOfTwoWaveLength(waveLength))
        return usageError(kConvert, "--length needs 32, 64, 128, 256, 512 or 1024");
    } else if (a == "--count") {
      if (!parseInt(value, count) || count < 0 || count > kMaxWaveCount)
        return usageError(kConvert, "--count needs a number from 0 to 4096");
    } else if (a == "--start") {
      if (!parseInt(value, start) || start < 0) return usageError(kConvert, "--start needs a sample index");
    } else if (a == "--stop") {
      if (!parseInt(value, stop) || stop < 0) return usageError(kConvert, "--stop needs a sample index");
    } else if (a == "--channel") {
      channel = value;
      if (channel != "mix" && channel != "left" && channel != "right")
        return usageError(kConvert, "--channel needs mix, left or right");
    } else if (a.size() > 1 && a[0] == '-') {
      // A lone "-" is too short to count as an option and is kept as a file name.
      return usageError(kConvert, "unknown option " + a);
    } else {
      files.push_back(a);
      // Skips the step below, since a file name takes one argument and an option two.
      continue;
    }
    ++i;
  }
  if (files.size() != 2) return usageError(kConvert, "expected IN.wav and OUT.wtrs");

  Sample sample(files[0]);
  const int code = sample.readWav();
  if (code != kWavOk) return fail("convert", files[0] + ": " + waveErrorMessage(code));
  // Comes before the range search, which reads channel 0: a sound that is only on the right would
  // otherwise be measured on the wrong channel. The last branch can only be "left", as the parser
  // lets no other word through.
  sample.keepOneChannel(channel == "mix"     ? Sample::ChannelChoice::MONO_MIX
                        : channel == "right" ? Sample::ChannelChoice::RIGHT
                                             : Sample::ChannelChoice::LEFT);

  const SoundExtent sound = soundExtent(sample.channel16(0), sample.length);
  // Each end is filled in by itself, so `--start 1000` alone still gets the detected end.
  if (start < 0) start = sound.start;
  if (stop < 0) stop = sound.stop;
  // The end is exclusive: with 1000 samples, 0..1000 is the whole sound, 1000..1000 is empty and
  // 0..1001 is outside.
  if (start >= stop || stop > sample.length)
    return fail("convert", "the range " + std::to_string(start) + ".." + std::to_string(stop) +
                               " is empty or outside the sample's " + std::to_string(sample.length) + " samples");

  // Standard output carries the results: a trace that cannot have its file
  // is dropped, with a word on stderr, rather than mixed into them.
  setTraceFallback(nullptr);
  const std::string directory = userDataDirectory();
  std::error_code ignored;
  if (directory.empty()) {
    std::fprintf(stderr,
                 "zt3-tool convert: warning: no home folder (HOME is unset and the password database "
                 "names none); the trace is not kept\n");
  } else {
    // The error code overload reports failure without throwing. Its result is not looked at; the
    // directory test that follows decides, so a folder that already exists is fine.
    std::filesystem::create_directories(directory, ignored);
    if (!std::filesystem::is_directory(directory, ignored))
      std::fprintf(stderr, "zt3-tool convert: warning: cannot create %s; the trace is not kept\n", directory.c_str());
  }
  // Set before the conversion that the trace describes. Without a usable folder the conversion
  // goes on all the same.
  setTraceDirectory(directory);

  const S2WRegistry registry;
  S2WParams params;
  params.start = start;
  params.stop = stop;
  params.count = count == 0 ? kUnlimitedCount : count;
  params.waveLength = waveLength;
  // Fixed, so the file's own rate does not count: a 440 Hz tone recorded at 48000 Hz has a period
  // of about 109 samples and is taken for one of about 404 Hz.
  params.sampleRate = kSampleRate;
  S2WCounts counts;
  // Hands back the table and fills counts; a null table means that memory ran out, so it is tested
  // before anything else.
  auto table = registry.algorithm(algorithm).convert(sample, params, &counts);
  if (!table) return fail("convert", "not enough memory for the wavetable");
  // Caught here so that a range too short for a single wave does not end up as an empty table on
  // disk.
  if (counts.waves == 0)
    return fail("convert", "the range " + std::to_string(start) + ".." + std::to_string(stop) +
                               " gives no wave; it must be longer than one wave of " + std::to_string(waveLength) +
                               " samples");

  // The stem drops the folder and the last extension only: "takes/my.long.wav" becomes "my.long".
  // "a long recording name.wav" is cut to "a long recording", 16 characters.
  table->setName(std::filesystem::path(files[0]).stem().string().substr(0, kNameRoom));
  table->setPath(files[1]);
  const int written = table->writeWtrs();
  if (written != kWtrsOk) {
    const char* message = wavetableErrorMessage(written);
    // The lookup may have no text for a code; the fallback keeps a null pointer out of the string
    // concatenation.
    return fail("convert", files[1] + ": " + (message ? message : "Cannot write the file !"));
  }
  std::printf("waves: %d\n", counts.waves);
  // Only microchop counts noise grains and missed periods; for pitchkeeper the number of waves is
  // all that is printed.
  if (algorithm == 0) std::printf("atonal: %d\nerrors: %d\n", counts.atonal, counts.errors);
  return kExitOk;
}

}  // namespace
