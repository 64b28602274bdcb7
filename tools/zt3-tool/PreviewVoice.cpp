/*
 * Turns command-line options into a preview voice and renders that voice offline into a WAV file.
 * Parsing fills the file list, the note and the controls; loading reads the table and creates the
 * engine; rendering then plays a key press, a hold and a release into one sample buffer. The
 * controls are the shared state: rendering steers the running engine by changing them between
 * blocks. The engine must therefore exist before rendering, either through loadPreviewVoice or,
 * for a table already in memory, through startPreviewVoice.
 */
#include "tools/zt3-tool/PreviewVoice.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#include "core/dsp/WavetableLoading.h"
#include "core/model/FileMessages.h"
#include "core/model/Sample.h"
#include "core/model/Wavetable.h"
#include "core/voice/WaveOscillator.h"
#include "tools/zt3-tool/ToolCommand.h"

namespace {

// At 44100 Hz this limit gives 158,760,000 held frames, which fits an int; as 16-bit stereo they
// take about 635 MB.
constexpr double kMaxSeconds = 3600.0;
constexpr int kBufferFrames = 1024;

template <typename T>
bool parseNumber(const std::string& text, T& value) {
  // The whole argument has to be used up: "60" parses as an int, while "60x", "60.5", "+60" and an
  // empty argument are refused.
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && ptr == end;
}

bool parseFloatIn(const std::string& text, float low, float high, float& value) {
  return parseNumber(text, value) && std::isfinite(value) && value >= low && value <= high;
}

// The wavetable panel's Quality choice lists Smooth, Harsh, Brutal.
int choiceOf(Quality q) {
  switch (q) {
    case Quality::Smooth:
      return 0;
    case Quality::Harsh:
      return 1;
    case Quality::Brutal:
      return 2;
  }
  // Reached only by a value outside the three enumerators, which then counts as Smooth.
  return 0;
}

// Renders `frames` frames, or with frames < 0 until the engine stops, into
// the two channels of `out` from frame `at` on. Returns the frames written.
int renderInto(PreviewEngine& engine, Sample& out, int at, int frames) {
  std::array<std::int16_t, 2 * kBufferFrames> buffer{};
  int done = 0;
  // With a negative count the engine is asked for whole buffers until it goes idle, so the result
  // is a multiple of 1024 and `out` needs room for the last full buffer. A count of 0 renders
  // nothing.
  while (frames < 0 ? engine.state() > ENGINE_IDLE : done < frames) {
    const int n = frames < 0 ? kBufferFrames : std::min(kBufferFrames, frames - done);
    // The engine takes a count of samples, not frames: left and right alternate in the buffer, so
    // n frames are 2 * n samples.
    engine.render(buffer.data(), 2 * n);
    for (int i = 0; i < n; ++i) {
      out.channel16(0)[at + done + i] = buffer[static_cast<std::size_t>(2 * i)];
      out.channel16(1)[at + done + i] = buffer[static_cast<std::size_t>(2 * i + 1)];
    }
    done += n;
  }
  return done;
}

}  // namespace

const char* const kPreviewVoiceOptions =
    "  --note N            MIDI note, 0..127 (default 60)\n"
    "  --seconds S         how long the key is held, 0..3600 (default 2)\n"
    "  --position P        start point in the table, 0..1 (default 0)\n"
    "  --travel T          travel speed, -1..1: T * 4 passes through the table a second (default 0)\n"
    "  --spectrum X        spectrum translation, -1..1: X * 16/3 octaves (default 0)\n"
    "  --keytrack on|off   whether the timbre follows the note (default on)\n"
    "  --quality smooth|harsh|brutal  interpolation (default: the table's own)\n";

int parsePreviewVoice(const ToolCommand& command, const std::vector<std::string>& args, PreviewVoice& voice) {
  int quality = kQualityFromTable;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // An empty argument or a lone "-" counts as a file name. A negative value such as "-0.5" never
    // gets here, because its option has already consumed it. The number of files is not checked
    // here, yet loadPreviewVoice reads files[0], so a caller has to make sure there is one.
    if (a.size() < 2 || a[0] != '-') {
      voice.files.push_back(a);
      continue;
    }
    if (i + 1 >= args.size()) return usageError(command, a + " needs a value");
    const std::string& v = args[++i];
    float f = 0;
    if (a == "--note") {
      if (!parseNumber(v, voice.note) || voice.note < 0 || voice.note > 127)
        return usageError(command, "--note needs a MIDI note from 0 to 127");
    } else if (a == "--seconds") {
      // The range test is negated as a whole so that NaN, which fails every comparison, is refused
      // too.
      if (!parseNumber(v, voice.seconds) || !(voice.seconds >= 0 && voice.seconds <= kMaxSeconds))
        return usageError(command, "--seconds needs a duration from 0 to 3600");
    } else if (a == "--position") {
      if (!parseFloatIn(v, 0.0f, 1.0f, f)) return usageError(command, "--position needs a value from 0 to 1");
      voice.controls.position = f;
    } else if (a == "--travel") {
      if (!parseFloatIn(v, -1.0f, 1.0f, f)) return usageError(command, "--travel needs a value from -1 to 1");
      voice.controls.travel = f;
    } else if (a == "--spectrum") {
      if (!parseFloatIn(v, -1.0f, 1.0f, f)) return usageError(command, "--spectrum needs a value from -1 to 1");
      voice.controls.spectrum = f;
    } else if (a == "--keytrack") {
      if (v != "on" && v != "off") return usageError(command, "--keytrack needs on or off");
      voice.controls.keytrack = v == "on";
    } else if (a == "--quality") {
      if (v == "smooth")
        quality = choiceOf(Quality::Smooth);
      else if (v == "harsh")
        quality = choiceOf(Quality::Harsh);
      else if (v == "brutal")
        quality = choiceOf(Quality::Brutal);
      else
        return usageError(command, "--quality needs smooth, harsh or brutal");
    } else {
      return usageError(command, "unknown option " + a);
    }
  }
  voice.controls.quality = quality;
  return kExitOk;
}

