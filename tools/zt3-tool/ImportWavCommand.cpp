// zt3-tool import-wav IN.wav OUT.wtrs: a wavetable WAV file of other
// synthesizers (frames end to end) as a .wtrs wavetable.
#include <cstdio>

#include "core/dsp/WavetableWavInterop.h"
#include "core/model/FileMessages.h"
#include "core/model/Wavetable.h"
#include "tools/zt3-tool/ToolCommand.h"

namespace {

// Needed before kImportWav, which stores its address, while the body below names kImportWav in its
// usage errors.
int run(const std::vector<std::string>& args);

const ToolCommand kImportWav{"import-wav", "turn a wavetable WAV file of other synthesizers into a .wtrs file",
                             "Usage: zt3-tool import-wav IN.wav OUT.wtrs [--length N] [--frame N]\n\n"
                             "Reads the single-cycle frames that IN.wav holds one after another and writes one wave\n"
                             "per frame to OUT.wtrs, a Smooth wavetable named after IN.wav (its first 16 characters).\n"
                             "Integer files of 8 to 32 bits and 32-bit float files are read; channels are mixed.\n"
                             "  --length N   samples per wave: 32, 64, 128, 256, 512 or 1024. By default the longest\n"
                             "               one, up to the frame size rounded up to a power of two, at which every\n"
                             "               frame fits into a user slot of the module\n"
                             "  --frame N    samples per frame in IN.wav, 16 to 16384. By default the number after\n"
                             "               \"<!>\" in the file's clm chunk; without one, 2048 when that divides the\n"
                             "               file, the whole file when it is shorter (a single cycle), else refused\n"
                             "Frames of another size than the waves are resampled through their harmonics (those\n"
                             "above the shorter length's Nyquist frequency are dropped). At most the waves a user\n"
                             "slot holds are kept; fewer than 8 frames are repeated in turn to make 8 waves. Both\n"
                             "are reported on stderr. Prints the waves, their length and the frame size read.\n",
                             run};
const CommandRegistration kRegistration(kImportWav);

// Checks the command line, converts the file in memory, then writes the result. A refused option
// or a failed import therefore returns before OUT.wtrs is touched.
int run(const std::vector<std::string>& args) {
  std::vector<std::string> files;
  WavetableWavImportOptions options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Looked up for every argument, though just the two options use it; the bounds test covers the
    // last argument, which has nothing after it.
    const std::string value = i + 1 < args.size() ? args[i + 1] : std::string();
    if (a == "--length") {
      // The order of the two tests matters: the length is examined once parseInt has accepted the
      // text and stored a number.
      if (!parseInt(value, options.waveLength) || !isPowerOfTwoWaveLength(options.waveLength))
        return usageError(kImportWav, "--length needs 32, 64, 128, 256, 512 or 1024");
    } else if (a == "--frame") {
      if (!parseInt(value, options.frameSize) || options.frameSize < kMinFrameSize || options.frameSize > kMaxFrameSize)
        return usageError(kImportWav, "--frame needs a number of samples from 16 to 16384");
    } else if (a.size() > 1 && a[0] == '-') {
      return usageError(kImportWav, "unknown option " + a);
    } else {
      files.push_back(a);
      // Skips the extra step at the end of the loop body, which is meant for options. With
      // "--length 256 in.wav out.wtrs", i goes from 0 to 2 over the option and its value, then to
      // 3 by the loop's own step alone.
      continue;
    }
    // Reached after --length or --frame, to pass over the value just read.
    ++i;
  }
  if (files.size() != 2) return usageError(kImportWav, "expected IN.wav and OUT.wtrs");

  const WavetableWavImport imported = importWavetableWav(files[0], options);
  // A missing table is the sign of failure, and error then says why. Warnings don't stop the
  // import; they are printed below once a table exists.
  if (!imported.table) return fail("import-wav", files[0] + ": " + imported.error);
  for (const std::string& warning : imported.warnings)
    std::fprintf(stderr, "zt3-tool import-wav: warning: %s: %s\n", files[0].c_str(), warning.c_str());

  Wavetable& table = *imported.table;
  // writeWtrs takes no path of its own, so the output path has to be set on the table before the
  // call.
  table.setPath(files[1]);
  const int written = table.writeWtrs();
  if (written != kWtrsOk) {
    const char* message = wavetableErrorMessage(written);
    // wavetableErrorMessage may give null for a code, and adding a null pointer to a std::string
    // is undefined behaviour, hence the fallback text.
    return fail("import-wav", files[1] + ": " + (message ? message : "Cannot write the file !"));
  }
  // The results go to stdout and the warnings to stderr, so a script can read these three lines by
  // themselves. The frame size comes from the import result, as it may have been worked out from
  // the file instead of given by --frame.
  std::printf("waves: %d\nlength: %d\nframe: %d\n", table.header.waveCount, table.header.waveLength,
              imported.frameSize);
  return kExitOk;
}

}  // namespace
