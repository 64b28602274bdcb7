#pragma once
#include <cstdint>

// A sample position with 8 fraction bits: the integer sample index is the
// value shifted right by 8, the phase (0..255) is the low 8 bits.
using FixedPos = std::int64_t;

inline constexpr int kFixedPosFractionBits = 8;
inline constexpr FixedPos kFixedPosOne = FixedPos{1} << kFixedPosFractionBits;

inline constexpr FixedPos fixedPosFromIndex(std::int64_t index) { return index * kFixedPosOne; }
inline constexpr std::int64_t fixedPosIndex(FixedPos p) { return p >> kFixedPosFractionBits; }
inline constexpr int fixedPosPhase(FixedPos p) { return static_cast<int>(p & (kFixedPosOne - 1)); }

// Writes n samples spanning src from start to end (8-tap polyphase filter,
// integer arithmetic, one increment (end - start) / n for the whole segment).
// The output at position p is taken from src[(p >> 8) - 4 .. (p >> 8) + 3]
// with row p & 255 of kPolyphaseTable, which centres the kernel one sample
// behind p; the caller keeps 4 samples before start and 4 after the last
// position inside the buffer.
void interpolateSegment(const std::int16_t* src, std::int16_t* dst, FixedPos start, FixedPos end, int n);

// interpolateSegment over a whole sample of `length` values, with every
// position outside src[0..length) reading as 0, so that a segment may start
// at the first sample or run past the last one.
void interpolateWithin(const std::int16_t* src, int length, std::int16_t* dst, FixedPos start, FixedPos end, int n);
