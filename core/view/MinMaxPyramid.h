#pragma once
#include <cstdint>
#include <vector>

// Exact minimum and maximum of any span of a run of 16-bit samples in time
// proportional to the logarithm of the span: level k holds the extremes of
// aligned blocks of kFanOut^(k+1) samples, and a query scans at most
// kFanOut - 1 items on each side at each level. Built in one pass over the
// run; it describes the samples as they were when it was built.
class MinMaxPyramid {
 public:
  static constexpr std::uint64_t kFanOut = 32;

  struct Extremes {
    std::int16_t min, max;
  };

  void build(const std::int16_t* samples, std::uint64_t count);
  void clear();
  // Extremes of samples[first..last], inclusive; needs first <= last < count.
  Extremes query(std::uint64_t first, std::uint64_t last) const;

  // Extremes of p[0..n) folded into `into`; n may be 0.
  static void scan(const std::int16_t* p, std::uint64_t n, Extremes& into);

 private:
  void scanLevel(int level, std::uint64_t begin, std::uint64_t end, Extremes& into) const;
  void queryLevel(int level, std::uint64_t begin, std::uint64_t end, Extremes& into) const;

  const std::int16_t* samples_ = nullptr;
  std::uint64_t count_ = 0;
  std::vector<std::vector<Extremes>> levels_;
};
