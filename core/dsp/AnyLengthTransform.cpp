// The transforms of any length declared at the end of FourierTransform.h.
#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <numbers>
#include <vector>

#include "core/dsp/FloatVector.h"
#include "core/dsp/FourierTransform.h"
#include "core/dsp/MixedRadixFft.h"

namespace {

using floatvector::Float4;
using floatvector::Int4;
using floatvector::kLanes;
using floatvector::load;
using floatvector::loadSamples;
using floatvector::reversed;
using floatvector::store;
using floatvector::toFloat;

// The longest convolution a chirp plan may choose: Bluestein's transform of
// n points needs at most n/2 + 2 (n/2) + 1 of them, the spectrum up to n/2.
constexpr int kMaxConvolution = 2 * kMaxSpectrumLength;

using Engine = MixedRadixFft<float>;

// The plans are built under one lock and published through atomic
// pointers; a reader that finds one uses it without locking. Nothing is
// ever freed, so a plan once found stays valid.
std::mutex& buildLock() {
  static std::mutex lock;
  return lock;
}

template <class Plan, std::size_t N, class Make>
const Plan& cached(std::array<std::atomic<const Plan*>, N>& slots, int index, Make make) {
  std::atomic<const Plan*>& slot = slots[static_cast<std::size_t>(index)];
  if (const Plan* plan = slot.load(std::memory_order_acquire)) return *plan;
  std::lock_guard<std::mutex> hold(buildLock());
  const Plan* plan = slot.load(std::memory_order_relaxed);
  if (!plan) {
    plan = make().release();
    slot.store(plan, std::memory_order_release);
  }
  return *plan;
}

std::array<std::atomic<const Engine*>, kMaxConvolution + 1> engineSlots{};

// The engine of m points, built if need be; the caller holds the build lock.
const Engine& engineLocked(int m) {
  std::atomic<const Engine*>& slot = engineSlots[static_cast<std::size_t>(m)];
  const Engine* e = slot.load(std::memory_order_relaxed);
  if (!e) {
    e = new Engine(m);
    slot.store(e, std::memory_order_release);
  }
  return *e;
}

const Engine& engine(int m) {
  if (const Engine* e = engineSlots[static_cast<std::size_t>(m)].load(std::memory_order_acquire)) return *e;
  std::lock_guard<std::mutex> hold(buildLock());
  return engineLocked(m);
}

// The estimated cost of a convolution of m points, m a multiple of 4 with
// no prime factor above 5, or -1: per point and stage as measured for the
// engine (radix 2 for the single stage it gets, 4, 3, 5), plus the
// pointwise passes.
long convolutionCost(int m) {
  if (m % 4 != 0 || !Engine::supports(m)) return -1;
  int twos = 0, threes = 0, fives = 0;
  for (int r = m; r % 2 == 0; r /= 2) ++twos;
  for (int r = m; r % 3 == 0; r /= 3) ++threes;
  for (int r = m; r % 5 == 0; r /= 5) ++fives;
  return static_cast<long>(m) * (4 * (twos % 2) + 7 * (twos / 2) + 7 * threes + 9 * fives + 6);
}

int convolutionLength(int required) {
  int best = 0;
  long bestCost = -1;
  for (int m = required; m <= std::min(2 * required + 8, kMaxConvolution); ++m) {
    const long cost = convolutionCost(m);
    if (cost >= 0 && (bestCost < 0 || cost < bestCost)) best = m, bestCost = cost;
  }
  return best;
}

// Bluestein's transform Y[k] = sum_{t < inputs} u[t] w^(k t), w = e^(2 pi i / n),
// for k = first .. first + outputs - 1. With c[j] = e^(i pi j^2 / n),
// w^(k t) = c[k] c[t] conj(c[k - t]): Y[k] = c[k] (a * d)[k] with a[t] =
// u[t] c[t] and d[j] = conj(c[j]), a convolution of `inputs + outputs - 1`
// points, run as the product of two spectra of m points.
struct ChirpPlan {
  int n = 0, inputs = 0, first = 0, outputs = 0, m = 0;
  const Engine* fft = nullptr;
  std::vector<float> chirpRe, chirpIm;    // c[j], j = 0 .. max |index|
  std::vector<float> kernelRe, kernelIm;  // spectrum of d / m, scrambled

