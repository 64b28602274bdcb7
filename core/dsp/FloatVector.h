#pragma once
#include <cstdint>
#include <cstring>

// Four floats (or ints) in one value, for the loops of the transforms of
// any length. Their operations are the scalar ones lane by lane, products
// and sums rounded one by one, so a loop gives the same results four at a
// time as one at a time. Compilers without vector types get single lanes.
namespace floatvector {

#if defined(__GNUC__)
typedef float Float4 __attribute__((vector_size(16)));
typedef std::int32_t Int4 __attribute__((vector_size(16)));
typedef std::int16_t Short4 __attribute__((vector_size(8)));
inline constexpr int kLanes = 4;
#else
using Float4 = float;
using Int4 = std::int32_t;
using Short4 = std::int16_t;
inline constexpr int kLanes = 1;
#endif

template <class V, class S>
inline V load(const S* p) {
  V v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

template <class V, class S>
inline void store(S* p, const V& v) {
  std::memcpy(p, &v, sizeof v);
}

// The lanes in the opposite order: p[3], p[2], p[1], p[0] of a load at p.
template <class V>
inline V reversed(const V& v) {
#if defined(__GNUC__)
  return __builtin_shufflevector(v, v, 3, 2, 1, 0);
#else
  return v;
#endif
}

// Four samples as floats (exact).
inline Float4 toFloat(const Int4& v) {
#if defined(__GNUC__)
  return __builtin_convertvector(v, Float4);
#else
  return static_cast<float>(v);
#endif
}

inline Int4 loadSamples(const std::int16_t* p) {
#if defined(__GNUC__)
  return __builtin_convertvector(load<Short4>(p), Int4);
#else
  return *p;
#endif
}

}  // namespace floatvector
