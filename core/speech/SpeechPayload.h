#pragma once
#include <memory>
#include <string>
#include <string_view>

class SpeechEngine;
class UserDictionary;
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
// tables of 0 waves, which callers discard. The user's pronunciations, when
// a dictionary is given, change only the phoneme string: the payload keeps
// its layout and its limits.
SpokenText renderText(SpeechEngine& engine, const char* text, const UserDictionary* dictionary = nullptr);

// The phoneme string that renderText puts in the payload for this text: the
// text cut to what the payload holds, then converted.
std::string payloadPhonemes(std::string_view text, const UserDictionary* dictionary = nullptr);
