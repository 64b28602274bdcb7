#pragma once
#include <cstdint>

// The transform and its companions. A spectrum is a pair of float arrays
// (real and imaginary parts) of a power-of-two length n, transformed in
// place. Nothing here allocates or keeps state between calls, except the
// two transforms of any length at the end (see there).

// Whether n is 1, 2, 4, 8, ...: the lengths fft() transforms.
inline constexpr bool isPowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

// The largest length that the routines with scratch spectra accept.
inline constexpr int kMaxSpectrumLength = 1024;

// In-place radix-2 decimation-in-time transform, without normalisation.
// direction >= 0: X[k] = sum x[t] e^(+2 pi i k t / n); direction < 0: e^(-...).
// Lengths that are not powers of two are left untouched.
void fft(float* re, float* im, int n, int direction);

// Multiplies buf[i] by 0.5 - 0.5 cos(2 pi i / n); n even.
void hannWindow(float* buf, int n);

// re = samples * 2^-15, im = 0, optionally Hann-windowed, then fft(+1).
void int16ToSpectrum(const std::int16_t* samples, int n, float* re, float* im, bool windowed);

// Inverse transform of a copy of (re, im); out[i] = trunc(re'[i] * 32768 / n),
// without saturation. n <= kMaxSpectrumLength, else nothing is written.
void spectrumToInt16(const float* re, const float* im, std::int16_t* out, int n);

// Transforms of any length n from 1 to kMaxSpectrumLength, for the waves
// whose length is not a power of two (the levels keep using fft() for
// those). A length whose prime factors are 2, 3 and 5 is transformed
// directly by a mixed-radix transform; any other by Bluestein's chirp
// z-transform, a convolution run with a mixed-radix transform of at most
// 2 n points. Single precision throughout: the results agree with the
// transform summed in double to within float rounding.
//
// The first call for a length builds its plan (twiddles, chirp and the
// convolution kernel): that call allocates and takes a lock, once per
// length and process. Later calls of the length allocate nothing, wait for
// nothing and may run on several threads at once. The plans are kept for
// the life of the process (a few tens of kilobytes per length).

// Bins 0..maxBin (at most n/2) of the transform with direction +1 of
// samples * 2^-15, as int16ToSpectrum gives them for a power of two; bin
// n-k (k = 1..maxBin) gets the conjugate of bin k, the bins in between are
// zero. re and im hold n floats.
void realWaveSpectrum(const std::int16_t* samples, int n, int maxBin, float* re, float* im);

// out[t] = sum_k re[k] cos(2 pi k t / n), t = 0..n-1, for the real, even
// spectrum re[0..n-1] (re[k] == re[n-k]: only re[0..n/2] is read). The
// result is even too: out[n-t] == out[t] exactly.
void evenSpectrumToReal(const float* re, int n, float* out);
