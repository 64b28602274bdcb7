#pragma once
#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

#include "core/model/Wavetable.h"
#include "tests/fuzz/FuzzTarget.h"

// Seeds are written by the product's own writers into the scratch file, so
// that they are valid files of today's format: this reads one back.
inline std::vector<std::uint8_t> scratchFileBytes() {
  std::ifstream in(fuzzInputPath(), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A .wtrs file of the given shape and flags, its waves a fixed byte pattern.
inline std::vector<std::uint8_t> wtrsSeed(std::uint8_t flags, int waveCount, int waveLength) {
  Wavetable t(fuzzInputPath());
  t.setName("seed");
  t.header.waveCount = static_cast<std::uint16_t>(waveCount);
  t.header.waveLength = static_cast<std::uint16_t>(waveLength);
  t.header.flags = flags;
  t.reserve();
  t.length = static_cast<unsigned>(t.dataSize());
  for (unsigned i = 0; i < t.length; ++i) t.data()[i] = static_cast<std::uint8_t>(i * 13);
  t.writeWtrs();
  return scratchFileBytes();
}
