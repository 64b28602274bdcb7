/*
 * Answers min/max queries over a run of samples from a stack of block summaries. build fills the
 * levels from the bottom up, each from the one below; query climbs them from the samples, scanning
 * the ragged ends at each level and leaving the middle to the next. The samples are not copied, so
 * they must stay in place while queries run.
 */
#include "core/view/MinMaxPyramid.h"

#include <algorithm>

namespace {

// Independent lanes of minima and maxima, so that the compiler keeps them in
// vector registers.
constexpr std::uint64_t kLanes = 16;

}  // namespace

void MinMaxPyramid::scan(const std::int16_t* p, std::uint64_t n, Extremes& into) {
  std::uint64_t i = 0;
  // For n = 40 the lanes start from items 0..15 and fold in 16..31, and the tail loop takes
  // 32..39. Runs shorter than 16 go to the tail loop alone.
  if (n >= kLanes) {
    std::int16_t lo[kLanes], hi[kLanes];
    for (std::uint64_t j = 0; j < kLanes; ++j) lo[j] = hi[j] = p[j];
    for (i = kLanes; i + kLanes <= n; i += kLanes) {
      for (std::uint64_t j = 0; j < kLanes; ++j) {
        lo[j] = std::min(lo[j], p[i + j]);
        hi[j] = std::max(hi[j], p[i + j]);
      }
    }
    for (std::uint64_t j = 0; j < kLanes; ++j) {
      into.min = std::min(into.min, lo[j]);
      into.max = std::max(into.max, hi[j]);
    }
  }
  for (; i < n; ++i) {
    into.min = std::min(into.min, p[i]);
    into.max = std::max(into.max, p[i]);
  }
}

void MinMaxPyramid::clear() {
  samples_ = nullptr;
  count_ = 0;
  levels_.clear();
}

void MinMaxPyramid::build(const std::int16_t* samples, std::uint64_t count) {
  samples_ = samples;
  count_ = count;
  // Only whole blocks are ever summarised: a query never reaches a block
  // that extends past the end of the run.
  std::size_t level = 0;
  for (std::uint64_t blocks = count / kFanOut; blocks > 0; blocks /= kFanOut, ++level) {
    if (levels_.size() <= level) levels_.emplace_back();
    std::vector<Extremes>& out = levels_[level];
    out.resize(blocks);
    for (std::uint64_t b = 0; b < blocks; ++b) {
      Extremes e{INT16_MAX, INT16_MIN};
      if (level == 0) {
        scan(samples + b * kFanOut, kFanOut, e);
      } else {
        for (std::uint64_t k = 0; k < kFanOut; ++k) {
          const Extremes& below = levels_[level - 1][b * kFanOut + k];
          e.min = std::min(e.min, below.min);
          e.max = std::max(e.max, below.max);
        }
      }
      out[b] = e;
    }
  }
  // Drops levels left from a longer run, because queryLevel uses the number of levels to decide
  // how far it may climb.
  levels_.resize(level);
}

// Items [begin, end) of a level; level -1 is the samples themselves.
void MinMaxPyramid::scanLevel(int level, std::uint64_t begin, std::uint64_t end, Extremes& into) const {
  if (level < 0) {
    scan(samples_ + begin, end - begin, into);
    return;
  }
  const std::vector<Extremes>& items = levels_[static_cast<std::size_t>(level)];
  for (std::uint64_t i = begin; i < end; ++i) {
    into.min = std::min(into.min, items[i].min);
    into.max = std::max(into.max, items[i].max);
  }
}

// Over 4096 samples, the span [10, 2101) scans samples 10..31 and 2080..2100 here and passes
// blocks [1, 65) up. Level 0 then scans blocks 1..31 and block 64, and level 1 supplies its block
// 1, which covers samples 1024..2047.
void MinMaxPyramid::queryLevel(int level, std::uint64_t begin, std::uint64_t end, Extremes& into) const {
  if (begin >= end) return;
  const std::uint64_t up = (begin + kFanOut - 1) / kFanOut;  // first whole block above
  const std::uint64_t upEnd = end / kFanOut;
  if (level + 1 < static_cast<int>(levels_.size()) && up < upEnd) {
    scanLevel(level, begin, up * kFanOut, into);
    queryLevel(level + 1, up, upEnd, into);
    scanLevel(level, upEnd * kFanOut, end, into);
  } else {
    scanLevel(level, begin, end, into);
  }
}

MinMaxPyramid::Extremes MinMaxPyramid::query(std::uint64_t first, std::uint64_t last) const {
  Extremes e{samples_[first], samples_[first]};
  queryLevel(-1, first, last + 1, e);
  return e;
}
