// zt3-tool export-wav IN.wtrs OUT.wav: the waves one after another as a WAV file.
#include <cstdio>

#include "core/dsp/WavetableLoading.h"
#include "core/dsp/WavetableWavInterop.h"
#include "core/model/FileMessages.h"
#include "core/model/Wavetable.h"
#include "tools/zt3-tool/ToolCommand.h"

namespace {

// Needed before kExportWav, which stores its address, while the body below names kExportWav in its
// usage errors.
int run(const std::vector<std::string>& args);

const ToolCommand kExportWav{"export-wav", "write the waves of a .wtrs file one after another as a WAV file",
                             "Usage: zt3-tool export-wav IN.wtrs OUT.wav [--clm] [--frame N]\n\n"
                             "Writes every wave of IN.wtrs at full length, one after another, as 16-bit\n"
                             "mono at 44100 Hz: the single-cycle layout that wavetable synthesizers import.\n"
                             "Half-wave tables are written as the full waves they stand for.\n"
                             "  --clm       name the frame size in a clm chunk, so that other synthesizers\n"
                             "              load the file as a wavetable; the chunk is the text\n"
                             "              \"<!>N 00000000 wavetable (ZT3 editor)\", N the frame size\n"
                             "  --frame N   resample every wave through its harmonics to N samples (16 to\n"
                             "              16384; 2048 is what most synthesizers expect); the frames are\n"
                             "              then written as 32-bit floats, which keep the overshoot\n"
                             "              between the original samples\n",
                             run};
const CommandRegistration kRegistration(kExportWav);

// Sorts the arguments into options and file names in one pass, so options may stand before,
// between or after the files. No file is opened until the whole command line has been accepted.
int run(const std::vector<std::string>& args) {
  std::vector<std::string> files;
  WavetableWavExportOptions options;
  // Set explicitly, so the chunk is written on request alone, whatever the default of the options
  // type.
  options.clmChunk = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--clm") {
      options.clmChunk = true;
    } else if (a == "--frame") {
      // The bounds test keeps a --frame at the very end from reading past args.
      const std::string value = i + 1 < args.size() ? args[i + 1] : std::string();
      // parseInt stores straight into options, so the range is checked on the stored number. The
      // limits in the message are written out and must be changed along with kMinFrameSize and
      // kMaxFrameSize.
      if (!parseInt(value, options.frameSize) || options.frameSize < kMinFrameSize || options.frameSize > kMaxFrameSize)
        return usageError(kExportWav, "--frame needs a number of samples from 16 to 16384");
      // Steps over the number, which would otherwise be collected as a file name: in "--frame 2048
      // a.wtrs b.wav" the next argument looked at is a.wtrs.
      ++i;
    } else if (a.size() > 1 && a[0] == '-') {
      return usageError(kExportWav, "unknown option " + a);
    } else {
      files.push_back(a);
    }
  }
  if (files.size() != 2) return usageError(kExportWav, "expected IN.wtrs and OUT.wav");
  std::string error;
  int missing = 0;
  auto table = loadWavetableFile(files[0], error, &missing);
  if (!table) return fail("export-wav", files[0] + ": " + error);
  // A table with waves missing is still exported; the warning goes to stderr and the exit status
  // stays that of the export.
  if (missing > 0)
    std::fprintf(stderr, "zt3-tool export-wav: warning: %s: %s\n", files[0].c_str(),
                 shortWavetableWarning(missing, table->header.waveCount).c_str());
  if (table->isSpeech()) return fail("export-wav", files[0] + ": a speech table holds no waves");
  // The exporter reports through its return value: an empty text means success, anything else is
  // the reason for the failure.
  error = exportWavetableWav(*table, files[1], options);
  if (!error.empty()) return fail("export-wav", files[1] + ": " + error);
  return kExitOk;
}

}  // namespace
