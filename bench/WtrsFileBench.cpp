// Reading and writing the largest .wtrs file (4096 waves of 1024 samples,
// 16 MiB of floats) with the file in the page cache.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "core/model/Wavetable.h"

namespace {

// The process id keeps two runs at the same time from sharing one file. Both benchmarks of a
// process use the same path, so each removes the file when its loop is done.
std::string benchPath() {
  return (std::filesystem::temp_directory_path() / ("zt3bench-" + std::to_string(getpid()) + ".wtrs")).string();
}

std::unique_ptr<Wavetable> largestTable(const std::string& path) {
  auto t = std::make_unique<Wavetable>(path);
  t->header.waveCount = 4096;
  t->header.waveLength = 1024;
  t->reserve();
  t->length = static_cast<unsigned>(t->dataSize());
  // length counts bytes, hence half as many 16-bit samples. The product wraps into a sawtooth:
  // sample 1057 is 32767, sample 1058 is -32738.
  for (unsigned i = 0; i < t->length / 2; ++i) t->samples()[i] = static_cast<std::int16_t>(i * 31);
  return t;
}

// Throughput counts 4-byte floats as stored in the file, twice the size of the samples in memory.
constexpr std::int64_t kFileDataBytes = 4096LL * 1024 * 4;

void BM_WriteWtrs(benchmark::State& state) {
  auto t = largestTable(benchPath());
  for (auto _ : state) {
    if (t->writeWtrs() != 0) state.SkipWithError("write failed");
  }
  state.SetBytesProcessed(state.iterations() * kFileDataBytes);
  std::filesystem::remove(benchPath());
}
BENCHMARK(BM_WriteWtrs)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadWtrs(benchmark::State& state) {
  largestTable(benchPath())->writeWtrs();
  for (auto _ : state) {
    // A new table each time, so its construction and destruction are timed with the read.
    Wavetable t(benchPath());
    if (t.readWtrs() != 0) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(t.data());
  }
  state.SetBytesProcessed(state.iterations() * kFileDataBytes);
  std::filesystem::remove(benchPath());
}
BENCHMARK(BM_ReadWtrs)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
