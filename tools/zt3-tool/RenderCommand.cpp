// zt3-tool render IN.wtrs OUT.wav [options]: the wavetable preview voice
// rendered offline through the editor's engine.
#include "tools/zt3-tool/PreviewVoice.h"
#include "tools/zt3-tool/ToolCommand.h"

namespace {

int run(const std::vector<std::string>& args);

// Has to be defined before kRender, which keeps only the pointer into this string.
const std::string kUsage = std::string(
                               "Usage: zt3-tool render IN.wtrs OUT.wav [options]\n\n"
                               "Plays IN.wtrs as the editor's preview does, with the key held for the given\n"
                               "time and then released, and writes the sound with its fade-out as 16-bit\n"
                               "stereo at 44100 Hz. Options:\n") +
                           kPreviewVoiceOptions;
const ToolCommand kRender{"render", "render the wavetable preview voice offline to a WAV file", kUsage.c_str(), run};
const CommandRegistration kRegistration(kRender);

int run(const std::vector<std::string>& args) {
  PreviewVoice voice;
  if (const int status = parsePreviewVoice(kRender, args, voice); status != kExitOk) return status;
  // Also guarantees that files[0] exists for loadPreviewVoice and files[1] for the output below.
  if (voice.files.size() != 2) return usageError(kRender, "expected IN.wtrs and OUT.wav");
  if (const int status = loadPreviewVoice(kRender, voice); status != kExitOk) return status;

  // Needs the engine that loadPreviewVoice has just created. The sound is computed in a plain loop
  // on this thread, so no audio device is involved and the running time does not depend on the
  // hold time being waited out.
  return renderToWav(kRender, voice, voice.files[1]);
}

}  // namespace
