#include "core/dsp/FourierTransform.h"

#include <cmath>
#include <cstring>
#include <numbers>
#include <utility>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define ZT3_HAVE_AVX_STAGE 1
#endif

namespace {

// The twiddles come from the classic recurrence, run in double precision so
// that its error does not grow along a stage; the butterflies run in single
// precision on the float elements, which lets a vector hold four or eight of
// them (the levels built with it agree with those of FFTW to within one
// unit). The butterflies of one stage are independent of each
// other, so they are walked group by group, the twiddle index innermost and
// several at a time, instead of twiddle by twiddle: the order changes, every
// operation and its result stay the same. The recurrence depends only on
// the stage size, so it runs once per size and is kept.
using Wide = double;

// pi as the single-precision constant the transform has always used.
constexpr Wide kPi = static_cast<Wide>(3.1415927f);

constexpr int kMaxTableStage = kMaxSpectrumLength / 2;

// The twiddles of one stage of size m, for direction +1, starting at (1, 0)
// and stepped by the recurrence after each k. Direction -1 negates theta,
// which leaves wr and negates wi exactly.
void stageTwiddles(int m, int count, Wide& r, Wide& i, float* wr, float* wi) {
  const Wide theta = kPi / static_cast<Wide>(m);
  const Wide s = std::sin(theta / 2);
  const Wide wpr = -2 * s * s;
  const Wide wpi = std::sin(theta);
  for (int k = 0; k < count; ++k) {
    wr[k] = static_cast<float>(r);
    wi[k] = static_cast<float>(i);
    const Wide t = r;
    r = r + (r * wpr - i * wpi);
    i = i + (i * wpr + t * wpi);
  }
}

// Twiddles of every stage up to kMaxSpectrumLength, stage m at offset m;
// the imaginary parts for both directions.
struct TwiddleTable {
  alignas(16) float wr[kMaxSpectrumLength];
  alignas(16) float wiForward[kMaxSpectrumLength];
  alignas(16) float wiInverse[kMaxSpectrumLength];
  // Bit reversal of 10-bit indices; shorter lengths shift it down.
  std::uint16_t reversed[kMaxSpectrumLength];
  TwiddleTable() {
    for (int m = 1; m <= kMaxTableStage; m *= 2) {
      Wide r = 1, i = 0;
      stageTwiddles(m, m, r, i, wr + m, wiForward + m);
      for (int k = 0; k < m; ++k) wiInverse[m + k] = -wiForward[m + k];
    }
    for (int v = 0; v < kMaxSpectrumLength; ++v) {
      int r = 0;
      for (int b = 0; b < 10; ++b) r |= ((v >> b) & 1) << (9 - b);
      reversed[v] = static_cast<std::uint16_t>(r);
    }
  }
};

const TwiddleTable& table() {
  static const TwiddleTable instance;
  return instance;
}

int log2Of(int n) {
  int bits = 0;
  while ((1 << bits) < n) ++bits;
  return bits;
}

void bitReverse(float* re, float* im, int n, const TwiddleTable& t) {
  if (n <= kMaxSpectrumLength) {
    const int shift = 10 - log2Of(n);
    for (int i = 0; i < n; ++i) {
      const int j = t.reversed[i] >> shift;
      if (j > i) {
        std::swap(re[i], re[j]);
        std::swap(im[i], im[j]);
      }
    }
    return;
  }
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

// The butterfly of twiddle (wr, wi) on elements a and b = a + m.
inline void butterfly(float& ar, float& ai, float& br, float& bi, float wr, float wi) {
  const float tr = wr * br - wi * bi;
  const float ti = wr * bi + wi * br;
  br = ar - tr;
  bi = ai - ti;
  ar = ar + tr;
  ai = ai + ti;
}

// The first stage has the twiddle (1, 0): the products are the inputs themselves.
void firstStage(float* re, float* im, int n) {
  for (int i = 0; i < n; i += 2) {
    const float ar = re[i], ai = im[i], br = re[i + 1], bi = im[i + 1];
    re[i + 1] = ar - br;
    im[i + 1] = ai - bi;
    re[i] = ar + br;
    im[i] = ai + bi;
  }
}

// A stage of size m >= 4 with the twiddles wr[0..m), wi[0..m). Whatever
// the vector width, every element goes through the same single-precision
// operations as in butterfly(), so the results do not depend on the machine.
void wideStage(float* __restrict re, float* __restrict im, int n, int m, const float* __restrict wr,
               const float* __restrict wi) {
  for (int g = 0; g < n; g += 2 * m) {
    float* ar = re + g;
    float* ai = im + g;
    float* br = re + g + m;
    float* bi = im + g + m;
#if defined(__SSE2__)
    for (int k = 0; k < m; k += 4) {
      const __m128 wr4 = _mm_load_ps(wr + k), wi4 = _mm_load_ps(wi + k);
      const __m128 xr = _mm_loadu_ps(br + k), xi = _mm_loadu_ps(bi + k);
      const __m128 yr = _mm_loadu_ps(ar + k), yi = _mm_loadu_ps(ai + k);
      const __m128 tr = _mm_sub_ps(_mm_mul_ps(wr4, xr), _mm_mul_ps(wi4, xi));
      const __m128 ti = _mm_add_ps(_mm_mul_ps(wr4, xi), _mm_mul_ps(wi4, xr));
      _mm_storeu_ps(br + k, _mm_sub_ps(yr, tr));
      _mm_storeu_ps(bi + k, _mm_sub_ps(yi, ti));
      _mm_storeu_ps(ar + k, _mm_add_ps(yr, tr));
      _mm_storeu_ps(ai + k, _mm_add_ps(yi, ti));
    }
#else
    for (int k = 0; k < m; ++k) butterfly(ar[k], ai[k], br[k], bi[k], wr[k], wi[k]);
#endif
  }
}

#if defined(ZT3_HAVE_AVX_STAGE)
// The same stage eight elements at a time, for stages of 8 or more, on
// processors with AVX (no fused multiply-add: the rounding stays that of
// separate products and sums).
__attribute__((target("avx"))) void wideStageAvx(float* __restrict re, float* __restrict im, int n, int m,
                                                 const float* __restrict wr, const float* __restrict wi) {
  for (int g = 0; g < n; g += 2 * m) {
    float* ar = re + g;
    float* ai = im + g;
    float* br = re + g + m;
    float* bi = im + g + m;
    for (int k = 0; k < m; k += 8) {
      const __m256 wr8 = _mm256_loadu_ps(wr + k), wi8 = _mm256_loadu_ps(wi + k);
      const __m256 xr = _mm256_loadu_ps(br + k), xi = _mm256_loadu_ps(bi + k);
      const __m256 yr = _mm256_loadu_ps(ar + k), yi = _mm256_loadu_ps(ai + k);
      const __m256 tr = _mm256_sub_ps(_mm256_mul_ps(wr8, xr), _mm256_mul_ps(wi8, xi));
      const __m256 ti = _mm256_add_ps(_mm256_mul_ps(wr8, xi), _mm256_mul_ps(wi8, xr));
      _mm256_storeu_ps(br + k, _mm256_sub_ps(yr, tr));
      _mm256_storeu_ps(bi + k, _mm256_sub_ps(yi, ti));
      _mm256_storeu_ps(ar + k, _mm256_add_ps(yr, tr));
      _mm256_storeu_ps(ai + k, _mm256_add_ps(yi, ti));
    }
  }
}

bool hasAvx() {
  static const bool avx = __builtin_cpu_supports("avx");
  return avx;
}
#endif

void narrowStage(float* re, float* im, int n, int m, const float* wr, const float* wi) {
  for (int g = 0; g < n; g += 2 * m)
    for (int k = 0; k < m; ++k) butterfly(re[g + k], im[g + k], re[g + m + k], im[g + m + k], wr[k], wi[k]);
}

}  // namespace

void fft(float* re, float* im, int n, int direction) {
  if (n <= 1 || !isPowerOfTwo(n)) return;
  const TwiddleTable& t = table();
  const float* wiTable = direction < 0 ? t.wiInverse : t.wiForward;
#if defined(ZT3_HAVE_AVX_STAGE)
  const bool avx = hasAvx();
#endif
  bitReverse(re, im, n, t);
  firstStage(re, im, n);
  for (int m = 2; m < n; m *= 2) {
    if (m <= kMaxTableStage) {
      if (m < 4) {
        narrowStage(re, im, n, m, t.wr + m, wiTable + m);
#if defined(ZT3_HAVE_AVX_STAGE)
      } else if (m >= 8 && avx) {
        wideStageAvx(re, im, n, m, t.wr + m, wiTable + m);
#endif
      } else {
        wideStage(re, im, n, m, t.wr + m, wiTable + m);
      }
      continue;
    }
    // Longer transforms than the editor uses: the recurrence in chunks.
    alignas(16) float wr[kMaxTableStage], wi[kMaxTableStage];
    Wide r = 1, i = 0;
    for (int k0 = 0; k0 < m; k0 += kMaxTableStage) {
      stageTwiddles(m, kMaxTableStage, r, i, wr, wi);
      if (direction < 0)
        for (float& v : wi) v = -v;
      for (int g = 0; g < n; g += 2 * m)
        for (int k = 0; k < kMaxTableStage; ++k) {
          const int a = g + k0 + k, b = a + m;
          butterfly(re[a], im[a], re[b], im[b], wr[k], wi[k]);
        }
    }
  }
}

void hannWindow(float* buf, int n) {
  if (n < 2) return;
  // c(i) = 0.5 cos(2 pi i / n) by the two-term recurrence, two values per step.
  const double k = std::cos(2.0 * std::numbers::pi / n);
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
