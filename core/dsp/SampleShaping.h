#pragma once
#include <cstdint>

// Window and threshold helpers on 16-bit sample buffers.

// Multiplies the samples by a Hann window of n points read from kHannTable
// (linear interpolation between entries, 16-bit fraction).
void applyHannTable(std::int16_t* samples, int n);

// First index i with |samples[i]| >= threshold, or n when there is none.
int firstIndexAbove(const std::int16_t* samples, int n, int threshold);
// Last index i with |samples[i]| >= threshold, or n when there is none.
int lastIndexAbove(const std::int16_t* samples, int n, int threshold);

// Where the sound of a recording lies: from the first sample reaching 10 %
// of full scale to the last one reaching 1 %; n for an end that has no such
// sample, so that silence gives an empty stretch at the end.
struct SoundExtent {
  int start = 0;
  int stop = 0;
};
SoundExtent soundExtent(const std::int16_t* samples, int n);