  ChirpPlan(int length, int in, int from, int out) : n(length), inputs(in), first(from), outputs(out) {
    m = convolutionLength(inputs + outputs - 1);
    fft = &engineLocked(m);  // plans are built under the build lock
    const auto angle = [this](long j) {
      // j^2 mod 2n keeps the angle in [0, 2 pi) exact before sin and cos.
      const long twoN = 2L * n;
      const long r = (j % twoN) * (j % twoN) % twoN;
      return std::numbers::pi * static_cast<double>(r) / n;
    };
    const int top = std::max({inputs, -first + 1, first + outputs});
    for (int j = 0; j < top; ++j) {
      chirpRe.push_back(static_cast<float>(std::cos(angle(j))));
      chirpIm.push_back(static_cast<float>(std::sin(angle(j))));
    }
    // d[first + s] at position s mod m, s = -(inputs - 1) .. outputs - 1,
    // transformed in double.
    std::vector<double> dr(static_cast<std::size_t>(m), 0.0), di(static_cast<std::size_t>(m), 0.0);
    for (int s = -(inputs - 1); s < outputs; ++s) {
      const double a = angle(std::abs(first + s));
      const auto at = static_cast<std::size_t>((s + m) % m);
      dr[at] = std::cos(a) / m;
      di[at] = -std::sin(a) / m;
    }
    MixedRadixFft<double>(m).toScrambled(dr.data(), di.data());
    for (int i = 0; i < m; ++i) {
      kernelRe.push_back(static_cast<float>(dr[static_cast<std::size_t>(i)]));
      kernelIm.push_back(static_cast<float>(di[static_cast<std::size_t>(i)]));
    }
  }

  // re, im: a[t] at 0 .. inputs - 1, zero up to m. Leaves q with
  // (a * d)[i] = conj(q[i]), i = 0 .. outputs - 1.
  void convolve(float* re, float* im) const {
    fft->toScrambled(re, im);
    const float* kr = kernelRe.data();
    const float* ki = kernelIm.data();
    // m is a multiple of four.
    for (int j = 0; j < m; j += kLanes) {
      const Float4 xr = load<Float4>(re + j), xi = load<Float4>(im + j);
      const Float4 wr = load<Float4>(kr + j), wi = load<Float4>(ki + j);
      store(re + j, xr * wr - xi * wi);
      store(im + j, -(xr * wi + xi * wr));
    }
    fft->fromScrambled(re, im);
  }
};

// Per length: the spectrum up to n/4 (the levels), up to n/2 (zero phase),
// and the even inverse.
enum PlanKind { kQuarterSpectrum, kHalfSpectrum, kEvenInverse, kPlanKinds };
std::array<std::atomic<const ChirpPlan*>, kMaxSpectrumLength + 1> chirpSlots[kPlanKinds]{};

const ChirpPlan& chirpPlan(int n, PlanKind kind) {
  return cached(chirpSlots[kind], n, [n, kind] {
    const int h = n / 2;
    // The spectrum: the folded input (h + 1 points), bins -b .. b; the
    // inverse: h + 1 bins in, h + 1 samples out.
    if (kind == kEvenInverse) return std::make_unique<ChirpPlan>(n, h + 1, 0, h + 1);
    const int b = kind == kQuarterSpectrum ? n / 4 : h;
    return std::make_unique<ChirpPlan>(n, h + 1, -b, 2 * b + 1);
  });
}

// Zeroes count floats. The C library's memset turns to a string
// instruction from 2 KB on, several times slower here than vector stores,
// so it only gets pieces below that.
void clear(float* p, int count) {
  constexpr int kPiece = 256;
  for (int i = 0; i < count; i += kPiece) std::memset(p + i, 0, sizeof(float) * std::min(kPiece, count - i));
}

// Bin n - k of a real input's spectrum is the conjugate of bin k.
void mirror(int n, int maxBin, float* re, float* im) {
  clear(re + maxBin + 1, n - maxBin - 1);
  clear(im + maxBin + 1, n - maxBin - 1);
  int k = 1;
  // Four bins at a time while their mirror images lie beyond them.
  for (; k + kLanes - 1 <= maxBin && k + kLanes - 1 < n - k - (kLanes - 1); k += kLanes) {
    store(re + n - k - (kLanes - 1), reversed(load<Float4>(re + k)));
    store(im + n - k - (kLanes - 1), reversed(-load<Float4>(im + k)));
  }
  for (; k <= maxBin; ++k) {
    re[n - k] = re[k];
    im[n - k] = -im[k];
  }
}

// out[n - t] = out[t], t = 1 .. n/2.
void mirrorEven(int n, float* out) {
  const int h = n / 2;
  int t = 1;
  for (; t + kLanes - 1 < n - t - (kLanes - 1); t += kLanes)
    store(out + n - t - (kLanes - 1), reversed(load<Float4>(out + t)));
  for (; t <= h; ++t) out[n - t] = out[t];
}

}  // namespace

