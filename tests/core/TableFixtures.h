#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "core/model/Wavetable.h"

// An empty (all-zero) table of the given shape, filled to its data size.
inline std::unique_ptr<Wavetable> makeTable(int count, int n, std::uint8_t flags = 0) {
  auto t = std::make_unique<Wavetable>();
  t->header.waveCount = static_cast<std::uint16_t>(count);
  t->header.waveLength = static_cast<std::uint16_t>(n);
  t->header.flags = flags;
  EXPECT_EQ(t->reserve(), 0);
  t->length = static_cast<unsigned>(t->dataSize());
  return t;
}

// n bytes of a fixed pseudo-random sequence.
inline std::vector<std::uint8_t> randomBytes(std::size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<std::uint8_t> bytes(n);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(rng());
  return bytes;
}
