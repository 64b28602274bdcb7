#pragma once
#include <cstdint>

// Samples of one speech wave: one period.
inline constexpr int kSpeechWaveLength = 256;

// What the wave oscillator needs from the speech engine: speech tables hold
// no waves, so each page of one is rendered on demand. waveAt writes the
// full 256-sample wave `wave` into `page` (the level is passed on but not
// used) and returns non-zero once the wave is complete; until then the
// oscillator keeps asking at every block and plays the last good page.
// Called on the audio thread.
class SpeechWaveSource {
 public:
  virtual ~SpeechWaveSource() = default;
  virtual int waveAt(int wave, std::int16_t* page, int level) = 0;
};
