#pragma once
#include <cstdint>

class Sample;

// The sample editor's edits. The gains work on a run of 16-bit samples in
// fixed-point arithmetic (Q31 gains, products in 64 bits), so that the same
// edit gives the same samples on every machine. The cuts work on a sample of
// one 16-bit channel, the form the editor keeps a recording in.

// Scales the run so that its largest magnitude reaches full scale. A run
// whose peak is 327 (1 % of full scale) or less is left alone, so that
// silence is not blown up into hiss; returns whether anything changed.
bool normalizeRun(std::int16_t* samples, int n);
// A linear ramp of the gain from silence up to unity over the run, and the
// reverse; the gain steps by 1/n after every sample.
void fadeInRun(std::int16_t* samples, int n);
void fadeOutRun(std::int16_t* samples, int n);
// Fades out the quiet stretches: the gain closes by 1/4096 at every sample
// of 1 % of full scale or less and opens by 1/256 of what it lacks at every
// louder one, starting open.
void noiseGateRun(std::int16_t* samples, int n);

// Removes `count` frames from `start` (both within the sample): the later
// frames move forward, the freed tail is zeroed and the length shrinks.
void removeFrames(Sample& sample, int start, int count);
// Inserts `count` frames before frame `at` (0..length). False, with the
// sample unchanged, when its storage cannot grow.
bool insertFrames(Sample& sample, int at, const std::int16_t* frames, int count);
// The `count` frames from `start` become the whole sample.
void keepFrames(Sample& sample, int start, int count);
