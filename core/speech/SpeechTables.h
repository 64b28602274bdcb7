#pragma once
#include <cstdint>

// Derived tables of the speech renderer, computed at build time by
// speech/generator/GenerateSpeechTables.cpp; nothing here is typed in by hand.

inline constexpr int kNoiseTableCount = 5;
inline constexpr int kNoiseTableLength = 1536;
inline constexpr int kPulseTableLength = 256;
// Noise types with an impulse rate of their own; lower types take the first
// rate, higher ones the last.
inline constexpr int kFirstRatedNoiseType = 6;
inline constexpr int kImpulseRateCount = 32;

// Shaped noise with a flat envelope, one table per fricative character:
// 0 broad hiss (S, Z), 1 flat (F, T release), 2 a band around 2.8 kHz (SH,
// CH, P burst), 3 weak (DH, ZH, TH, V), 4 spare. No table carries DC.
extern const std::int8_t kNoiseTables[kNoiseTableCount][kNoiseTableLength];

// One excitation pulse: a glottal flow derivative with a bright ringing at
// its start. The renderer adds up to its first 150 samples (the head) at the
// start of every voiced period.
extern const std::int16_t kPulseTable[kPulseTableLength];

// Impulse density of noise type 6 + k: 2^31 * 2^(-k/4), a quarter octave a step.
extern const std::uint32_t kImpulseRates[kImpulseRateCount];
