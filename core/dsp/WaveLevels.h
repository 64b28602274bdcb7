#pragma once
#include <cstdint>

// Band-limited levels and zero-phase waves of one full-wave block. For a
// wave length n the block holds 2n samples: a levels area at 0..n-1 in which
// the level of m samples (m = 2, 4, ..., n/2) starts at offset m, then the
// wave at n..2n-1. Levels of 8 or more samples, and the wave, are kept
// rotated by 4 samples (see rotateLevels). Offsets 0 and 1 hold zero.

// Number of binary digits of v: 0 for 0, 1 for 1, 9 for 256, 11 for 1024.
int bitLength(int v);

// Fills the levels area from the wave at block[n..2n-1], unrotated: level m
// is the wave resampled to m samples, keeping harmonics 1..m/2. Levels are
// built while 2m <= n, so a length that is not a power of two keeps its
// levels inside the levels area; what no level covers is set to zero. Does
// nothing when n > 1024.
void buildLevels(std::int16_t* block, int n);

// Rotates each level of 8 .. 2^(levelCount-1) samples (level b at offset b)
// by 4 samples: element k moves to (k + 4) mod b when direction >= 1, to
// (k - 4) mod b otherwise. With levelCount = bitLength(n), n a power of two,
// this includes the wave itself.
void rotateLevels(std::int16_t* block, int levelCount, int direction);

// rotateLevels for any wave length: the levels that buildLevels writes and
// the wave of n samples at offset n, each by 4 samples. For a power of two
// this is rotateLevels(block, bitLength(n), direction).
void rotateBlock(std::int16_t* block, int n, int direction);

// Rewrites the wave with the magnitudes of its harmonics at zero phase (no
// DC), with the pulse they form at position 0 moved to the middle sample
// n/2; the result is symmetric about it. Saturates to 16 bits. Does
// nothing when n > 1024.
void zeroPhaseWave(std::int16_t* wave, int n);
