#pragma once
#include <cmath>

// Frequency in Hz of a MIDI note in equal temperament, A4 (note 69) = 440 Hz,
// in single precision as the preview sources use it.
inline float noteFrequency(int note) { return 440.0f * std::pow(2.0f, static_cast<float>(note - 69) / 12.0f); }
