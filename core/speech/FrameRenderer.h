#pragma once
#include <cstdint>

#include "core/speech/SpeechWaveSource.h"
#include "core/speech/SpeechFrames.h"

// The noise sources' state. It lives as long as its engine and is never
// reset, so that two renderings of the same speech differ in their noise.
struct NoiseState {
  std::int32_t accumulator = 0;          // impulse density accumulator
  std::uint32_t generator = 0x01234567;  // impulse value generator
  int tableOffset = 0;                   // where the last table noise started
};

// Renders one frame into a wave: noise, the three formants as bursts that
// start with the period (F1 twice as strong), a fixed fourth formant at
// 4100 and the head of the excitation pulse, both following the upper
// formants' amplitudes. Sums wrap at 16 bits; nothing saturates. An end-mark
// frame renders silence.
void renderFrame(const SpeechFrame& frame, NoiseState& noise, std::int16_t* out);

// Adds a decaying sine burst of amplitude a at formant value f (f / 170.67
// cycles per wave), starting at the period's first sample.
void formantBurst(int a, int f, std::int16_t* out);

// Adds the first min(v / 64, 150) samples of the excitation pulse and fades
// the next 15 out.
void addPulseHead(int v, std::int16_t* out);

// The noise of type `type` at amplitude an: writes all 256 samples.
void renderNoise(int type, int an, NoiseState& noise, std::int16_t* out);
