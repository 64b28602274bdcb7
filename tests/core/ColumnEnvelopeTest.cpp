/*
 * Compares the min/max pyramid and the per-column envelope with plain scans over the same samples.
 * Seeded noise gives the input, so a failing run can be repeated. The pyramid is asked for random
 * ranges with both ends included, while the envelope takes its samples through setData, reduces
 * them for an offset, a zoom and a width, and then has its columns read back. On noise the results
 * are compared for exact equality, so the reference has to step and scale just as the envelope
 * does.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "core/view/ColumnEnvelope.h"
#include "core/view/MinMaxPyramid.h"

namespace {

std::vector<std::int16_t> noise(std::size_t n, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> value(-32768, 32767);
  std::vector<std::int16_t> s(n);
  for (auto& v : s) v = static_cast<std::int16_t>(value(random));
  return s;
}

// The column reduction as a plain pass over the samples of each column.
struct Reference {
  std::vector<float> min, max;
};
Reference reference(const std::vector<std::int16_t>& s, float offset, float zoom, int width) {
  Reference r{std::vector<float>(width), std::vector<float>(width)};
  // Positions are 16.16 fixed point in 64 bits: offset 299000 becomes about 19.6 billion, too
  // large for 32.
  const auto a = static_cast<std::int64_t>(offset * 65536.0f);
  const auto step = static_cast<std::int64_t>(zoom * 65536.0f);
  std::int64_t prev = std::max<std::int64_t>(0, (a - step) >> 16);
  float lo = 0, hi = 0;
  for (int i = 0; i < width; ++i) {
    const std::int64_t g = (a + i * step) >> 16;
    // Past the end lo and hi keep their values. With offset 299000, zoom 2 and 300007 samples,
    // column 503 ends at sample 300006 and columns 504 to 1199 repeat it.
    if (g < static_cast<std::int64_t>(s.size())) {
      // The range starts at the previous column's last sample, so neighbours share one. With
      // offset 0.75 and zoom 1, column 1 covers samples 0 and 1, column 2 samples 1 and 2.
      const auto [mn, mx] = std::minmax_element(s.begin() + prev, s.begin() + g + 1);
      lo = *mn * (1.0f / 32767);
      hi = *mx * (1.0f / 32767);
      prev = g;
    }
    r.min[i] = lo;
    r.max[i] = hi;
  }
  return r;
}

TEST(MinMaxPyramid, QueriesMatchAPlainScan) {
  // Lengths around the block sizes, so that partial blocks at every level and
  // runs with no level at all are covered.
  for (std::size_t n : {1u, 31u, 32u, 33u, 1023u, 1024u, 1025u, 40000u, 70001u}) {
    const auto s = noise(n, static_cast<unsigned>(n));
    MinMaxPyramid pyramid;
    pyramid.build(s.data(), n);
    std::mt19937 random(7);
    std::uniform_int_distribution<std::size_t> at(0, n - 1);
    for (int q = 0; q < 300; ++q) {
      std::size_t first = at(random), last = at(random);
      if (first > last) std::swap(first, last);
      // The first query takes the whole run, which random ends would rarely hit.
      if (q == 0) first = 0, last = n - 1;
      const auto [mn, mx] = std::minmax_element(s.begin() + first, s.begin() + last + 1);
      const MinMaxPyramid::Extremes e = pyramid.query(first, last);
      ASSERT_EQ(e.min, *mn) << "n " << n << " [" << first << ", " << last << "]";
      ASSERT_EQ(e.max, *mx) << "n " << n << " [" << first << ", " << last << "]";
    }
  }
}

TEST(ColumnEnvelope, MatchesThePlainReduction) {
  const auto s = noise(300007, 11);
  struct Case {
    float offset, zoom;
    int width;
  } cases[] = {
      {0, 300007.0f / 1200, 1200},  // whole run in view
      {0, 1, 1000},                 // one sample per pixel
      {1234.5f, 1.75f, 700},
      {299000, 2, 1200},   // past the end: columns repeat the last one
      {100, 37.3f, 1500},  // wider than the initial column arrays
      {0.75f, 1, 3},
  };
  ColumnEnvelope envelope;
  envelope.setData(s.data(), s.size());
  for (const Case& c : cases) {
    envelope.reduce(c.offset, c.zoom, c.width);
    const Reference r = reference(s, c.offset, c.zoom, c.width);
    ASSERT_EQ(envelope.columns(), c.width);
    for (int i = 0; i < c.width; ++i) {
      ASSERT_EQ(envelope.columnMin()[i], r.min[i]) << "offset " << c.offset << " zoom " << c.zoom << " column " << i;
      ASSERT_EQ(envelope.columnMax()[i], r.max[i]) << "offset " << c.offset << " zoom " << c.zoom << " column " << i;
    }
  }
  EXPECT_EQ(envelope.capacity(), 2400u) << "600 grown to 1200 for the first case, doubled for the width of 1500";
}

TEST(ColumnEnvelope, ColumnsGrowByDoublingAndSeeSamplesChangedInPlace) {
  std::vector<std::int16_t> s(10000, 100);
  ColumnEnvelope envelope;
  envelope.setData(s.data(), s.size());
  envelope.reduce(0, 10, 700);
  EXPECT_EQ(envelope.capacity(), 1200u);
  EXPECT_FLOAT_EQ(envelope.columnMax()[50], 100 * ColumnEnvelope::kSampleScale);

  // Full scale is +-1; the one value beyond it, -32768, reaches just below.
  s[505] = 32767;
  s[506] = -32768;
  envelope.setData(s.data(), s.size());
  envelope.reduce(0, 10, 700);
  // Column 51 covers samples 500 to 510 and so holds both changed values; column 52 starts at 510
  // and still sees only 100.
  EXPECT_EQ(envelope.columnMax()[51], 1.0f);
  EXPECT_LT(envelope.columnMin()[51], -1.0f);
  EXPECT_FLOAT_EQ(envelope.columnMax()[52], 100 * ColumnEnvelope::kSampleScale);
}

}  // namespace
