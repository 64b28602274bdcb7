#include "core/dsp/CycleResampling.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "core/dsp/FourierTransform.h"

namespace {

// cos and sin of 2 pi t / n for t = 0..n-1: the direct sums step through
// them by the harmonic number, modulo n.
struct UnitCircle {
  std::vector<double> cosines, sines;
  explicit UnitCircle(int n) : cosines(static_cast<std::size_t>(n)), sines(static_cast<std::size_t>(n)) {
    for (int t = 0; t < n; ++t) {
      const double a = 2.0 * std::numbers::pi * t / n;
      cosines[static_cast<std::size_t>(t)] = std::cos(a);
      sines[static_cast<std::size_t>(t)] = std::sin(a);
    }
  }
};

// Bins 0..harmonics of sum x[t] e^(-2 pi i k t / n).
void analyse(const float* in, int n, int harmonics, std::vector<double>& re, std::vector<double>& im) {
  re.assign(static_cast<std::size_t>(harmonics) + 1, 0.0);
  im.assign(static_cast<std::size_t>(harmonics) + 1, 0.0);
  if (isPowerOfTwo(n)) {
    std::vector<float> r(in, in + n), i(static_cast<std::size_t>(n), 0.0f);
    fft(r.data(), i.data(), n, -1);
    std::copy_n(r.begin(), harmonics + 1, re.begin());
    std::copy_n(i.begin(), harmonics + 1, im.begin());
    return;
  }
  const UnitCircle circle(n);
  for (int k = 0; k <= harmonics; ++k) {
    double sr = 0, si = 0;
    for (int t = 0, phase = 0; t < n; ++t) {
      sr += in[t] * circle.cosines[static_cast<std::size_t>(phase)];
      si -= in[t] * circle.sines[static_cast<std::size_t>(phase)];
      phase += k;
      if (phase >= n) phase -= n;
    }
    re[static_cast<std::size_t>(k)] = sr;
    im[static_cast<std::size_t>(k)] = si;
  }
}

// out[s] = Re sum c[k] e^(+2 pi i k s / n), with c given for k = 0..re.size()-1 (at most n/2).
void synthesise(const std::vector<double>& re, const std::vector<double>& im, float* out, int n) {
  const int bins = static_cast<int>(re.size());
  if (isPowerOfTwo(n)) {
    std::vector<float> r(static_cast<std::size_t>(n), 0.0f), i(static_cast<std::size_t>(n), 0.0f);
    for (int k = 0; k < bins; ++k) {
      r[static_cast<std::size_t>(k)] = static_cast<float>(re[static_cast<std::size_t>(k)]);
      i[static_cast<std::size_t>(k)] = static_cast<float>(im[static_cast<std::size_t>(k)]);
    }
    fft(r.data(), i.data(), n, +1);
    std::copy(r.begin(), r.end(), out);
    return;
  }
  const UnitCircle circle(n);
  for (int s = 0; s < n; ++s) {
    double sum = 0;
    for (int k = 0, phase = 0; k < bins; ++k) {
      sum += re[static_cast<std::size_t>(k)] * circle.cosines[static_cast<std::size_t>(phase)] -
             im[static_cast<std::size_t>(k)] * circle.sines[static_cast<std::size_t>(phase)];
      phase += s;
      if (phase >= n) phase -= n;
    }
    out[s] = static_cast<float>(sum);
  }
}

}  // namespace

void resampleCycle(const float* in, int inLength, float* out, int outLength) {
  if (inLength <= 0 || outLength <= 0) return;
  if (inLength == outLength) {
    std::copy(in, in + inLength, out);
    return;
  }
  const int harmonics = std::min(inLength, outLength) / 2;
  std::vector<double> re, im;
  analyse(in, inLength, harmonics, re, im);
  // A harmonic k of amplitude a shows as a/2 in bins k and n - k; the
  // synthesis takes the real part of bin k alone, so it gets the whole
  // amplitude. The mean and the input's own Nyquist bin (a cosine the
  // samples cannot tell from its mirror) have a single bin each.
  for (int k = 0; k <= harmonics; ++k) {
    const double weight = (k == 0 || 2 * k == inLength) ? 1.0 / inLength : 2.0 / inLength;
    re[static_cast<std::size_t>(k)] *= weight;
    im[static_cast<std::size_t>(k)] *= weight;
  }
  synthesise(re, im, out, outLength);
}
