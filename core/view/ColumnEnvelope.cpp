/*
 * Turns a run of samples into per-column minima and maxima for drawing. setData only stores the
 * run and marks the summary stale; the next reduce rebuilds the pyramid, grows both column arrays
 * together and queries one span per column.
 */
#include "core/view/ColumnEnvelope.h"

#include <algorithm>

namespace {

constexpr int kFractionBits = 16;
constexpr float kFixedOne = 1 << kFractionBits;

}  // namespace

ColumnEnvelope::ColumnEnvelope() : columnMin_(kInitialColumns), columnMax_(kInitialColumns) {}

void ColumnEnvelope::reserveColumns(int width) {
  const auto needed = static_cast<std::size_t>(width);
  if (needed <= columnMin_.size()) return;
  const std::size_t grown = std::max(2 * columnMin_.size(), needed);
  columnMin_.resize(grown);
  columnMax_.resize(grown);
}

void ColumnEnvelope::setData(const std::int16_t* samples, std::uint64_t count) {
  samples_ = samples;
  count_ = samples != nullptr ? count : 0;
  pyramidValid_ = false;
}

void ColumnEnvelope::reduce(float offset, float zoom, int width) {
  if (!pyramidValid_) {
    pyramid_.build(samples_, count_);
    pyramidValid_ = true;
  }
  reserveColumns(width);
  columns_ = std::max(width, 0);
  // With offset 10 and zoom 2.5, g is 10, 12 and 15 for the first three columns. prev starts at 7,
  // one step before the offset, so the columns cover samples 7..10, 10..12 and 12..15.
  const auto a = static_cast<std::int64_t>(offset * kFixedOne);
  const auto step = static_cast<std::int64_t>(zoom * kFixedOne);
  auto prev = static_cast<std::uint64_t>(std::max<std::int64_t>(0, (a - step) >> kFractionBits));
  float lastMin = 0, lastMax = 0;
  for (int i = 0; i < columns_; ++i) {
    const std::int64_t g = (a + i * step) >> kFractionBits;
    if (g >= 0 && static_cast<std::uint64_t>(g) < count_) {
      const auto end = static_cast<std::uint64_t>(g);
      const MinMaxPyramid::Extremes e = pyramid_.query(std::min(prev, end), end);
      lastMin = e.min * kSampleScale;
      lastMax = e.max * kSampleScale;
      prev = end;
    }
    // Past the end of the run a column repeats the one before it.
    columnMin_[i] = lastMin;
    columnMax_[i] = lastMax;
  }
}
