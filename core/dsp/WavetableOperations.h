#pragma once

class Wavetable;

// The editor's operations on the waves of a table, in place, block by block
// (a block is one wave's storage, blockSize() samples). Ranges are blocks
// first .. end-1; the editor keeps them inside 0..waveCount. Except for
// prepareLevels and alignPhases, a block is treated as blockSize() plain
// samples, so the levels area of a full-wave table counts for peaks and
// changes as well. Afterwards the caller runs rebuildExpanded(); the levels
// are rebuilt only by prepareLevels and alignPhases.

// Rebuilds the levels area of every block from its wave and rotates the
// block into its stored order. Full-wave tables only; others are left as they are.
void prepareLevels(Wavetable& table);

// Zero-phases the waves of blocks first..end-1, then rebuilds the levels of
// every block. Full-wave tables only.
void alignPhases(Wavetable& table, int first, int end);

// Blends each block with its neighbours: sample = (amount/2)(prev + next) +
// (1 - amount) cur, prev being the already smoothed predecessor. The table
// wraps around at both ends.
void smoothWaves(Wavetable& table, float amount, int first, int end);

// Rounds every sample to the nearest multiple of 2^(16 - bits), bits 1..15.
void bitcrush(Wavetable& table, int bits, int first, int end);

// Multiplies every sample by gain in 16.16 fixed point (rounding toward minus infinity).
void scaleWaves(Wavetable& table, float gain, int first, int end);

// Brings the peak to 32767: one gain for the whole range, or one per block.
void normalize(Wavetable& table, bool perWave, int first, int end);

// Moves each block's peak the fraction amount of the way towards the peak of the range.
void compress(Wavetable& table, float amount, int first, int end);

// The peak of blocks first..end-1 (|-32768| counts as 32768).
int peakOf(const Wavetable& table, int first, int end);
