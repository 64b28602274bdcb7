// Throughput of the 8-tap polyphase resampler (output samples per second).
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "core/dsp/Interpolation.h"

namespace {

void BM_InterpolateSegment(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<std::int16_t> src(4 * n + 64);
  std::mt19937 rng(1);
  std::uniform_int_distribution<int> dist(-30000, 30000);
  for (auto& s : src) s = static_cast<std::int16_t>(dist(rng));
  std::vector<std::int16_t> dst(n);
  // A pitch up of a little more than an octave: every phase is visited.
  const FixedPos start = fixedPosFromIndex(8);
  const FixedPos end = start + static_cast<FixedPos>(n) * 555;
  for (auto _ : state) {
    interpolateSegment(src.data(), dst.data(), start, end, n);
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_InterpolateSegment)->Arg(1024)->Arg(65536);

}  // namespace
