#pragma once
#include <array>
#include <cstdint>

#include "core/speech/PhonemeList.h"
#include "core/speech/SyllableTiming.h"

// The acoustic parameters of one wave. A frame whose end field is -1 marks
// the end of its syllable's frames.
struct SpeechFrame {
  std::int16_t end = 0;
  std::int16_t an = 0;  // noise amplitude
  std::int16_t noiseType = 0;
  std::int16_t f1 = 0, a1 = 0, f2 = 0, a2 = 0, f3 = 0, a3 = 0;
  std::int16_t info = 0;  // informational flags, read by nothing
};

// A syllable's frames and the room for the end mark after a full syllable.
using SpeechFrames = std::array<SpeechFrame, kFramesPerSyllable + 1>;

// Builds the frames of the syllable of `count` entries starting at
// `entries` (the list goes on after them: the boundary with the next
// syllable is shaped too). Each phoneme holds its targets between
// transitions; at each boundary the dominant phoneme (higher rank) sets
// where formants and amplitudes pass and how long the ramps on either side
// take. Noise types persist from the previous syllable in frames that this
// one does not reach; their noise amplitude is 0 there.
void buildFrames(const PhonemeEntry* entries, int count, SpeechFrames& frames);