void realWaveSpectrum(const std::int16_t* samples, int n, int maxBin, float* re, float* im) {
  if (n < 1 || n > kMaxSpectrumLength) return;
  maxBin = std::clamp(maxBin, 0, n / 2);
  if (Engine::supports(n)) {
    const Engine& fft = engine(n);
    const std::uint16_t* from = fft.scrambled();
    alignas(64) float xr[kMaxSpectrumLength], xi[kMaxSpectrumLength];
    for (int i = 0; i < n; ++i) {
      xr[i] = samples[from[i]] * (1.0f / 32768.0f);
      xi[i] = 0.0f;
    }
    fft.fromScrambled(xr, xi);
    // The engine's exponent is negative: the conjugates.
    for (int k = 0; k <= maxBin; ++k) {
      re[k] = xr[k];
      im[k] = -xi[k];
    }
    mirror(n, maxBin, re, im);
    return;
  }

  // x[t] and x[n-t] folded into u[t] = p[t] + i q[t] (t = 0 .. n/2) with
  // p the sum, q the difference; then X[k] = sum p cos + i sum q sin, and
  // with Z[k] = sum u[t] w^(k t): Re X[k] = (Re Z[k] + Re Z[-k]) / 2,
  // Im X[k] = (Re Z[-k] - Re Z[k]) / 2. The halves are in the scale.
  const ChirpPlan& plan = chirpPlan(n, maxBin <= n / 4 ? kQuarterSpectrum : kHalfSpectrum);
  const int h = n / 2;
  alignas(64) float xr[kMaxConvolution], xi[kMaxConvolution];
  constexpr float kScale = 1.0f / 65536.0f;
  const float* cr = plan.chirpRe.data();
  const float* ci = plan.chirpIm.data();
  // Sums and differences of two samples are exact in a float, as is the
  // scale. Sample 0, and sample n/2 of an even length, pair with themselves.
  xr[0] = samples[0] * kScale;
  xi[0] = 0.0f;
  const int pairs = (n - 1) / 2;
  int t = 1;
  for (; t + kLanes - 1 <= pairs; t += kLanes) {
    const Int4 a = loadSamples(samples + t), b = reversed(loadSamples(samples + n - t - (kLanes - 1)));
    const Float4 p = toFloat(a + b) * kScale, q = toFloat(a - b) * kScale;
    const Float4 wr = load<Float4>(cr + t), wi = load<Float4>(ci + t);
    store(xr + t, p * wr - q * wi);
    store(xi + t, p * wi + q * wr);
  }
  for (; t <= h; ++t) {
    const int a = samples[t], b = samples[n - t];
    const float p = static_cast<float>(t <= pairs ? a + b : a) * kScale;
    const float q = static_cast<float>(t <= pairs ? a - b : 0) * kScale;
    xr[t] = p * cr[t] - q * ci[t];
    xi[t] = p * ci[t] + q * cr[t];
  }
  clear(xr + h + 1, plan.m - h - 1);
  clear(xi + h + 1, plan.m - h - 1);
  plan.convolve(xr, xi);
  // Y[k] = c[k] conj(q[k + b]), of which the real part.
  const int b = -plan.first;
  int k = 0;
  for (; k + kLanes - 1 <= maxBin; k += kLanes) {
    const Float4 wr = load<Float4>(cr + k), wi = load<Float4>(ci + k);
    const Float4 plus = wr * load<Float4>(xr + b + k) + wi * load<Float4>(xi + b + k);
    const Float4 minus =
        wr * reversed(load<Float4>(xr + b - k - (kLanes - 1))) + wi * reversed(load<Float4>(xi + b - k - (kLanes - 1)));
    store(re + k, plus + minus);
    store(im + k, minus - plus);
  }
  for (; k <= maxBin; ++k) {
    const float plus = cr[k] * xr[b + k] + ci[k] * xi[b + k];
    const float minus = cr[k] * xr[b - k] + ci[k] * xi[b - k];
    re[k] = plus + minus;
    im[k] = minus - plus;
  }
  mirror(n, maxBin, re, im);
}

