// zt3-tool speak TEXT OUT.wtrs [--payload SPEECH.wtrs] [--wav OUT.wav] [--note N] [dictionary options]:
// the speech engine's sung wavetable and speech table for a text.
#include <algorithm>
#include <cstdio>

#include "core/model/FileMessages.h"
#include "core/model/Wavetable.h"
#include "core/speech/SpeechEngine.h"
#include "core/speech/SpeechPayload.h"
#include "core/speech/UserDictionary.h"
#include "core/voice/WaveOscillator.h"
#include "tools/zt3-tool/DictionaryOptions.h"
#include "tools/zt3-tool/PreviewVoice.h"
#include "tools/zt3-tool/ToolCommand.h"

namespace {

int run(const std::vector<std::string>& args);

const std::string kUsage =
    std::string(
        "Usage: zt3-tool speak TEXT OUT.wtrs [--payload SPEECH.wtrs] [--wav OUT.wav] [--note N]\n"
        "                      [--dictionary FILE | --no-user-dictionary]\n\n"
        "Speaks TEXT (at most 2047 characters) and writes the sung wavetable, 32 waves\n"
        "of 256 samples per syllable, to OUT.wtrs; both tables are named after the\n"
        "first 16 characters of the text. Words of the user dictionary are pronounced\n"
        "as it says, before the letter rules. Options:\n"
        "  --payload SPEECH.wtrs  also write the speech table: the 4096-byte payload\n"
        "                         (text, then its phoneme string) a text-to-speech slot holds\n"
        "  --wav OUT.wav          play the sung wavetable through the preview voice once\n"
        "                         through, at speaking pace (150 waves a second), and write\n"
        "                         the sound as 16-bit stereo at 44100 Hz\n"
        "  --note N               MIDI note of that rendering, 0..127 (default 45); on\n"
        "                         every note the formants sound at their own frequencies\n") +
    kDictionaryOptionsUsage + "A text without vowels gives no waves: nothing is written and the status is 1.\n";
const ToolCommand kSpeak{"speak", "render text with the speech engine into a sung wavetable and a speech table",
                         kUsage.c_str(), run};
const CommandRegistration kRegistration(kSpeak);

// 150 waves a second: a syllable of 32 waves lasts 213 ms, about the pace of
// speech. At 100 a second the words drag and are understood less often.
constexpr double kSpokenWavesPerSecond = 150.0;
// Travel 1 passes through the table four times a second.
constexpr double kTravelPassesPerSecond = 4.0;
// The formant values are in hertz when a 256-sample wave plays at 170.67 Hz.
// The rendering holds the grain content at that rate (keytrack off) whatever
// the note, so every note keeps the formants in place, and sings at note 45
// (110 Hz), a low speaking pitch. Measured with a speech recogniser on 400
// isolated words, this is understood about as well as note 53 and better
// than the content following the note there (which reads a band-limited
// level of each wave and sits 2 % sharp).
constexpr double kFormantsInHertzRate = 65536.0 / 384.0;
constexpr int kDefaultNote = 45;

// An empty payload or wav path means that output was not asked for.
struct Options {
  std::string text, out, payload, wav;
  int note = kDefaultNote;
  DictionaryOptions dictionary;
};

int parse(std::vector<std::string> args, Options& o) {
  // Runs first, on this function's own copy of the arguments, because the loop below refuses any
  // long option other than its own three.
  if (std::string error; !takeDictionaryOptions(args, o.dictionary, error)) return usageError(kSpeak, error);
  std::vector<std::string> files;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--payload" || a == "--wav" || a == "--note") {
      if (i + 1 >= args.size()) return usageError(kSpeak, a + " needs a value");
      const std::string& v = args[++i];
      if (a == "--payload") {
        o.payload = v;
      } else if (a == "--wav") {
        o.wav = v;
      } else if (!parseInt(v, o.note) || o.note < 0 || o.note > 127) {
        return usageError(kSpeak, "--note needs a MIDI note from 0 to 127");
      }
    } else if (a.size() > 2 && a.compare(0, 2, "--") == 0) {
      return usageError(kSpeak, "unknown option " + a);
    } else {
      files.push_back(a);
    }
  }
  if (files.size() != 2) return usageError(kSpeak, "expected TEXT and OUT.wtrs");
  o.text = files[0];
  o.out = files[1];
  return kExitOk;
}

// Points the table at path before writing, as writeWtrs takes no path of its own.
int write(Wavetable& table, const std::string& path) {
  table.setPath(path);
  const int code = table.writeWtrs();
  if (code != 0) return fail("speak", path + ": " + wavetableErrorMessage(code));
  return kExitOk;
}

int run(const std::vector<std::string>& args) {
  Options o;
  if (const int status = parse(args, o); status != kExitOk) return status;

  UserDictionary dictionary;
  if (const int status = loadDictionary("speak", o.dictionary, dictionary); status != kExitOk) return status;
  SpeechEngine engine;
  SpokenText spoken = renderText(engine, o.text.c_str(), &dictionary);
  if (!spoken.sung) return fail("speak", "Not enough memory !");
  if (engine.waveCount() == 0) return fail("speak", "the text has no vowels: it gives no waves");
  spoken.sung->setName(o.text);
  spoken.speech->setName(o.text);
  if (const int status = write(*spoken.sung, o.out); status != kExitOk) return status;
  if (!o.payload.empty())
    if (const int status = write(*spoken.speech, o.payload); status != kExitOk) return status;
  if (o.wav.empty()) return kExitOk;

  PreviewVoice voice;
  voice.note = o.note;
  voice.table = std::move(spoken.sung);
  const int waves = voice.table->header.waveCount;
  voice.seconds = waves / kSpokenWavesPerSecond;
  voice.controls.travel = static_cast<float>(std::min(1.0, kSpokenWavesPerSecond / (kTravelPassesPerSecond * waves)));
  voice.controls.quality = kQualityFromTable;
  voice.controls.keytrack = false;
  voice.controls.spectrum = WaveOscillator::spectrumForContent(kFormantsInHertzRate);
  startPreviewVoice(voice);
  return renderToWav(kSpeak, voice, o.wav);
}

}  // namespace
