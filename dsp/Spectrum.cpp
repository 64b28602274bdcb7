#include "dsp/Spectrum.h"

#include <cmath>
#include <cstring>

namespace {

// The butterflies and the twiddle recurrence run in double, the elements are
// stored as floats between stages. Every result below is exactly what the
// textbook loop (k outer, i inner, twiddles stepped by the recurrence after
// each k) gives: the butterflies of one stage are independent of each other,
// so walking them group by group only changes the order, not the arithmetic,
// and the twiddles are the same recurrence, run once and kept.
using Wide = double;

// pi as the single-precision constant the transform has always used.
constexpr Wide kPi = static_cast<Wide>(3.1415927f);

constexpr int kMaxTableStage = kMaxSpectrumLength / 2;

// The twiddles of one stage of size m by the recurrence, for direction +1.
// Direction -1 negates theta, which leaves wr and negates wi exactly.
void stageTwiddles(int m, Wide* wr, Wide* wi) {
  const Wide theta = kPi / static_cast<Wide>(m);
  const Wide s = std::sin(theta / 2);
  const Wide wpr = -2 * s * s;
  const Wide wpi = std::sin(theta);
  Wide r = 1, i = 0;
  for (int k = 0; k < m; ++k) {
    wr[k] = r;
    wi[k] = i;
    const Wide t = r;
    r = r + (r * wpr - i * wpi);
    i = i + (i * wpr + t * wpi);
  }
}

// Twiddles of every stage up to kMaxSpectrumLength, stage m at offset m.
struct TwiddleTable {
  Wide wr[kMaxSpectrumLength];
  Wide wi[kMaxSpectrumLength];
  TwiddleTable() {
    for (int m = 1; m <= kMaxTableStage; m *= 2) stageTwiddles(m, wr + m, wi + m);
  }
};

const TwiddleTable& twiddles() {
  static const TwiddleTable table;
  return table;
}

bool isPowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

void bitReverse(float* re, float* im, int n) {
  // The classic incremental reversal: j runs through the reversed indices.
  for (int i = 0, j = 0; i < n; ++i) {
    if (j > i) {
      std::swap(re[i], re[j]);
      std::swap(im[i], im[j]);
    }
    int bit = n >> 1;
    while (bit > 0 && (j & bit)) {
      j ^= bit;
      bit >>= 1;
    }
    j |= bit;
  }
}

// One stage of size m: every group of 2m elements, butterflies k = 0..m-1.
// `sign` is +1 or -1 for the imaginary part of the twiddles.
inline void stage(float* __restrict re, float* __restrict im, int n, int m, const Wide* __restrict wr,
                  const Wide* __restrict wiPlus, Wide sign) {
  Wide wi[kMaxTableStage];
  for (int k = 0; k < m; ++k) wi[k] = sign * wiPlus[k];
  for (int g = 0; g < n; g += 2 * m) {
    float* __restrict ar = re + g;
    float* __restrict ai = im + g;
    float* __restrict br = re + g + m;
    float* __restrict bi = im + g + m;
    for (int k = 0; k < m; ++k) {
      const Wide xr = br[k], xi = bi[k];
      const Wide tr = wr[k] * xr - wi[k] * xi;
      const Wide ti = wr[k] * xi + wi[k] * xr;
      const Wide yr = ar[k], yi = ai[k];
      br[k] = static_cast<float>(yr - tr);
      bi[k] = static_cast<float>(yi - ti);
      ar[k] = static_cast<float>(yr + tr);
      ai[k] = static_cast<float>(yi + ti);
    }
  }
}

// The first stage has the twiddle (1, 0): the products are the inputs themselves.
void firstStage(float* re, float* im, int n) {
  for (int i = 0; i < n; i += 2) {
    const Wide ar = re[i], ai = im[i], br = re[i + 1], bi = im[i + 1];
    re[i + 1] = static_cast<float>(ar - br);
    im[i + 1] = static_cast<float>(ai - bi);
    re[i] = static_cast<float>(ar + br);
    im[i] = static_cast<float>(ai + bi);
  }
}

}  // namespace

void fft(float* re, float* im, int n, int direction) {
  if (n <= 1 || !isPowerOfTwo(n)) return;
  const Wide sign = direction < 0 ? -1 : 1;
  bitReverse(re, im, n);
  firstStage(re, im, n);
  const TwiddleTable& table = twiddles();
  Wide wr[kMaxTableStage], wi[kMaxTableStage];
  for (int m = 2; m < n; m *= 2) {
    if (m <= kMaxTableStage) {
      stage(re, im, n, m, table.wr + m, table.wi + m, sign);
    } else {
      // Longer transforms than the editor uses: step the recurrence in chunks.
      const Wide theta = kPi / static_cast<Wide>(m);
      const Wide s = std::sin(theta / 2);
      const Wide wpr = -2 * s * s;
      const Wide wpi = std::sin(theta);
      Wide r = 1, i = 0;
      for (int k0 = 0; k0 < m; k0 += kMaxTableStage) {
        for (int k = 0; k < kMaxTableStage; ++k) {
          wr[k] = r;
          wi[k] = i;
          const Wide t = r;
          r = r + (r * wpr - i * wpi);
          i = i + (i * wpr + t * wpi);
        }
        for (int g = 0; g < n; g += 2 * m) {
          for (int k = 0; k < kMaxTableStage; ++k) {
            const int a = g + k0 + k, b = a + m;
            const Wide wik = sign * wi[k];
            const Wide tr = wr[k] * re[b] - wik * im[b];
            const Wide ti = wr[k] * im[b] + wik * re[b];
            const Wide yr = re[a], yi = im[a];
            re[b] = static_cast<float>(yr - tr);
            im[b] = static_cast<float>(yi - ti);
            re[a] = static_cast<float>(yr + tr);
            im[a] = static_cast<float>(yi + ti);
          }
        }
      }
    }
  }
}

void hannWindow(float* buf, int n) {
  if (n < 2) return;
  // c(i) = 0.5 cos(2 pi i / n) by the two-term recurrence, two values per step.
  const double k = std::cos(2.0 * 3.14159265358979323846 / n);
  double c0 = 0.5, c1 = 0.5 * k;
  const double twoK = 2.0 * k;
  for (int i = 0; i + 1 < n; i += 2) {
    buf[i] = static_cast<float>(buf[i] * (0.5 - c0));
    buf[i + 1] = static_cast<float>(buf[i + 1] * (0.5 - c1));
    c0 = twoK * c1 - c0;
    c1 = twoK * c0 - c1;
  }
}

void int16ToSpectrum(const std::int16_t* samples, int n, float* re, float* im, bool windowed) {
  constexpr float kToFloat = 1.0f / 32768.0f;
  for (int i = 0; i < n; ++i) {
    re[i] = samples[i] * kToFloat;
    im[i] = 0.0f;
  }
  if (windowed) hannWindow(re, n);
  fft(re, im, n, +1);
}

void spectrumToInt16(const float* re, const float* im, std::int16_t* out, int n) {
  if (n <= 0 || n > kMaxSpectrumLength) return;
  float r[kMaxSpectrumLength], i[kMaxSpectrumLength];
  std::memcpy(r, re, sizeof(float) * n);
  std::memcpy(i, im, sizeof(float) * n);
  fft(r, i, n, -1);
  const float scale = 32768.0f / static_cast<float>(n);
  for (int k = 0; k < n; ++k) out[k] = static_cast<std::int16_t>(static_cast<int>(r[k] * scale));
}
