#pragma once
#include <cstdint>

// The transform and its companions. A spectrum is a pair of float arrays
// (real and imaginary parts) of a power-of-two length n, transformed in
// place. Nothing here allocates or keeps state between calls.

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
