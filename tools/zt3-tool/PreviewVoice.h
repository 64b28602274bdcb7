#pragma once
#include <memory>
#include <string>
#include <vector>

#include "core/model/Sample.h"
#include "core/model/Wavetable.h"
#include "core/voice/PreviewControls.h"
#include "core/voice/PreviewEngine.h"

struct ToolCommand;

// The wavetable preview voice of the editor for the render and play
// commands: a table, the controls of the preview panel and an engine.
struct PreviewVoice {
  std::vector<std::string> files;
  int note = 60;
  double seconds = 2.0;
  // Plays the table once through instead, as speech (seconds is not used):
  // the first half of the fade-in runs on the first wave, held still, before
  // the sound that is written, so the first sounds of a word start at half
  // level instead of from silence; the table then travels once at the travel
  // control's speed, and the last wave holds still while the note fades out,
  // so the travel never wraps round to the start of the table.
  bool onceThrough = false;
  // Silence written after the fade-out.
  double secondsOfSilenceAfter = 0.0;
  std::shared_ptr<Wavetable> table;
  PreviewControls controls;
  std::unique_ptr<PreviewEngine> engine;
};

// The options the two commands share, as their usage text lists them.
extern const char* const kPreviewVoiceOptions;

// The Quality choice that follows the table's own quality.
inline constexpr int kQualityFromTable = -1;

// The preview runs at the rate the editor's audio stream uses.
inline constexpr int kPreviewSampleRate = 44100;

// Parses the file names and options. Returns kExitOk, or the usage error's
// status after printing it.
int parsePreviewVoice(const ToolCommand& command, const std::vector<std::string>& args, PreviewVoice& voice);
// Loads the table of files[0] and creates the engine; the Quality choice
// follows the table unless --quality was given. Returns kExitOk or prints
// the error and returns kExitFailure.
int loadPreviewVoice(const ToolCommand& command, PreviewVoice& voice);
// Creates the engine for the voice's table; a Quality choice of
// kQualityFromTable becomes the table's own.
void startPreviewVoice(PreviewVoice& voice);
// Plays the voice's table offline with the key held for voice.seconds (or
// once through), then released, and writes the sound with its fade-out to a
// 16-bit stereo WAV file at the preview rate, followed by the voice's
// silence. Returns kExitOk or prints the error and returns kExitFailure.
int renderToWav(const ToolCommand& command, PreviewVoice& voice, const std::string& wavPath);
