#include "core/speech/SpeechPayload.h"

#include <cstring>

#include "core/model/Wavetable.h"
#include "core/speech/SpeechEngine.h"

SpokenText renderText(SpeechEngine& engine, const char* text) {
  if (!text) return {};
  auto speech = std::make_unique<Wavetable>();
  speech->header.flags = kFlagSpeech;
  if (speech->reserve() != 0) return {};
  char* payload = reinterpret_cast<char*>(speech->data());
  std::memcpy(payload + kSpeechTextOffset, text, strnlen(text, kSpeechTextMax));
  engine.speak(payload + kSpeechTextOffset, payload + kSpeechPhonemeOffset, kSpeechDataSize - kSpeechPhonemeOffset);
  speech->header.waveCount = static_cast<std::uint16_t>(engine.waveCount());
  speech->header.waveLength = kSpeechWaveLength;
  speech->length = kSpeechDataSize;

  SpokenText result;
  result.sung = engine.renderSpeechWavetable();
  if (!result.sung) return {};
  result.speech = std::move(speech);
  return result;
}
