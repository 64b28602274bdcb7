#pragma once
#include <cstdint>

// Level corrections of rendered speech waves (kSpeechWaveLength samples).
//
// The formant bursts all start with the period and the pulse head is one-
// sided, so a raw wave sits off zero by up to a tenth of its RMS. Played one
// after another the offsets step from wave to wave: a low thump under the
// voice and headroom lost. Every wave therefore leaves the engine with its
// mean removed.

// Subtracts the wave's mean, rounded, from every sample (saturating), so
// that the mean left is at most half a unit.
void removeDcOffset(std::int16_t* wave);

// The largest magnitude of the wave's samples.
int wavePeak(const std::int16_t* wave);

// Multiplies the wave by gain (rounded, saturating) and removes the DC that
// the rounding leaves.
void scaleWave(std::int16_t* wave, double gain);
