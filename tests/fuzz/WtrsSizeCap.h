#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

// A .wtrs header may ask for 4096 waves of 1024 samples whatever the file
// holds: 16 MB to clear, expand, copy and write back for every input, which
// keeps libFuzzer at a few dozen runs a second and makes most of its time go
// into memset. The targets skip inputs whose header asks for more samples
// than they can afford; every bound that the reader and the operations check
// still lies below their caps.
inline bool wtrsHeaderWithin(const std::uint8_t* file, std::size_t size, std::uint64_t maxSamples) {
  // Where the reader takes the wave count and the wave length from.
  constexpr std::size_t kCountOffset = 16;
  constexpr std::size_t kLengthOffset = 20;
  if (size < kLengthOffset + 4) return true;  // refused by the reader before it allocates
  std::uint32_t count, length;
  std::memcpy(&count, file + kCountOffset, 4);
  std::memcpy(&length, file + kLengthOffset, 4);
  return std::uint64_t{count} * length <= maxSamples;
}
