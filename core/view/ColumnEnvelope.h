#pragma once
#include <cstdint>
#include <vector>

#include "core/view/MinMaxPyramid.h"

// Reduces a run of 16-bit samples to one minimum and maximum per pixel column
// for the zoomed-out view (one or more samples per pixel). Columns step through
// the run in fixed point with 16 fraction bits: column i ends at sample
// g(i) = (offset + i * zoom) in fixed point and begins at the end of the
// column before it, so neighbouring columns share that sample and the envelope
// has no gaps. The extremes of each column come from a min/max pyramid built
// once per run, so a repaint costs O(width x log(samples per column)) instead
// of a pass over every visible sample: the full view of the largest table
// would otherwise read 8 MiB per repaint.
class ColumnEnvelope {
 public:
  static constexpr int kInitialColumns = 600;
  // Full scale maps to +-1; -32768 reaches just below -1.
  static constexpr float kSampleScale = 1.0f / 32767;

  ColumnEnvelope();

  // The run to reduce. The summary is built at the next reduction, so calling
  // this again after the samples changed in place brings it up to date.
  void setData(const std::int16_t* samples, std::uint64_t count);
  // Fills `width` columns; zoom must be at least 1 sample per pixel.
  void reduce(float offset, float zoom, int width);

  int columns() const { return columns_; }
  std::size_t capacity() const { return columnMin_.size(); }
  const float* columnMin() const { return columnMin_.data(); }
  const float* columnMax() const { return columnMax_.data(); }

 private:
  // Grows by doubling (or to `width` when that is larger), never shrinks.
  void reserveColumns(int width);

  const std::int16_t* samples_ = nullptr;
  std::uint64_t count_ = 0;
  MinMaxPyramid pyramid_;
  bool pyramidValid_ = false;
  std::vector<float> columnMin_;
  std::vector<float> columnMax_;
  int columns_ = 0;
};
