// Preparing the levels of the largest tables, against the same levels
// computed with FFTW as the anchor of what this machine can do.
#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <numbers>
#include <random>

#include "core/dsp/WaveLevels.h"
#include "core/dsp/WavetableOperations.h"
#include "core/model/Wavetable.h"

namespace {

constexpr int kWaves = 4096;

// A table of waves rich in harmonics (a few random partials per wave), in
// natural order, levels area empty: the state after reading a file.
std::unique_ptr<Wavetable> fileTable(int n) {
  auto t = std::make_unique<Wavetable>();
  t->header.waveCount = kWaves;
  t->header.waveLength = static_cast<std::uint16_t>(n);
  t->reserve();
  t->length = static_cast<unsigned>(t->dataSize());
  std::mt19937 rng(42);
  std::uniform_real_distribution<double> amp(-3000, 3000), phase(0, 2 * std::numbers::pi);
  for (int b = 0; b < kWaves; ++b) {
    double a[8], p[8];
    for (int h = 0; h < 8; ++h) a[h] = amp(rng), p[h] = phase(rng);
    std::int16_t* wave = t->block(b) + n;
    for (int k = 0; k < n; ++k) {
      double v = 0;
      for (int h = 0; h < 8; ++h) v += a[h] * std::sin(2 * std::numbers::pi * (h * h + 1) * k / n + p[h]);
      wave[k] = static_cast<std::int16_t>(v);
    }
  }
  return t;
}

// The same levels with FFTW: one real forward transform per wave and one
// real inverse transform per level, truncated and rotated like ours.
class FftwLevels {
 public:
  explicit FftwLevels(int n) : n_(n) {
    in_ = fftwf_alloc_real(n);
    spectrum_ = fftwf_alloc_complex(n / 2 + 1);
    levelIn_ = fftwf_alloc_complex(n / 2 + 1);
    levelOut_ = fftwf_alloc_real(n);
    forward_ = fftwf_plan_dft_r2c_1d(n, in_, spectrum_, FFTW_MEASURE);
    for (int m = 4; 2 * m <= n; m *= 2)
      inverse_[bitLength(m)] = fftwf_plan_dft_c2r_1d(m, levelIn_, levelOut_, FFTW_MEASURE);
  }
  ~FftwLevels() {
    fftwf_destroy_plan(forward_);
    for (auto* p : inverse_)
      if (p) fftwf_destroy_plan(p);
    fftwf_free(in_);
    fftwf_free(spectrum_);
    fftwf_free(levelIn_);
    fftwf_free(levelOut_);
  }

  void prepare(Wavetable& t) {
    const int n = n_;
    const float s = 32768.0f / static_cast<float>(n);
    for (int b = 0; b < t.header.waveCount; ++b) {
      std::int16_t* block = t.block(b);
      for (int i = 0; i < n; ++i) in_[i] = block[n + i] * (1.0f / 32768.0f);
      fftwf_execute(forward_);
      // FFTW's forward transform has the opposite sign: its bins are the
      // conjugates ours resynthesise from.
      block[0] = block[1] = 0;
      block[2] = static_cast<std::int16_t>(static_cast<int>(-spectrum_[1][1] * s));
      block[3] = static_cast<std::int16_t>(static_cast<int>(spectrum_[1][1] * s));
      for (int m = 4; 2 * m <= n; m *= 2) {
        levelIn_[0][0] = levelIn_[0][1] = 0;
        std::copy(&spectrum_[1][0], &spectrum_[m / 2 + 1][0], &levelIn_[1][0]);
        fftwf_execute(inverse_[bitLength(m)]);
        for (int i = 0; i < m; ++i) block[m + i] = static_cast<std::int16_t>(static_cast<int>(levelOut_[i] * s));
      }
      rotateLevels(block, bitLength(n), +1);
    }
  }

