/*
 * Builds the two tables of a spoken text and, separately, its phoneme string. renderText copies
 * the text into the payload, has the engine speak it from there, then renders the waves, so speak
 * must come before waveCount and renderSpeechWavetable, which use what it prepared.
 */
#include "core/speech/SpeechPayload.h"

#include <cstring>

#include "core/model/Wavetable.h"
#include "core/speech/SpeechEngine.h"
#include "core/speech/TextToPhonemes.h"

static_assert(kPhonemeStringSize == kSpeechDataSize - kSpeechPhonemeOffset,
              "the phoneme string fills the payload's second half");

SpokenText renderText(SpeechEngine& engine, const char* text, const UserDictionary* dictionary) {
  if (!text) return {};
  auto speech = std::make_unique<Wavetable>();
  speech->header.flags = kFlagSpeech;
  if (speech->reserve() != 0) return {};
  char* payload = reinterpret_cast<char*>(speech->data());
  // No terminator is copied: speak needs a zero byte already in place after the text.
  std::memcpy(payload + kSpeechTextOffset, text, strnlen(text, kSpeechTextMax));
  engine.speak(payload + kSpeechTextOffset, payload + kSpeechPhonemeOffset, kSpeechDataSize - kSpeechPhonemeOffset,
               dictionary);
  speech->header.waveCount = static_cast<std::uint16_t>(engine.waveCount());
  speech->header.waveLength = kSpeechWaveLength;
  speech->length = kSpeechDataSize;

  SpokenText result;
  result.sung = engine.renderSpeechWavetable();
  if (!result.sung) return {};
  result.speech = std::move(speech);
  return result;
}

std::string payloadPhonemes(std::string_view text, const UserDictionary* dictionary) {
  // The text ends at its first zero or at the payload's limit, as in the payload.
  const std::string cut(text.substr(0, kSpeechTextMax).substr(0, text.find('\0')));
  // The same size as the payload's phoneme half, so a long string is cut at the same character.
  char phonemes[kPhonemeStringSize];
  const int length = textToPhonemes(cut.c_str(), phonemes, kPhonemeStringSize, dictionary);
  return std::string(phonemes, static_cast<std::size_t>(length));
}
