#include "core/dsp/WaveLevels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/dsp/FourierTransform.h"

namespace {

constexpr int kRotation = 4;
constexpr int kMaxLength = kMaxSpectrumLength;

// Truncation toward zero, as the levels have always been converted.
inline std::int16_t truncated(float v) { return static_cast<std::int16_t>(static_cast<int>(v)); }

// Bins 0..maxBin and their conjugates. A length that is not a power of two
// takes the toolkit's transform of any length, with the same scale.
void waveSpectrum(const std::int16_t* wave, int n, int maxBin, float* re, float* im) {
  if (isPowerOfTwo(n)) {
    int16ToSpectrum(wave, n, re, im, false);
  } else {
    realWaveSpectrum(wave, n, maxBin, re, im);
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
    evenSpectrumToReal(re, n, r);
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
