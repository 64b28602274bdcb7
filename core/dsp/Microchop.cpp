#include "core/dsp/Microchop.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdlib>

#include "core/dsp/S2WTrace.h"
#include "core/dsp/SampleShaping.h"
#include "core/dsp/FourierTransform.h"
#include "core/model/Sample.h"
#include "core/model/Wavetable.h"

namespace {

// Samples of the pitch analysis at each position.
constexpr int kAnalysisLength = 4096;
// The period assumed before the first one is found.
constexpr FixedPos kInitialPeriod = 64 * kFixedPosOne;
// Detected pitches outside the range of a five-octave keyboard (C2..C8)
// are not trusted and replaced by the pitch assumed near the end of the range.
constexpr float kLowestPitch = 65.41f;
constexpr float kHighestPitch = 4186.0f;
constexpr float kAssumedPitch = 220.0f;
// The lag function is searched from the lag of this pitch (C2) on.
constexpr double kLowestLagPitch = 65.406;
// The period estimate is pulled away from the assumed pitch by this share of
// the distance, so that the search, which first lengthens it, starts short
// above that pitch and long below it.
constexpr float kEstimateSpread = 0.125f;
// A period that differs from the last one by this share or more is a jump;
// up to this many jumps in a row are skipped before one is believed.
constexpr double kJumpShare = 0.8;
constexpr int kMaxSkippedJumps = 3;

// The search for the end of a period.
constexpr float kLeastSimilarity = 0.85f;  // a period never matches with less
constexpr float kBestShare = 0.95f;        // nor with less than this share of the best match seen
constexpr float kMostSimilarity = 1.5f;    // more means the second stretch is much louder: no period
constexpr int kRefineTries = 9;
constexpr float kFirstRefineStep = 0.25f;
constexpr float kRefineStepShrink = 0.75f;
constexpr float kLongestMultiple = 4.0f;
constexpr float kShortestMultiple = 0.25f;
constexpr float kSubMultiples[] = {1.0f / 2, 1.0f / 3, 1.0f / 5, 1.0f / 7};
// The search around a sub-multiple walks its length up by as much as 1.9
// times, which from a half reaches 0.96 of the period it would replace: on
// a plain sine that lands within the similarity threshold and cuts a wave
// short of a whole cycle. A shorter period replaces this one only when it
// is nearer a half of it than the whole (geometrically: below 1/sqrt 2).
constexpr double kLongestSubMultiple = 0.70710678118654752;

double samplesOf(FixedPos p) { return static_cast<double>(p) / kFixedPosOne; }

}  // namespace

float Microchop::detectPitch(const float* r, int n, int sampleRate) {
  // Lag 0 has no predecessor; only a sample rate far above the usual ones
  // would start the search there.
  const int first = std::max(1, static_cast<int>(std::floor(n * kLowestLagPitch / sampleRate)));
  if (first >= n / 2) return 0.0f;
  int b = 0;
  float bestValue = 0.0f;
  for (int i = first; i < n / 2; ++i) {
    const float rise = r[i] - r[i - 1];
    // Later peaks of equal height win.
    if (rise > 0 && rise * (r[i + 1] - r[i]) <= 0 && (b == 0 || r[i] >= bestValue)) {
      b = i;
      bestValue = r[i];
    }
  }
  if (b == 0) return 0.0f;
  const float delta = 0.5f * (r[b - 1] - r[b + 1]) / (r[b + 1] + r[b - 1] - 2 * r[b]);
  return static_cast<float>(sampleRate) / (static_cast<float>(b) + delta);
}

