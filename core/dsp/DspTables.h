#pragma once
#include <cstdint>

// Derived constant tables shared by the resampler, the preview voice and the
// sample tools. All are computed at build time by
// dsp/generator/GenerateDspTables.cpp; nothing here is typed in by hand.

inline constexpr int kPolyphasePhases = 256;  // fractional positions per sample (8 fraction bits)
inline constexpr int kPolyphaseTaps = 8;      // input samples per output sample, offsets -3..+4
inline constexpr int kPolyphaseShift = 14;    // every row sums to 1 << 14
inline constexpr int kHannTableLength = 1024;

// Row p filters at the fractional position p/256: tap j weighs the input
// sample at offset j - 3 - p/256. A windowed sinc with its cut-off at 0.7 of
// the input Nyquist frequency; every row sums to exactly 16384 and row 256 - p
// is row p reversed.
extern const std::int16_t kPolyphaseTable[kPolyphasePhases][kPolyphaseTaps];

// The preview voice's interpolation kernels, in the row convention of
// kPolyphaseTable. Kernel k is a windowed sinc with its cut-off at
// 0.7 * 2^(-k/4) of the Nyquist frequency, one per quarter octave of the
// spectral pitch; every row sums to exactly 16384.
inline constexpr int kLowpassKernelCount = 4;
extern const std::int16_t kLowpassKernels[kLowpassKernelCount][kPolyphasePhases][kPolyphaseTaps];

// A linear-phase crossfade between the two samples around the position,
// shaped by half a cosine: tap 4 = ceil(16384 (1 - cos(pi p / 256)) / 2),
// tap 3 = 16384 - tap 4, the others 0. The harsh and brutal qualities read
// full waves with it.
extern const std::int16_t kCosineKernel[kPolyphasePhases][kPolyphaseTaps];

// Entry k = floor(32767 * (1 - cos(2 pi k / 1024)) / 2), k = 0..1024.
extern const std::int16_t kHannTable[kHannTableLength + 1];
