// Hostile texts through the whole speech engine, as the lyrics panel and the
// tool sing them: letters (and the user's words) to phonemes, the timed
// phoneme list, syllables, frames, and both tables, the sung waves and the
// payload for the module.
#include <cstring>
#include <memory>
#include <string>

#include "core/model/Wavetable.h"
#include "core/speech/SpeechEngine.h"
#include "core/speech/SpeechPayload.h"
#include "core/speech/SyllableTiming.h"
#include "core/speech/TextToPhonemes.h"
#include "core/speech/UserDictionary.h"
#include "tests/fuzz/FuzzTarget.h"

namespace {

const UserDictionary& userWords() {
  static const UserDictionary words = [] {
    UserDictionary d;
    d.parse("world\tWER1LD\nrock'n'roll RAA1KAXNROW2L\ntomato TAHMAA1TOW\nq QX\n");
    return d;
  }();
  return words;
}

// The payload holds the text, cut to its room, from its start and the
// phoneme string from its middle, each followed by zeros.
bool payloadHolds(const Wavetable& speech, const std::string& text, const std::string& phonemes) {
  const auto* payload = reinterpret_cast<const char*>(speech.data());
  const std::size_t textLength = strnlen(text.c_str(), kSpeechTextMax);
  return speech.length == static_cast<unsigned>(kSpeechDataSize) &&
         std::memcmp(payload + kSpeechTextOffset, text.c_str(), textLength) == 0 &&
         payload[kSpeechTextOffset + textLength] == '\0' &&
         strnlen(payload + kSpeechPhonemeOffset, kSpeechDataSize - kSpeechPhonemeOffset) == phonemes.size() &&
         phonemes.compare(payload + kSpeechPhonemeOffset) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The text ends at its first zero byte, as every text the engine gets.
  const std::string text(reinterpret_cast<const char*>(data), size);
  const UserDictionary& words = userWords();
  auto engine = std::make_unique<SpeechEngine>();
  const SpokenText spoken = renderText(*engine, text.c_str(), &words);
  if (!spoken.sung || !spoken.speech) __builtin_trap();

  const int syllables = engine->syllableCount();
  const int waves = engine->waveCount();
  if (syllables > SpeechEngine::kMaxSyllables || waves != syllables * kFramesPerSyllable) __builtin_trap();
  // Syllables follow one another through the list and end inside it.
  for (int s = 0; s < syllables; ++s)
    if (engine->syllableStart(s) >= engine->syllableStart(s + 1)) __builtin_trap();
  if (engine->syllableStart(syllables) > listLength(engine->list().data())) __builtin_trap();

  const Wavetable& sung = *spoken.sung;
  if (sung.header.waveCount != waves || spoken.speech->header.waveCount != waves) __builtin_trap();
  if (!payloadHolds(*spoken.speech, text, payloadPhonemes(text, &words))) __builtin_trap();

  // The preview asks for waves at both ends of the speech and beyond; the
  // sanitizers watch what that reads.
  std::int16_t wave[kSpeechWaveLength];
  for (const int w : {-1, 0, waves - 1, waves}) engine->waveAt(w, wave, 0);
  return 0;
}

std::vector<std::vector<std::uint8_t>> fuzzSeeds() {
  const char* texts[] = {
      "Hello, world!",
      "The quick brown fox jumps over the lazy dog.\nIt's 3:45 PM; 'tomato' costs $1.99?",
      "rock'n'roll   Q  Mr. Smith-Jones (aged 42) isn't here... STRENGTHS rhythm",
      "sprinkle split strings - a\ttab, \"quotes\" & 100%",
  };
  std::vector<std::vector<std::uint8_t>> seeds;
  for (const char* t : texts) seeds.emplace_back(t, t + std::strlen(t));
  // More than the payload holds and than the engine has syllables for.
  std::string longText;
  while (longText.size() <= kSpeechTextMax) longText += "Pack my box with five dozen liquor jugs! ";
  seeds.emplace_back(longText.begin(), longText.end());
  return seeds;
}
