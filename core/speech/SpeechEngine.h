#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

#include "core/speech/FrameRenderer.h"
#include "core/speech/PhonemeList.h"
#include "core/speech/SpeechFrames.h"
#include "core/speech/SpeechWaveSource.h"

class UserDictionary;
class Wavetable;

// The text-to-speech engine: the timed phoneme list of the last text, its
// syllables, the frames of one syllable and the noise state. One object
// serves the whole process; the GUI thread prepares texts and renders whole
// tables, the audio thread asks for single waves while a speech table plays.
//
// The two threads never work on the engine at the same time: the GUI thread
// waits for a wave in progress to finish (a few microseconds) before it
// prepares or renders, and waveAt on the audio thread declines, without
// waiting, while the GUI thread holds the engine; the wave oscillator then
// keeps its last page and asks again at its next block.
class SpeechEngine : public SpeechWaveSource {
 public:
  static constexpr int kMaxSyllables = 127;
  static constexpr std::uint8_t kNoSyllable = 255;

  // Parses and times a phoneme string; afterwards syllableCount() syllables
  // of 32 frames each are ready to render. Also sets the text's gain: one
  // factor for all its waves that brings the loudest sample 1 dB below full
  // scale, so that every text plays at the same level.
  void prepare(const char* phonemes);
  // Converts the text to phonemes into phonemeBuffer (size characters, the
  // terminator included), the user's pronunciations first when a dictionary
  // is given, then prepares them.
  void speak(const char* text, char* phonemeBuffer, int size, const UserDictionary* dictionary = nullptr);

  // Renders wave w (syllable w / 32, frame w % 32) into out[0..256) at the
  // text's gain, its DC offset removed. Returns 0 without waiting while the
  // engine is busy on another thread, 1 when the wave is written. The level
  // is not used: speech waves are rendered at full length. A wave beyond the
  // prepared speech renders as an empty syllable (silence and the pulse head).
  int waveAt(int w, std::int16_t* out, int level) override;

  // A full-wave table of waveCount() waves of 256 samples, every wave
  // rendered as waveAt renders it and the levels prepared; none when it
  // cannot be allocated.
  std::unique_ptr<Wavetable> renderSpeechWavetable();

  int waveCount() const { return waveCount_; }
  int syllableCount() const { return syllableCount_; }
  // List index of syllable s's first entry; s == syllableCount() gives the end.
  int syllableStart(int s) const { return syllableStart_[static_cast<std::size_t>(s)]; }
  const PhonemeList& list() const { return list_; }

 private:
  // Held by one thread at a time.
  class Hold;
  void renderWave(int w, NoiseState& noise, std::int16_t* out);
  void buildSyllables();
  void measureGain();

  int waveCount_ = 0;
  std::uint8_t syllableCount_ = 0;
  std::uint8_t expandedSyllable_ = kNoSyllable;
  // 16-bit indices: every entry of a full list can start a syllable.
  std::array<std::uint16_t, kMaxSyllables + 1 + 1> syllableStart_{};
  SpeechFrames frames_{};
  PhonemeList list_{};
  NoiseState noise_;
  double gain_ = 1.0;
  std::atomic<bool> busy_{false};
};
