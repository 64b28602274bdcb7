#include "core/dsp/MixedRadixFft.h"

#include <cmath>
#include <cstring>
#include <numbers>
#include <type_traits>

#include "core/dsp/FloatVector.h"

namespace {

using floatvector::Float4;
using floatvector::load;
using floatvector::store;
constexpr bool kHaveFloat4 = floatvector::kLanes == 4;

// The butterflies and stages are written once for any vector type and
// inlined into the functions that pick one, the AVX one among them.
#if defined(__GNUC__)
#define ZT3_INLINE inline __attribute__((always_inline))
#else
#define ZT3_INLINE inline
#endif

#if defined(__x86_64__) && defined(__GNUC__)
#define ZT3_HAVE_AVX_STAGES 1
typedef float Float8 __attribute__((vector_size(32)));

bool hasAvx() {
  static const bool avx = __builtin_cpu_supports("avx");
  return avx;
}
#endif

// The P complex values of a butterfly live in locals a0r, a0i, a1r, ... (an
// array would live in memory). They are loaded and stored by memcpy in
// place: no function returns a vector, so that the AVX instantiation keeps
// its 32-byte vectors in its own registers.
#define ZT3_LOAD(q)                                         \
  V a##q##r, a##q##i;                                       \
  std::memcpy(&a##q##r, gr + q * span + k, sizeof a##q##r); \
  std::memcpy(&a##q##i, gi + q * span + k, sizeof a##q##i)
#define ZT3_STORE(q, vr, vi)                      \
  std::memcpy(gr + q * span + k, &vr, sizeof vr); \
  std::memcpy(gi + q * span + k, &vi, sizeof vi)
#define ZT3_TWIDDLE(q)                                     \
  {                                                        \
    V wr, wi;                                              \
    std::memcpy(&wr, twr + (q - 1) * span + k, sizeof wr); \
    std::memcpy(&wi, twi + (q - 1) * span + k, sizeof wi); \
    const V tr = a##q##r * wr - a##q##i * wi;              \
    a##q##i = a##q##r * wi + a##q##i * wr;                 \
    a##q##r = tr;                                          \
  }

// The transforms of P points in place, e^(-2 pi i / P) as the root.
template <class V, class S>
ZT3_INLINE void radix2(V& a0r, V& a0i, V& a1r, V& a1i) {
  const V sr = a0r + a1r, si = a0i + a1i;
  a1r = a0r - a1r;
  a1i = a0i - a1i;
  a0r = sr;
  a0i = si;
}

template <class V, class S>
ZT3_INLINE void radix3(V& a0r, V& a0i, V& a1r, V& a1i, V& a2r, V& a2i) {
  constexpr S h = static_cast<S>(0.86602540378443864676);  // sin(2 pi / 3)
  const V sr = a1r + a2r, si = a1i + a2i;
  const V dr = a1r - a2r, di = a1i - a2i;
  const V mr = a0r - sr * static_cast<S>(0.5), mi = a0i - si * static_cast<S>(0.5);
  const V er = di * h, ei = dr * h;  // -i h d = (h di, -h dr)
  a0r = a0r + sr;
  a0i = a0i + si;
  a1r = mr + er;
  a1i = mi - ei;
  a2r = mr - er;
  a2i = mi + ei;
}

template <class V, class S>
ZT3_INLINE void radix4(V& a0r, V& a0i, V& a1r, V& a1i, V& a2r, V& a2i, V& a3r, V& a3i) {
  const V t0r = a0r + a2r, t0i = a0i + a2i;
  const V t1r = a0r - a2r, t1i = a0i - a2i;
  const V t2r = a1r + a3r, t2i = a1i + a3i;
  const V t3r = a1r - a3r, t3i = a1i - a3i;
  a0r = t0r + t2r;
  a0i = t0i + t2i;
  a2r = t0r - t2r;
  a2i = t0i - t2i;
  a1r = t1r + t3i;  // t1 - i t3
  a1i = t1i - t3r;
  a3r = t1r - t3i;  // t1 + i t3
  a3i = t1i + t3r;
}

template <class V, class S>
ZT3_INLINE void radix5(V& a0r, V& a0i, V& a1r, V& a1i, V& a2r, V& a2i, V& a3r, V& a3i, V& a4r, V& a4i) {
  constexpr S c1 = static_cast<S>(0.30901699437494742410);   // cos(2 pi / 5)
  constexpr S c2 = static_cast<S>(-0.80901699437494742410);  // cos(4 pi / 5)
  constexpr S s1 = static_cast<S>(0.95105651629515357212);   // sin(2 pi / 5)
  constexpr S s2 = static_cast<S>(0.58778525229247312917);   // sin(4 pi / 5)
  const V t1r = a1r + a4r, t1i = a1i + a4i;
  const V t2r = a2r + a3r, t2i = a2i + a3i;
  const V t3r = a1r - a4r, t3i = a1i - a4i;
  const V t4r = a2r - a3r, t4i = a2i - a3i;
  const V b1r = a0r + t1r * c1 + t2r * c2, b1i = a0i + t1i * c1 + t2i * c2;
  const V b2r = a0r + t1r * c2 + t2r * c1, b2i = a0i + t1i * c2 + t2i * c1;
  const V e1r = t3r * s1 + t4r * s2, e1i = t3i * s1 + t4i * s2;
  const V e2r = t3r * s2 - t4r * s1, e2i = t3i * s2 - t4i * s1;
  a0r = a0r + t1r + t2r;
  a0i = a0i + t1i + t2i;
  a1r = b1r + e1i;  // b1 - i e1
  a1i = b1i - e1r;
  a4r = b1r - e1i;  // b1 + i e1
  a4i = b1i + e1r;
  a2r = b2r + e2i;  // b2 - i e2
  a2i = b2i - e2r;
  a3r = b2r - e2i;  // b2 + i e2
  a3i = b2i + e2r;
}

// One stage of decimation in time (Time = true): the P transforms of
// `span` points in each group of P * span become one transform of P * span
// points, twiddles first, then the butterflies. Decimation in frequency
// (Time = false) is its transpose: the butterflies, then the twiddles.
template <class V, class S, int P, bool Time>
ZT3_INLINE void stage(S* re, S* im, int n, int span, const S* twr, const S* twi) {
  constexpr int kLanes = static_cast<int>(sizeof(V) / sizeof(S));
  const bool twiddled = span > 1;
  for (int g = 0; g < n; g += P * span) {
    S* gr = re + g;
    S* gi = im + g;
    for (int k = 0; k < span; k += kLanes) {
      if constexpr (P == 2) {
        ZT3_LOAD(0);
        ZT3_LOAD(1);
        if (Time && twiddled) ZT3_TWIDDLE(1)
        radix2<V, S>(a0r, a0i, a1r, a1i);
        if (!Time && twiddled) ZT3_TWIDDLE(1)
        ZT3_STORE(0, a0r, a0i);
        ZT3_STORE(1, a1r, a1i);
      } else if constexpr (P == 3) {
        ZT3_LOAD(0);
        ZT3_LOAD(1);
        ZT3_LOAD(2);
        if (Time && twiddled) {
          ZT3_TWIDDLE(1)
          ZT3_TWIDDLE(2)
        }
        radix3<V, S>(a0r, a0i, a1r, a1i, a2r, a2i);
        if (!Time && twiddled) {
          ZT3_TWIDDLE(1)
          ZT3_TWIDDLE(2)
        }
        ZT3_STORE(0, a0r, a0i);
        ZT3_STORE(1, a1r, a1i);
        ZT3_STORE(2, a2r, a2i);
      } else if constexpr (P == 4) {
        ZT3_LOAD(0);
        ZT3_LOAD(1);
        ZT3_LOAD(2);
        ZT3_LOAD(3);
        if (Time && twiddled) {
          ZT3_TWIDDLE(1)
          ZT3_TWIDDLE(2)
          ZT3_TWIDDLE(3)
        }
        radix4<V, S>(a0r, a0i, a1r, a1i, a2r, a2i, a3r, a3i);
        if (!Time && twiddled) {
          ZT3_TWIDDLE(1)
          ZT3_TWIDDLE(2)
          ZT3_TWIDDLE(3)
        }
        ZT3_STORE(0, a0r, a0i);
        ZT3_STORE(1, a1r, a1i);
        ZT3_STORE(2, a2r, a2i);
        ZT3_STORE(3, a3r, a3i);
      } else {
        static_assert(P == 5);
        ZT3_LOAD(0);
        ZT3_LOAD(1);
        ZT3_LOAD(2);
        ZT3_LOAD(3);
        ZT3_LOAD(4);
        if (Time && twiddled) {
          ZT3_TWIDDLE(1)
          ZT3_TWIDDLE(2)
          ZT3_TWIDDLE(3)
          ZT3_TWIDDLE(4)
        }
        radix5<V, S>(a0r, a0i, a1r, a1i, a2r, a2i, a3r, a3i, a4r, a4i);
        if (!Time && twiddled) {
          ZT3_TWIDDLE(1)
          ZT3_TWIDDLE(2)
          ZT3_TWIDDLE(3)
          ZT3_TWIDDLE(4)
        }
        ZT3_STORE(0, a0r, a0i);
        ZT3_STORE(1, a1r, a1i);
        ZT3_STORE(2, a2r, a2i);
        ZT3_STORE(3, a3r, a3i);
        ZT3_STORE(4, a4r, a4i);
      }
    }
  }
}

#undef ZT3_LOAD
#undef ZT3_STORE
#undef ZT3_TWIDDLE

#if defined(__GNUC__)
// Lanes j of a, b, c, d become the four lanes of the j-th result.
inline void transpose(Float4& a, Float4& b, Float4& c, Float4& d) {
  const Float4 t0 = __builtin_shufflevector(a, b, 0, 4, 1, 5);
  const Float4 t1 = __builtin_shufflevector(c, d, 0, 4, 1, 5);
  const Float4 t2 = __builtin_shufflevector(a, b, 2, 6, 3, 7);
  const Float4 t3 = __builtin_shufflevector(c, d, 2, 6, 3, 7);
  a = __builtin_shufflevector(t0, t1, 0, 1, 4, 5);
  b = __builtin_shufflevector(t0, t1, 2, 3, 6, 7);
  c = __builtin_shufflevector(t2, t3, 0, 1, 4, 5);
  d = __builtin_shufflevector(t2, t3, 2, 3, 6, 7);
}

// The radix-4 stage of span 1 (no twiddles, the same in both orders) four
// groups at a time: each group of four points is a vector, turned into four
// vectors of one point of every group, put through the butterfly and turned
// back.
void firstRadix4(float* re, float* im, int n) {
  for (int g = 0; g + 16 <= n; g += 16) {
    Float4 a0r = load<Float4>(re + g), a1r = load<Float4>(re + g + 4);
    Float4 a2r = load<Float4>(re + g + 8), a3r = load<Float4>(re + g + 12);
    Float4 a0i = load<Float4>(im + g), a1i = load<Float4>(im + g + 4);
    Float4 a2i = load<Float4>(im + g + 8), a3i = load<Float4>(im + g + 12);
    transpose(a0r, a1r, a2r, a3r);
    transpose(a0i, a1i, a2i, a3i);
    radix4<Float4, float>(a0r, a0i, a1r, a1i, a2r, a2i, a3r, a3i);
    transpose(a0r, a1r, a2r, a3r);
    transpose(a0i, a1i, a2i, a3i);
    store(re + g, a0r);
    store(re + g + 4, a1r);
    store(re + g + 8, a2r);
    store(re + g + 12, a3r);
    store(im + g, a0i);
    store(im + g + 4, a1i);
    store(im + g + 8, a2i);
    store(im + g + 12, a3i);
  }
}
#endif

#if defined(ZT3_HAVE_AVX_STAGES)
// Eight lanes on processors with AVX (no fused multiply-add: the rounding
// stays that of separate products and sums).
template <int P>
__attribute__((target("avx"))) void avxStage(bool time, float* re, float* im, int n, int span, const float* twr,
                                             const float* twi) {
  if (time) {
    stage<Float8, float, P, true>(re, im, n, span, twr, twi);
  } else {
    stage<Float8, float, P, false>(re, im, n, span, twr, twi);
  }
}
#endif

// Eight or four lanes where the span allows it (float only), one otherwise.
template <class S, int P>
void runStage(bool time, S* re, S* im, int n, int span, const S* twr, const S* twi) {
#if defined(ZT3_HAVE_AVX_STAGES)
  if constexpr (std::is_same_v<S, float>) {
    if (span % 8 == 0 && hasAvx()) {
      avxStage<P>(time, re, im, n, span, twr, twi);
      return;
    }
  }
#endif
  if constexpr (std::is_same_v<S, float> && kHaveFloat4) {
#if defined(__GNUC__)
    if (P == 4 && span == 1 && n % 16 == 0) {
      firstRadix4(re, im, n);
      return;
    }
#endif
    if (span % 4 == 0) {
      if (time) {
        stage<Float4, S, P, true>(re, im, n, span, twr, twi);
      } else {
        stage<Float4, S, P, false>(re, im, n, span, twr, twi);
      }
      return;
    }
  }
  if (time) {
    stage<S, S, P, true>(re, im, n, span, twr, twi);
  } else {
    stage<S, S, P, false>(re, im, n, span, twr, twi);
  }
}

template <class S>
void dispatch(int radix, bool time, S* re, S* im, int n, int span, const S* twr, const S* twi) {
  switch (radix) {
    case 2:
      runStage<S, 2>(time, re, im, n, span, twr, twi);
      break;
    case 3:
      runStage<S, 3>(time, re, im, n, span, twr, twi);
      break;
    case 4:
      runStage<S, 4>(time, re, im, n, span, twr, twi);
      break;
    default:
      runStage<S, 5>(time, re, im, n, span, twr, twi);
      break;
  }
}

}  // namespace

template <class T>
bool MixedRadixFft<T>::supports(int n) {
  if (n < 1 || n > 65535) return false;
  for (int p : {2, 3, 5})
    while (n % p == 0) n /= p;
  return n == 1;
}

template <class T>
MixedRadixFft<T>::MixedRadixFft(int n) : n_(supports(n) ? n : 1) {
  // Radix 4 first, so that every later stage combines a multiple of four
  // points and runs four at a time; then a radix 2, 3s and 5s.
  int rest = n_;
  int twos = 0;
  while (rest % 2 == 0) rest /= 2, ++twos;
  std::vector<int> radices;
  for (int i = 0; i < twos / 2; ++i) radices.push_back(4);
  if (twos % 2) radices.push_back(2);
  for (int p : {3, 5})
    while (rest % p == 0) rest /= p, radices.push_back(p);

  int span = 1;
  for (int p : radices) {
    stages_.push_back({p, span, static_cast<int>(twiddleRe_.size())});
    const int m = p * span;
    for (int q = 1; q < p; ++q)
      for (int k = 0; k < span; ++k) {
        // The exact index q k < m keeps the angle's error that of one sin and cos.
        const double a = -2.0 * std::numbers::pi * static_cast<double>(q * k) / m;
        twiddleRe_.push_back(static_cast<T>(std::cos(a)));
        twiddleIm_.push_back(static_cast<T>(std::sin(a)));
      }
    span = m;
  }

  // Scrambled order: a transform whose last stage has radix p takes the p
  // transforms of the elements q, q + p, q + 2p, ... one after the other.
  scrambled_.assign(1, 0);
  for (int p : radices) {
    const int len = static_cast<int>(scrambled_.size());
    std::vector<std::uint16_t> next(static_cast<std::size_t>(len * p));
    for (int q = 0; q < p; ++q)
      for (int i = 0; i < len; ++i) next[q * len + i] = static_cast<std::uint16_t>(q + p * scrambled_[i]);
    scrambled_.swap(next);
  }
}

template <class T>
void MixedRadixFft<T>::fromScrambled(T* re, T* im) const {
  for (const Stage& s : stages_)
    dispatch<T>(s.radix, true, re, im, n_, s.span, twiddleRe_.data() + s.twiddles, twiddleIm_.data() + s.twiddles);
}

template <class T>
void MixedRadixFft<T>::toScrambled(T* re, T* im) const {
  for (auto s = stages_.rbegin(); s != stages_.rend(); ++s)
    dispatch<T>(s->radix, false, re, im, n_, s->span, twiddleRe_.data() + s->twiddles, twiddleIm_.data() + s->twiddles);
}

template class MixedRadixFft<float>;
template class MixedRadixFft<double>;
