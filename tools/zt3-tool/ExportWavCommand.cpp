// zt3-tool export-wav IN.wtrs OUT.wav: the waves one after another as a WAV file.
#include <algorithm>
#include <cstdio>

#include "core/dsp/WavetableLoading.h"
#include "core/model/FileMessages.h"
#include "core/model/Sample.h"
#include "core/model/Wavetable.h"
#include "tools/zt3-tool/ToolCommand.h"

namespace {

int run(const std::vector<std::string>& args);

const ToolCommand kExportWav{"export-wav", "write the waves of a .wtrs file one after another as a WAV file",
                             "Usage: zt3-tool export-wav IN.wtrs OUT.wav\n\n"
                             "Writes every wave of IN.wtrs at full length, one after another, as 16-bit\n"
                             "mono at 44100 Hz: the single-cycle layout that wavetable synthesizers import.\n"
                             "Half-wave tables are written as the full waves they stand for.\n",
                             run};
const CommandRegistration kRegistration(kExportWav);

int run(const std::vector<std::string>& args) {
  if (args.size() != 2) return usageError(kExportWav, "expected IN.wtrs and OUT.wav");
  std::string error;
  int missing = 0;
  auto table = loadWavetableFile(args[0], error, &missing);
  if (!table) return fail("export-wav", args[0] + ": " + error);
  if (missing > 0)
    std::fprintf(stderr, "zt3-tool export-wav: warning: %s: %s\n", args[0].c_str(),
                 shortWavetableWarning(missing, table->header.waveCount).c_str());
  if (table->isSpeech()) return fail("export-wav", args[0] + ": a speech table holds no waves");
  table->rebuildExpanded();
  if (table->expandedLength() == 0) return fail("export-wav", "Not enough memory !");

  Sample sample(args[1]);
  sample.format = Sample::kFormatInt16;
  sample.channelCount = 1;
  sample.sampleRate = 44100;
  sample.length = table->expandedLength();
  if (sample.allocate() != kWavOk) return fail("export-wav", "Not enough memory !");
  std::copy_n(table->expanded(), sample.length, sample.channel16(0));
  const int code = sample.writeWav();
  if (code != kWavOk) return fail("export-wav", args[1] + ": " + waveErrorMessage(code));
  return kExitOk;
}

}  // namespace