float Microchop::periodSimilarity(S2WTrace& trace, const std::int16_t* src, FixedPos a, FixedPos b, int limit) {
  const std::int64_t L = fixedPosIndex(b - a), N = L + 1;
  const std::int64_t ia = fixedPosIndex(a), ib = fixedPosIndex(b);
  const int fa = fixedPosPhase(a), fb = fixedPosPhase(b);
  // Too close to the end of the range to tell: taken as a match.
  if (ia + 1 + 2 * N >= limit) return 1.0f;
  std::int64_t dc = 0;
  if (L >= 1) {
    for (std::int64_t k = 0; k < L; ++k) dc += src[ia + k] + src[ib + k];
    dc /= 2 * L;
  }
  std::int64_t suu = 0, suv = 0;
  for (std::int64_t k = 1; k <= N; ++k) {
    // Both stretches linearly interpolated at their fractional starts.
    const auto u = static_cast<std::int16_t>((src[ia + k - 1] - dc) + (((src[ia + k] - src[ia + k - 1]) * fa) >> 8));
    const auto v = static_cast<std::int16_t>((src[ib + k - 1] - dc) + (((src[ib + k] - src[ib + k - 1]) * fb) >> 8));
    suu += u * u;
    suv += u * v;
  }
  trace.print("ac: %" PRIu64 ", ln: %i\n", static_cast<std::uint64_t>(suu), static_cast<int>(N));
  // A silent first stretch gives no number, which no threshold accepts or rejects.
  return static_cast<float>(static_cast<double>(suv) / static_cast<double>(suu));
}

FixedPos Microchop::findWaveEnd(S2WTrace& trace, const std::int16_t* src, FixedPos start, FixedPos limit, float P,
                                float mul, float best) {
  const int limitIndex = static_cast<int>(fixedPosIndex(limit));
  const auto endAt = [&](float multiple) { return start + static_cast<FixedPos>(P * multiple * 256.0f); };
  const auto show = [&](FixedPos e, float multiple, float ratio) {
    trace.print("  end: %f, ", samplesOf(e));
    trace.print("  mul: %f, ", multiple);
    trace.print("  rat: %f \n", ratio);
  };

  FixedPos e = std::min(endAt(mul), limit);
  float r = periodSimilarity(trace, src, start, e, limitIndex);
  show(e, mul, r);

  const float threshold = std::max(best * kBestShare, kLeastSimilarity);
  float m = 1.0f;
  if (r < threshold) {
    // Walk the length up, turning back whenever the match gets worse, with
    // ever smaller steps; the candidates are not limited to the range.
    float step = kFirstRefineStep, previous = r;
    bool reached = false;
    for (int i = 0; i < kRefineTries && !reached; ++i) {
      m += step;
      step *= kRefineStepShrink;
      e = start + static_cast<FixedPos>(P * mul * m * 256.0f);
      const float tried = periodSimilarity(trace, src, start, e, limitIndex);
      show(e, m * mul, tried);
      if (tried < previous) step = -step;
      if (tried >= threshold) {
        r = tried;
        reached = true;
      } else {
        previous = tried;
      }
    }
    if (!reached) return -1;
  }
  if (r > kMostSimilarity) return -1;
  const float bestSoFar = std::max(best, r);
  const float M = m * mul;
  if (M > kLongestMultiple || M < kShortestMultiple) return -1;

  // A shorter period that matches nearly as well as the best seen is the
  // true one; this one would be a multiple of it.
  for (const float f : kSubMultiples) {
    trace.print("- Multiply by %f -\n", f);
    const FixedPos shorter = findWaveEnd(trace, src, start, limit, P, M * f, bestSoFar);
    if (shorter > 0 && static_cast<double>(shorter - start) < kLongestSubMultiple * static_cast<double>(e - start))
      return shorter;
  }
  trace.print("Chopping stable!\n");
  return e;
}

