// zt3-tool play IN.wtrs [options]: the wavetable preview voice played on the
// default audio output.
#include <chrono>
#include <thread>

#include "ports/audio/AudioOutput.h"
#include "tools/zt3-tool/PreviewVoice.h"
#include "tools/zt3-tool/ToolCommand.h"

namespace {

// Declared ahead of its body because kPlay below stores its address.
int run(const std::vector<std::string>& args);

// Has to be defined before kPlay, which keeps only the c_str() pointer. kPreviewVoiceOptions is a
// constant pointer to a literal, so it is already set when this string is built, whatever the
// order in which files are initialised.
const std::string kUsage = std::string(
                               "Usage: zt3-tool play IN.wtrs [options]\n\n"
                               "Plays IN.wtrs on the default audio output as the editor's preview does,\n"
                               "with the key held for the given time, then fades out. Options:\n") +
                           kPreviewVoiceOptions;
const ToolCommand kPlay{"play", "play the wavetable preview voice on the default audio output", kUsage.c_str(), run};
const CommandRegistration kRegistration(kPlay);

int run(const std::vector<std::string>& args) {
  PreviewVoice voice;
  if (const int status = parsePreviewVoice(kPlay, args, voice); status != kExitOk) return status;
  if (voice.files.size() != 1) return usageError(kPlay, "expected IN.wtrs");
  if (const int status = loadPreviewVoice(kPlay, voice); status != kExitOk) return status;

  AudioOutput::scanDevices();
  const int device = AudioOutput::defaultDevice();
  if (device < 0) return fail("play", "no audio output device");
  // The stream gets a bare pointer to the engine. voice is declared before output and so destroyed
  // after it, which keeps the engine alive as long as the stream object exists on every return
  // path.
  AudioOutput output(device, kPreviewSampleRate, &PreviewEngine::renderCallback, voice.engine.get());
  if (!output.isRunning())
    return fail("play", std::string("cannot start the stream on ") + AudioOutput::deviceName(device));

  voice.engine->play(PREVIEW_WAVETABLE, voice.note);
  // Only this thread sleeps; the sound is produced through renderCallback meanwhile. With 0
  // seconds the release follows at once.
  std::this_thread::sleep_for(std::chrono::duration<double>(voice.seconds));
  if (!voice.engine->stopAndWait()) return fail("play", "the audio stream stopped before the sound ended");
  return kExitOk;
}

}  // namespace
