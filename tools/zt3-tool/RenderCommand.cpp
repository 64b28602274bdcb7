// zt3-tool render IN.wtrs OUT.wav [options]: the wavetable preview voice
// rendered offline through the editor's engine.
#include <algorithm>
#include <array>
#include <cmath>

#include "model/FileMessages.h"
#include "model/Sample.h"
#include "tools/zt3-tool/PreviewVoice.h"
#include "tools/zt3-tool/ToolCommand.h"

namespace {

int run(const std::vector<std::string>& args);

const std::string kUsage = std::string(
                               "Usage: zt3-tool render IN.wtrs OUT.wav [options]\n\n"
                               "Plays IN.wtrs as the editor's preview does, with the key held for the given\n"
                               "time and then released, and writes the sound with its fade-out as 16-bit\n"
                               "stereo at 44100 Hz. Options:\n") +
                           kPreviewVoiceOptions;
const ToolCommand kRender{"render", "render the wavetable preview voice offline to a WAV file", kUsage.c_str(), run};
const CommandRegistration kRegistration(kRender);

constexpr int kBufferFrames = 1024;

// Renders `frames` frames, or with frames < 0 until the engine stops, into
// the two channels of `out` from frame `at` on. Returns the frames written.
int renderInto(PreviewEngine& engine, Sample& out, int at, int frames) {
  std::array<std::int16_t, 2 * kBufferFrames> buffer{};
  int done = 0;
  while (frames < 0 ? engine.state() > ENGINE_IDLE : done < frames) {
    const int n = frames < 0 ? kBufferFrames : std::min(kBufferFrames, frames - done);
    engine.render(buffer.data(), 2 * n);
    for (int i = 0; i < n; ++i) {
      out.channel16(0)[at + done + i] = buffer[static_cast<std::size_t>(2 * i)];
      out.channel16(1)[at + done + i] = buffer[static_cast<std::size_t>(2 * i + 1)];
    }
    done += n;
  }
  return done;
}

int run(const std::vector<std::string>& args) {
  PreviewVoice voice;
  if (const int status = parsePreviewVoice(kRender, args, voice); status != kExitOk) return status;
  if (voice.files.size() != 2) return usageError(kRender, "expected IN.wtrs and OUT.wav");
  if (const int status = loadPreviewVoice(kRender, voice); status != kExitOk) return status;

  const int held = static_cast<int>(std::lround(voice.seconds * kPreviewSampleRate));
  // The release fades out over 2048 frames; the engine stops at the end of
  // the buffer in which the level reaches zero.
  const int tail = 2 * PreviewEngine::kFadeFrames + kBufferFrames;
  Sample wav(voice.files[1]);
  wav.format = Sample::kFormatInt16;
  wav.channelCount = 2;
  wav.sampleRate = kPreviewSampleRate;
  wav.length = held + tail;
  if (wav.allocate() != kWavOk) return fail("render", "Not enough memory !");

  PreviewEngine& engine = *voice.engine;
  engine.play(PREVIEW_WAVETABLE, voice.note);
  int frames = renderInto(engine, wav, 0, held);
  engine.play(PREVIEW_RELEASE, voice.note);
  frames += renderInto(engine, wav, frames, -1);
  wav.length = frames;

  const int code = wav.writeWav();
  if (code != kWavOk) return fail("render", voice.files[1] + ": " + waveErrorMessage(code));
  return kExitOk;
}

}  // namespace