std::unique_ptr<Wavetable> Microchop::convert(const Sample& sample, const S2WParams& params, S2WCounts* counts) const {
  S2WTrace trace(kTraceFileName);
  trace.print("Microchop algorithm\n");
  if (!convertible(sample, params)) return nullptr;
  trace.print(" Start:   %i\n", params.start);
  trace.print(" Stop:    %i\n", params.stop);
  trace.print(" Length:  %f\n", static_cast<double>(params.stop - params.start));
  trace.print(" Wavelen: %i\n", params.waveLength);
  trace.print("--------------------\n");

  auto table = startTable(params);
  if (!table) return nullptr;
  const std::int16_t* src = sample.channel16(0);
  const int n = params.waveLength;
  const int count = waveRoom(*table);

  FixedPos pos = fixedPosFromIndex(params.start);
  const FixedPos end = fixedPosFromIndex(params.stop);
  // A noise grain leaves no period of its own; the last period found (or the
  // initial one) stays the grain length, the step past a failed search and
  // the reference of the jump test, so that the walk always moves on.
  FixedPos lastPeriod = kInitialPeriod;
  int waves = 0, atonal = 0, errors = 0, singularities = 0;

  const std::int64_t total = params.stop - params.start;
  while (end - pos > static_cast<FixedPos>(n) * kFixedPosOne && waves < count) {
    if (!carryOn(params, fixedPosIndex(pos) - params.start, total)) {
      trace.print("Stopped at the caller's request\n");
      return nullptr;
    }
    std::int16_t* dst = waveOf(*table, waves);
    trace.print("Extracting wave %i\n", waves);
    trace.print("* start: %f\n", samplesOf(pos));

    float K = kAssumedPitch;
    if (fixedPosIndex(end - pos) < kAnalysisLength) {
      trace.print("* tonal extract! \n");
    } else {
      float re[kAnalysisLength], im[kAnalysisLength];
      int16ToSpectrum(src + fixedPosIndex(pos), kAnalysisLength, re, im, true);
      for (int k = 0; k < kAnalysisLength; ++k) {
        re[k] = std::sqrt(re[k] * re[k] + im[k] * im[k]);
        im[k] = 0.0f;
      }
      // Back from the magnitudes: a lag function that peaks at the period.
      fft(re, im, kAnalysisLength, -1);
      K = detectPitch(re, kAnalysisLength, params.sampleRate);
      if (std::isnan(K) || K == 0.0f) {
        trace.print("* atonal extract! \n");
        trace.print("* chopping noise\n");
        interpolateWithin(src, sample.length, dst, pos, pos + lastPeriod, n);
        applyHannTable(dst, n);
        ++atonal;
        pos += lastPeriod;
        ++waves;
        trace.print("-------------------\n");
        continue;
      }
      trace.print("* tonal extract! \n");
      if (K < kLowestPitch || K > kHighestPitch) K = kAssumedPitch;
    }
    trace.print("* detected pitch: %f\n", K);
    trace.print("* finding wave:\n");

    const float P = static_cast<float>(params.sampleRate) / (K + (K - kAssumedPitch) * kEstimateSpread);
    const FixedPos Q = findWaveEnd(trace, src, pos, end, P, 1.0f, 0.0f);
    if (Q < 0) {
      trace.print("** convergence error!\n");
      trace.print("-------------------\n");
      ++errors;
      pos += lastPeriod;
      continue;
    }
    const FixedPos period = Q - pos;
    const double jump = std::abs(static_cast<double>(period - lastPeriod)) / static_cast<double>(lastPeriod);
    if (jump >= kJumpShare && singularities < kMaxSkippedJumps) {
      trace.print("** singularity!\n");
      trace.print("-------------------\n");
      pos += lastPeriod;
      ++singularities;
      continue;
    }
    trace.print("** start: %f\n", samplesOf(pos));
    trace.print("** stop (found): %f\n", samplesOf(Q));
    trace.print("** ratio: %f\n", static_cast<double>(n) * kFixedPosOne / static_cast<double>(period));
    interpolateWithin(src, sample.length, dst, pos, Q, n);
    singularities = 0;
    lastPeriod = period;
    pos = Q;
    ++waves;
    trace.print("-------------------\n");
  }

  trace.print("Microchop results\n");
  trace.print("* no waves: %i\n", waves);
  trace.print("* no atonal: %i\n", atonal);
  trace.print("* no errors: %i\n", errors);
  finishTable(*table, waves);
  if (counts) *counts = {waves, atonal, errors};
  return table;
}