int loadPreviewVoice(const ToolCommand& command, PreviewVoice& voice) {
  std::string error;
  voice.table = loadWavetableFile(voice.files[0], error);
  if (!voice.table) return fail(command.name, voice.files[0] + ": " + error);
  if (voice.table->isSpeech())
    return fail(command.name, voice.files[0] + ": a speech table is rendered by the speech engine");
  startPreviewVoice(voice);
  return kExitOk;
}

void startPreviewVoice(PreviewVoice& voice) {
  // Has to come before the engine is created from the controls. The marker is overwritten, so a
  // voice started again with another table keeps the first table's quality unless the marker is
  // set again.
  if (voice.controls.quality == kQualityFromTable) voice.controls.quality = choiceOf(voice.table->quality());
  voice.engine = std::make_unique<PreviewEngine>(voice.controls);
  voice.engine->setWavetable(voice.table);
}

namespace {

// The frames of one pass through the table up to the start of its last wave
// at the voice's travel speed.
int framesOnceThrough(const PreviewVoice& voice) {
  // Needs at least one wave and a travel speed above zero, since both end up as divisors. Example:
  // 64 waves at travel 0.5859375 and 4 passes a second take 0.4267 s a pass; 63/64 of that is 0.42
  // s, or 18522 frames.
  const int waves = voice.table->header.waveCount;
  const double passSeconds =
      1.0 / (WaveOscillator::kTravelPassesPerSecond * static_cast<double>(voice.controls.travel.load()));
  return static_cast<int>(std::lround(passSeconds * (waves - 1) / waves * kPreviewSampleRate));
}

// Table position at the start of the last wave: a hair past it, so that the
// float's rounding cannot land on the wave before.
float lastWavePosition(const PreviewVoice& voice) {
  const int waves = voice.table->header.waveCount;
  // For 64 waves this is 63.015625 / 64, about 0.98462, just above the last wave's start at
  // 0.984375.
  return static_cast<float>((waves - 1 + 1.0 / 64) / waves);
}

}  // namespace

int renderToWav(const ToolCommand& command, PreviewVoice& voice, const std::string& wavPath) {
  const int preRoll = voice.onceThrough ? PreviewEngine::kFadeFrames / 2 : 0;
  // Worked out before travel is set to 0 below, because the once-through length is derived from
  // it.
  const int held =
      voice.onceThrough ? framesOnceThrough(voice) : static_cast<int>(std::lround(voice.seconds * kPreviewSampleRate));
  // The release fades out over 2048 frames; the engine stops at the end of
  // the buffer in which the level reaches zero.
  const int tail = 2 * PreviewEngine::kFadeFrames + kBufferFrames;
  const int silence = static_cast<int>(std::lround(voice.secondsOfSilenceAfter * kPreviewSampleRate));
  Sample wav(wavPath);
  wav.format = Sample::kFormatInt16;
  wav.channelCount = 2;
  wav.sampleRate = kPreviewSampleRate;
  // An upper bound for the allocation. The pre-roll shares the start of the buffer with the held
  // sound, so it needs room but adds no length.
  wav.length = std::max(preRoll, held + tail) + silence;
  if (wav.allocate() != kWavOk) return fail(command.name, "Not enough memory !");

  PreviewEngine& engine = *voice.engine;
  const float travel = voice.controls.travel;
  // Travel 0 holds the first wave; the sound written overwrites the pre-roll.
  if (preRoll > 0) voice.controls.travel = 0.0f;
  engine.play(PREVIEW_WAVETABLE, voice.note);
  renderInto(engine, wav, 0, preRoll);
  voice.controls.travel = travel;
  int frames = renderInto(engine, wav, 0, held);
  if (voice.onceThrough) {
    // Position takes over from travel to hold the last wave during the release. Both controls keep
    // these values on return, so another once-through rendering of the same voice needs them set
    // again.
    voice.controls.travel = 0.0f;
    voice.controls.position = lastWavePosition(voice);
  }
  engine.play(PREVIEW_RELEASE, voice.note);
  frames += renderInto(engine, wav, frames, -1);
  for (int c = 0; c < 2; ++c) std::fill_n(wav.channel16(c) + frames, silence, std::int16_t{0});
  // Cuts the reserved length down to what was rendered, so the silence follows the real end of the
  // fade and no unused reserve reaches the file.
  wav.length = frames + silence;

  const int code = wav.writeWav();
  if (code != kWavOk) return fail(command.name, wavPath + ": " + waveErrorMessage(code));
  return kExitOk;
}
