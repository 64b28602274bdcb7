#pragma once
#include <cmath>
#include <cstdint>

// The two conversions between 16-bit samples and the floats of .wtrs files.
// They are not exact inverses: 129 values with magnitudes from 128 to 256
// come back one step closer to zero. Files written by other programs rely on
// these exact formulas, so they stay as they are.

// (s + 0.5) * 65537 / 2^31, in double precision, stored as a float.
inline float sampleToFileFloat(std::int16_t s) {
  return static_cast<float>((static_cast<double>(s) + 0.5) * (65537.0 / 2147483648.0));
}

// The low 16 bits of r truncated toward zero; 0 when r is no number or infinite.
inline std::uint16_t low16OfTruncated(float r) {
  if (r > -2147483648.0f && r < 2147483648.0f) {
    return static_cast<std::uint16_t>(static_cast<std::int32_t>(r));
  }
  if (!std::isfinite(r)) return 0;
  // Beyond 32 bits every float is a whole number; its residue modulo 2^16 is exact.
  return static_cast<std::uint16_t>(static_cast<std::int32_t>(std::fmod(static_cast<double>(r), 65536.0)));
}

// f * 32767.5 - 0.5 rounded to a float, then truncated toward zero; the low
// 16 bits are the sample, so out-of-range values wrap (1.5 reads as -16386).
inline std::int16_t fileFloatToSample(float f) {
  return static_cast<std::int16_t>(low16OfTruncated(static_cast<float>(static_cast<double>(f) * 32767.5 - 0.5)));
}
