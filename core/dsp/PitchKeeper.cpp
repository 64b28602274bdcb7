#include "core/dsp/PitchKeeper.h"

#include <algorithm>
#include <cstring>

#include "core/dsp/S2WTrace.h"
#include "core/dsp/FourierTransform.h"
#include "core/model/Sample.h"
#include "core/model/Wavetable.h"

namespace {

// Samples of every transform, and the bins of its positive half.
constexpr int kBlock = 1024;
constexpr int kHalf = kBlock / 2;
constexpr int kHop = 512;
// The fundamental is searched from the bin of C2 (65.406 Hz) on:
// 65.406 * kBlock, as the single-precision product it has always been.
constexpr double kLowestBinHertz = 66975.7421875;
// A peak of the accumulated spectrum counts as the fundamental when it
// reaches this share of the highest one.
constexpr float kFundamentalShare = 0.25f;

struct Spectrum {
  float re[kBlock];
  float im[kBlock];
};

}  // namespace

std::unique_ptr<Wavetable> PitchKeeper::convert(const Sample& sample, const S2WParams& params,
                                                S2WCounts* counts) const {
  S2WTrace trace(kTraceFileName);
  trace.print("PitchKeeper algorithm\n");
  if (!convertible(sample, params)) return nullptr;
  const int L = params.stop - params.start;
  auto table = startTable(params);
  if (!table) return nullptr;
  const int n = params.waveLength;
  const int count = waveRoom(*table);
  const std::int16_t* src = sample.channel16(0) + params.start;

  trace.print(" Start:   %i\n", params.start);
  trace.print(" Stop:    %i\n", params.stop);
  trace.print(" Wavelen: %i\n", n);
  trace.print("--------------------\n");
  trace.print("Overall analysis \n");

  // Progress counts the transforms: one per whole block of the analysis,
  // then about one per hop.
  const std::int64_t blocks = L / kBlock;
  const std::int64_t steps = blocks + L / kHop;
  const auto stopped = [&](std::int64_t done) {
    if (carryOn(params, std::min(done, steps), steps)) return false;
    trace.print("Stopped at the caller's request\n");
    return true;
  };

  // The power spectrum of the whole blocks of the range.
  float acc[kHalf] = {};
  Spectrum X;
  for (int b = 0; b < blocks; ++b) {
    if (stopped(b)) return nullptr;
    int16ToSpectrum(src + b * kBlock, kBlock, X.re, X.im, true);
    for (int k = 0; k < kHalf; ++k) acc[k] += X.re[k] * X.re[k] + X.im[k] * X.im[k];
  }
  // Bin 0 has no lower neighbour and would leave no harmonic spacing; only a
  // sample rate far above the usual ones would start there.
  const int pos0 = std::max(1, static_cast<int>(kLowestBinHertz / params.sampleRate));
  const auto hertzOf = [&](int bin) { return static_cast<double>(params.sampleRate) * bin / kBlock; };

  int hp = 0;
  float hamp = 0.0f;
  for (int k = pos0; k < kHalf; ++k) {
    if (acc[k] >= hamp) {  // the later of equal peaks
      hp = k;
      hamp = acc[k];
    }
  }
  trace.print(" * Acc. highest-peak: pos: %i, amp: %f, freq: %f\n", hp, hamp, hertzOf(hp));

  // The first turn of the slope that reaches a quarter of the highest peak;
  // with no such turn the search runs to the last bin.
  int p = pos0;
  while (p < kHalf - 1) {
    if ((acc[p] - acc[p - 1]) * (acc[p + 1] - acc[p]) < 0 && acc[p] >= kFundamentalShare * hamp) break;
    ++p;
  }
  trace.print(" * Acc. first-peak: pos: %i, amp: %f, freq: %f\n", p, p < kHalf ? acc[p] : 0.0f, hertzOf(p));

  int i = 0;
  if (n < L && count > 0) {
    // Harmonic h gathers the p bins around h * p; the factor n / 1024,
    // with the 32768 / n of the inverse, keeps its amplitude in the sample.
    const int H = std::min(kHalf / p, n / 2);
    const float gain = static_cast<float>(n) / kBlock;
    int a = params.start;
    int remaining = L;
    const std::int16_t* hop = src;
    Spectrum Y;
    for (;;) {
      if (stopped(blocks + i)) return nullptr;
      trace.print("Extracting wave %i\n", i);
      trace.print("* start: %i\n", a);
      if (remaining >= kBlock) {
        int16ToSpectrum(hop, kBlock, X.re, X.im, false);
      } else {
        // The transform takes powers of two only: the short last hop is
        // padded with silence to a full block.
        std::int16_t padded[kBlock] = {};
        std::memcpy(padded, hop, sizeof(std::int16_t) * remaining);
        int16ToSpectrum(padded, kBlock, X.re, X.im, false);
      }
      X.re[0] = X.im[0] = 0.0f;

      std::fill(std::begin(Y.re), std::begin(Y.re) + n, 0.0f);
      std::fill(std::begin(Y.im), std::begin(Y.im) + n, 0.0f);
      for (int h = 1; h <= H; ++h) {
        float sumRe = 0.0f, sumIm = 0.0f;
        for (int k = h * p - (p + 1) / 2; k < h * p + p / 2; ++k) {
          sumRe += X.re[k];
          sumIm += X.im[k];
        }
        Y.re[h] = gain * sumRe;
        Y.im[h] = gain * sumIm;
      }
      for (int j = n / 2 + 1; j < n; ++j) {
        Y.re[j] = Y.re[n - j];
        Y.im[j] = -Y.im[n - j];
      }
      spectrumToInt16(Y.re, Y.im, waveOf(*table, i), n);

      a += kHop;
      ++i;
      remaining -= kHop;
      if (remaining <= n || i >= count) break;
      hop += kHop;
    }
  }

  trace.print("-------------------\n");
  trace.print("PitchKeeper results\n");
  trace.print("* no waves: %i\n", i);
  finishTable(*table, i);
  if (counts) *counts = {i, 0, 0};
  return table;
}
