// zt3-tool info FILE: the header of a .wtrs or WAV file as JSON.
#include <cstdio>
#include <cstring>

#include "core/dsp/WavetableLoading.h"
#include "core/model/FileMessages.h"
#include "core/model/RegularFile.h"
#include "core/model/Sample.h"
#include "core/model/Wavetable.h"
#include "tools/zt3-tool/Json.h"
#include "tools/zt3-tool/ToolCommand.h"

namespace {

// Needed before kInfo, which stores its address, while the body below names kInfo in its usage
// error.
int run(const std::vector<std::string>& args);

const ToolCommand kInfo{"info", "show the header of a .wtrs or WAV file as JSON",
                        "Usage: zt3-tool info FILE\n\n"
                        "Prints the header of FILE as JSON. A .wtrs file gives name, waveCount,\n"
                        "waveLength, sections, flags, quality, symmetry, speech, auxValue, length,\n"
                        "crc and missingWaves; a WAV file gives format, channels, sampleRate and\n"
                        "length (frames). The kind of file is told by its content, not its name.\n"
                        "A .wtrs file that ends before its last wave is shown with silence in place\n"
                        "of the missing waves and a warning on stderr.\n",
                        run};
const CommandRegistration kRegistration(kInfo);

// What is not a regular file is left to the wavetable reader, which names it.
bool looksLikeWav(const std::string& path) {
  // Required by openRegularFile but not looked at here: a file that doesn't open counts as no WAV,
  // and the reader in printWtrs reports it.
  OpenOutcome outcome;
  FileHandle f = openRegularFile(path, outcome);
  if (!f) return false;
  // A RIFF header is the tag "RIFF" in bytes 0 to 3, a size in bytes 4 to 7 and the form type
  // "WAVE" in bytes 8 to 11. The size is not compared. A file shorter than 12 bytes fails the
  // fread count and is treated as a wavetable.
  char head[12] = {};
  return std::fread(head, 1, 12, f.get()) == 12 && std::memcmp(head, "RIFF", 4) == 0 &&
         std::memcmp(head + 8, "WAVE", 4) == 0;
}

// Reached when the first 12 bytes match, which doesn't mean the rest can be read; readWav decides
// that, and its code becomes the message.
int printWav(const std::string& path) {
  Sample sample(path);
  const int code = sample.readWav();
  if (code != kWavOk) return fail("info", path + ": " + waveErrorMessage(code));
  std::printf(
      "{\"file\": %s, \"type\": \"wav\", \"format\": \"%s\", \"channels\": %d, \"sampleRate\": %d, "
      "\"length\": %d}\n",
      jsonString(path).c_str(), sample.format == Sample::kFormatFloat ? "float32" : "int16", sample.channelCount,
      sample.sampleRate, sample.length);
  return kExitOk;
}

int printWtrs(const std::string& path) {
  std::string error;
  int missing = 0;
  auto table = loadWavetableFile(path, error, &missing);
  if (!table) return fail("info", path + ": " + error);
  // The warning goes to stderr so that stdout holds nothing but the JSON object. The same count
  // appears there as missingWaves, and the exit status stays that of success.
  if (missing > 0)
    std::fprintf(stderr, "zt3-tool info: warning: %s: %s\n", path.c_str(),
                 shortWavetableWarning(missing, table->header.waveCount).c_str());
  // A reference into table, not a copy, so it is good for as long as table lives, here to the end
  // of the function.
  const WavetableHeader& h = table->header;
  const std::uint32_t crc = table->updateCrc();
  // File name and table name go through jsonString because they can hold any bytes. The crc is a
  // quoted string, as JSON has no hexadecimal numbers; it is padded to eight digits, so 0x1A2B
  // prints as 0x00001A2B.
  std::printf(
      "{\"file\": %s, \"type\": \"wtrs\", \"name\": %s, \"waveCount\": %u, \"waveLength\": %u, "
      "\"sections\": %u, \"flags\": %u, \"quality\": \"%s\", \"symmetry\": %d, \"speech\": %s, "
      "\"auxValue\": %u, \"length\": %u, \"crc\": \"0x%08X\", \"missingWaves\": %d}\n",
      jsonString(path).c_str(), jsonString(table->nameString()).c_str(), h.waveCount, h.waveLength, h.sections, h.flags,
      qualityName(table->quality()), table->symmetry(), table->isSpeech() ? "true" : "false", h.auxValue, table->length,
      crc, missing);
  return kExitOk;
}

int run(const std::vector<std::string>& args) {
  if (args.size() != 1) return usageError(kInfo, "expected one FILE");
  // Content picks the reader, so a WAV file named .wtrs is still shown as a WAV.
  return looksLikeWav(args[0]) ? printWav(args[0]) : printWtrs(args[0]);
}

}  // namespace
