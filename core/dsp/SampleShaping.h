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