 private:
  int n_;
  float* in_;
  fftwf_complex* spectrum_;
  fftwf_complex* levelIn_;
  float* levelOut_;
  fftwf_plan forward_;
  fftwf_plan inverse_[12] = {};
};

void BM_PrepareLevels(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const auto source = fileTable(n);
  auto t = source->clone();
  for (auto _ : state) {
    state.PauseTiming();
    std::copy_n(source->samples(), source->length / 2, t->samples());
    state.ResumeTiming();
    prepareLevels(*t);
    benchmark::DoNotOptimize(t->data());
  }
  state.SetItemsProcessed(state.iterations() * kWaves);
}
// Lengths that are not powers of two (1000 = 2^3 5^3, 1023 = 3 11 31, 1021 a
// prime, 700 = 2^2 5^2 7, 513 = 3^3 19) against the power of two above them.
BENCHMARK(BM_PrepareLevels)
    ->Arg(256)
    ->Arg(513)
    ->Arg(700)
    ->Arg(1000)
    ->Arg(1021)
    ->Arg(1023)
    ->Arg(1024)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The editor's Align phases on every wave of a prepared table: back to
// natural order, every wave zero-phased, the levels built again.
void BM_AlignPhases(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  auto source = fileTable(n);
  prepareLevels(*source);
  auto t = source->clone();
  for (auto _ : state) {
    state.PauseTiming();
    std::copy_n(source->samples(), source->length / 2, t->samples());
    state.ResumeTiming();
    alignPhases(*t, 0, kWaves);
    benchmark::DoNotOptimize(t->data());
  }
  state.SetItemsProcessed(state.iterations() * kWaves);
}
BENCHMARK(BM_AlignPhases)
    ->Arg(513)
    ->Arg(1000)
    ->Arg(1021)
    ->Arg(1023)
    ->Arg(1024)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_PrepareLevelsFftw(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const auto source = fileTable(n);
  auto ours = source->clone();
  auto t = source->clone();
  FftwLevels fftw(n);
  // The anchor must compute the same levels: at most one unit apart from
  // ours (the two transforms round differently before the truncation).
  prepareLevels(*ours);
  fftw.prepare(*t);
  int worst = 0;
  for (unsigned i = 0; i < t->length / 2; ++i) worst = std::max(worst, std::abs(t->samples()[i] - ours->samples()[i]));
  state.counters["maxDiff"] = worst;
  if (worst > 2) state.SkipWithError("FFTW levels differ from ours");
  for (auto _ : state) {
    state.PauseTiming();
    std::copy_n(source->samples(), source->length / 2, t->samples());
    state.ResumeTiming();
    fftw.prepare(*t);
    benchmark::DoNotOptimize(t->data());
  }
  state.SetItemsProcessed(state.iterations() * kWaves);
}
BENCHMARK(BM_PrepareLevelsFftw)->Arg(256)->Arg(1024)->Unit(benchmark::kMillisecond)->UseRealTime();

// Ours and FFTW's in turn within each iteration, timed by this thread's CPU
// clock: on a shared machine the ratio of the two is steadier than the
// ratio of two benchmarks run minutes apart.
double threadCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

void BM_PrepareLevelsOverFftw(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const auto source = fileTable(n);
  auto t = source->clone();
  FftwLevels fftw(n);
  double oursMs = 0, fftwMs = 0;
  for (auto _ : state) {
    std::copy_n(source->samples(), source->length / 2, t->samples());
    double start = threadCpuMs();
    prepareLevels(*t);
    oursMs += threadCpuMs() - start;
    benchmark::DoNotOptimize(t->data());
    std::copy_n(source->samples(), source->length / 2, t->samples());
    start = threadCpuMs();
    fftw.prepare(*t);
    fftwMs += threadCpuMs() - start;
    benchmark::DoNotOptimize(t->data());
  }
  const double iterations = static_cast<double>(state.iterations());
  state.counters["oursCpuMs"] = oursMs / iterations;
  state.counters["fftwCpuMs"] = fftwMs / iterations;
  state.counters["ratio"] = fftwMs > 0 ? oursMs / fftwMs : 0;
}
BENCHMARK(BM_PrepareLevelsOverFftw)->Arg(256)->Arg(1024)->Unit(benchmark::kMillisecond)->UseRealTime();

// A length that is not a power of two against the power of two above it,
// in turn within each iteration and timed by this thread's CPU clock like
// BM_PrepareLevelsOverFftw: the ratio the issue asks to keep within 2.
int powerOfTwoAbove(int n) {
  int p = 1;
  while (p < n) p *= 2;
  return p;
}

template <class Operation>
void oddOverPowerOfTwo(benchmark::State& state, Operation operation, bool prepared) {
  const int n = static_cast<int>(state.range(0));
  const int p = powerOfTwoAbove(n);
  auto oddSource = fileTable(n);
  auto powerSource = fileTable(p);
  if (prepared) {
    prepareLevels(*oddSource);
    prepareLevels(*powerSource);
  }
  auto odd = oddSource->clone();
  auto power = powerSource->clone();
  double oddMs = 0, powerMs = 0;
  for (auto _ : state) {
    std::copy_n(oddSource->samples(), oddSource->length / 2, odd->samples());
    double start = threadCpuMs();
    operation(*odd);
    oddMs += threadCpuMs() - start;
    benchmark::DoNotOptimize(odd->data());
    std::copy_n(powerSource->samples(), powerSource->length / 2, power->samples());
    start = threadCpuMs();
    operation(*power);
    powerMs += threadCpuMs() - start;
    benchmark::DoNotOptimize(power->data());
  }
  const double iterations = static_cast<double>(state.iterations());
  state.counters["oddCpuMs"] = oddMs / iterations;
  state.counters["pow2CpuMs"] = powerMs / iterations;
  state.counters["ratio"] = powerMs > 0 ? oddMs / powerMs : 0;
}

void BM_PrepareLevelsOverPowerOfTwo(benchmark::State& state) {
  oddOverPowerOfTwo(
      state, [](Wavetable& t) { prepareLevels(t); }, false);
}
BENCHMARK(BM_PrepareLevelsOverPowerOfTwo)
    ->Arg(513)
    ->Arg(1000)
    ->Arg(1021)
    ->Arg(1023)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_AlignPhasesOverPowerOfTwo(benchmark::State& state) {
  oddOverPowerOfTwo(
      state, [](Wavetable& t) { alignPhases(t, 0, kWaves); }, true);
}
BENCHMARK(BM_AlignPhasesOverPowerOfTwo)
    ->Arg(513)
    ->Arg(1000)
    ->Arg(1021)
    ->Arg(1023)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
