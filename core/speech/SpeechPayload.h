#pragma once
#include <memory>

class SpeechEngine;
class Wavetable;

// The 4096-byte data of a speech table, as a text-to-speech slot of the
// module holds it: the text from byte 0 and its phoneme string from byte
// 2048, each at most 2047 characters and zero-terminated, the rest zero.
inline constexpr int kSpeechTextOffset = 0;
inline constexpr int kSpeechPhonemeOffset = 2048;
inline constexpr int kSpeechTextMax = 2047;

struct SpokenText {
  std::unique_ptr<Wavetable> sung;    // 32 full waves per syllable, for the editor
  std::unique_ptr<Wavetable> speech;  // the payload, for the module
};

// Speaks the text with the engine and renders both tables; both are none
// when there is no text or memory runs out. A text without vowels gives
// tables of 0 waves, which callers discard.
SpokenText renderText(SpeechEngine& engine, const char* text);
