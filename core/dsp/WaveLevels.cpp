#include "core/dsp/WaveLevels.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "core/dsp/FourierTransform.h"

namespace {

constexpr int kRotation = 4;
constexpr int kMaxLength = kMaxSpectrumLength;

bool isPowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

// Truncation toward zero, as the levels have always been converted.
inline std::int16_t truncated(float v) { return static_cast<std::int16_t>(static_cast<int>(v)); }

// The spectrum of a wave whose length is not a power of two, by the plain
// transform (direction +1, input scaled by 2^-15 like int16ToSpectrum). Only
// bins 0..maxBin are computed; bin n-k is the conjugate of bin k (a real
// input), the bins in between are zero. Such lengths only come from files
// and are rare, so O(n * maxBin) is acceptable.
void directSpectrum(const std::int16_t* wave, int n, int maxBin, float* re, float* im) {
  double cosTable[kMaxLength], sinTable[kMaxLength];
  for (int t = 0; t < n; ++t) {
    const double a = 2.0 * std::numbers::pi * t / n;
    cosTable[t] = std::cos(a);
    sinTable[t] = std::sin(a);
  }
  std::fill(re, re + n, 0.0f);
  std::fill(im, im + n, 0.0f);
  for (int k = 0; k <= maxBin && k < n; ++k) {
    double sr = 0, si = 0;
    int phase = 0;
    for (int t = 0; t < n; ++t) {
      const double x = wave[t] * (1.0 / 32768.0);
      sr += x * cosTable[phase];
      si += x * sinTable[phase];
      phase += k;
      if (phase >= n) phase -= n;
    }
    re[k] = static_cast<float>(sr);
    im[k] = static_cast<float>(si);
    if (k > 0) {
      re[n - k] = re[k];
      im[n - k] = -im[k];
    }
  }
}

void waveSpectrum(const std::int16_t* wave, int n, int maxBin, float* re, float* im) {
  if (isPowerOfTwo(n)) {
    int16ToSpectrum(wave, n, re, im, false);
  } else {
    directSpectrum(wave, n, maxBin, re, im);
  }
}

// The inverse of a real, even spectrum (re[k] = re[n-k], im = 0) of any
// length: a cosine sum.
void evenInverse(const float* re, int n, float* out) {
  double cosTable[kMaxLength];
  for (int t = 0; t < n; ++t) cosTable[t] = std::cos(2.0 * std::numbers::pi * t / n);
  for (int t = 0; t < n; ++t) {
    double sum = 0;
    int phase = 0;
    for (int k = 0; k < n; ++k) {
      sum += re[k] * cosTable[phase];
      phase += t;
      if (phase >= n) phase -= n;
    }
    out[t] = static_cast<float>(sum);
  }
}

void rotate(std::int16_t* p, int b, int direction) {
  const int r = kRotation % b;
  if (r == 0) return;
  if (direction >= 1) {
    std::rotate(p, p + b - r, p + b);
  } else {
    std::rotate(p, p + r, p + b);
  }
}

}  // namespace

int bitLength(int v) {
  int bits = 0;
  for (unsigned u = static_cast<unsigned>(v); u != 0; u >>= 1) ++bits;
  return bits;
}

void buildLevels(std::int16_t* block, int n) {
  if (n > kMaxLength || n < 1) return;
  const std::int16_t* wave = block + n;
  const float s = 32768.0f / static_cast<float>(n);
  float xr[kMaxLength], xi[kMaxLength];
  waveSpectrum(wave, n, n / 4, xr, xi);
  if (!isPowerOfTwo(n)) std::memset(block, 0, sizeof(std::int16_t) * n);

  block[0] = 0;
  if (n > 1) block[1] = 0;
  if (4 <= n) {
    // The fundamental sampled a quarter period away from its zero crossings.
    block[2] = truncated(xi[1] * s);
    block[3] = truncated(-xi[1] * s);
  }
  float yr[kMaxLength / 2], yi[kMaxLength / 2];
  for (int m = 4; 2 * m <= n; m *= 2) {
    // The first m/2 harmonics, conjugated so that the forward transform
    // resynthesises them; bin 0 stays zero (no DC).
    std::fill(yr, yr + m, 0.0f);
    std::fill(yi, yi + m, 0.0f);
    for (int k = 1; k <= m / 2; ++k) {
      yr[k] = xr[k];
      yi[k] = -xi[k];
      yr[m - k] = xr[n - k];
      yi[m - k] = -xi[n - k];
    }
    fft(yr, yi, m, +1);
    std::int16_t* level = block + m;
    for (int i = 0; i < m; ++i) level[i] = truncated(yr[i] * s);
  }
}

void rotateLevels(std::int16_t* block, int levelCount, int direction) {
  for (int i = 3; i < levelCount; ++i) {
    const int b = 1 << i;
    rotate(block + b, b, direction);
  }
}

void rotateBlock(std::int16_t* block, int n, int direction) {
  if (isPowerOfTwo(n)) {
    rotateLevels(block, bitLength(n), direction);
    return;
  }
  for (int b = 8; 2 * b <= n; b *= 2) rotate(block + b, b, direction);
  if (n > 0) rotate(block + n, n, direction);
}

void zeroPhaseWave(std::int16_t* wave, int n) {
  if (n > kMaxLength || n < 1) return;
  float re[kMaxLength], im[kMaxLength];
  waveSpectrum(wave, n, n / 2, re, im);
  re[0] = 0.0f;
  im[0] = 0.0f;
  for (int k = 1; k <= n / 2; ++k) {
    const float a = std::sqrt(re[k] * re[k] + im[k] * im[k]);
    re[k] = re[n - k] = a;
    im[k] = im[n - k] = 0.0f;
  }
  float r[kMaxLength];
  if (isPowerOfTwo(n)) {
    fft(re, im, n, -1);
    std::memcpy(r, re, sizeof(float) * n);
  } else {
    evenInverse(re, n, r);
  }
  const float scale = 32768.0f / static_cast<float>(n);
  float out[kMaxLength];
  for (int i = 0; i < n; ++i) out[i] = std::clamp(r[i] * scale, -32768.0f, 32767.0f);
  // Natural sample t of the pulse goes to (t + n/2) mod n, so the peak sits
  // on the middle sample; for an even n this is a swap of the two halves.
  const int h = n / 2;
  for (int t = 0; t < n; ++t) {
    const int k = t + h < n ? t + h : t + h - n;
    wave[k] = static_cast<std::int16_t>(static_cast<int>(out[t]));
  }
}