void evenSpectrumToReal(const float* re, int n, float* out) {
  if (n < 1 || n > kMaxSpectrumLength) return;
  const int h = n / 2;
  if (Engine::supports(n)) {
    const Engine& fft = engine(n);
    const std::uint16_t* from = fft.scrambled();
    alignas(64) float xr[kMaxSpectrumLength], xi[kMaxSpectrumLength];
    for (int i = 0; i < n; ++i) {
      xr[i] = re[from[i]];
      xi[i] = 0.0f;
    }
    fft.fromScrambled(xr, xi);
    std::memcpy(out, xr, sizeof(float) * static_cast<std::size_t>(h + 1));
  } else {
    // out[t] = sum_{k <= n/2} g[k] re[k] cos(2 pi k t / n), g = 2 for the
    // bins that stand for k and n - k, 1 for bin 0 (and n/2 of an even n).
    const ChirpPlan& plan = chirpPlan(n, kEvenInverse);
    alignas(64) float xr[kMaxConvolution], xi[kMaxConvolution];
    const float* cr = plan.chirpRe.data();
    const float* ci = plan.chirpIm.data();
    xr[0] = re[0] * cr[0];
    xi[0] = re[0] * ci[0];
    const int pairs = (n - 1) / 2;
    int k = 1;
    for (; k + kLanes - 1 <= pairs; k += kLanes) {
      const Float4 u = 2.0f * load<Float4>(re + k);
      store(xr + k, u * load<Float4>(cr + k));
      store(xi + k, u * load<Float4>(ci + k));
    }
    for (; k <= h; ++k) {
      const float u = k <= pairs ? 2.0f * re[k] : re[k];
      xr[k] = u * cr[k];
      xi[k] = u * ci[k];
    }
    clear(xr + h + 1, plan.m - h - 1);
    clear(xi + h + 1, plan.m - h - 1);
    plan.convolve(xr, xi);
    int t = 0;
    for (; t + kLanes - 1 <= h; t += kLanes)
      store(out + t, load<Float4>(cr + t) * load<Float4>(xr + t) + load<Float4>(ci + t) * load<Float4>(xi + t));
    for (; t <= h; ++t) out[t] = cr[t] * xr[t] + ci[t] * xi[t];
  }
  mirrorEven(n, out);
}
