#include "core/voice/WaveOscillator.h"

#include <algorithm>
#include <cmath>

#include "core/dsp/WaveLevels.h"
#include "core/model/Wavetable.h"

namespace {

constexpr double kOutputRate = 44100.0;
constexpr double kNoteZeroHz = 8.176;  // MIDI note 0
// Output frames per period of MIDI note 0; the note's octave divides it.
constexpr float kNoteZeroPeriod = static_cast<float>(kOutputRate / kNoteZeroHz);
constexpr float kSpectrumOctaves = 16.0f / 3.0f;
// The octave of note 64 as the module holds it, a hair below 64/12: with
// keytrack off the grain content stays there whatever the note.
constexpr float kTimbreCentreOctave = 5.3333087f;
// Travel 1 passes through the whole table (2^32) four times a second.
constexpr double kTravelPassesPerSecond = 4.0;
constexpr double kTravelPerBlock = kTravelPassesPerSecond * WaveOscillator::kBlockFrames / kOutputRate;
constexpr double kPhaseOne = 4294967296.0;  // 2^32
constexpr float kWindowSpan = 67108864.0f;  // kHannTableLength in 16.16
constexpr int kChoiceSmooth = 0;
constexpr int kChoiceBrutal = 2;

// 2^(-x) as the module computes it: a quartic for 2^(-f), f the fraction
// (negative for negative x), times 2^(-trunc(x)).
float exp2Negative(float x) {
  const int m = static_cast<int>(x);
  const float f = x - static_cast<float>(m);
  const float p = 1.0f + f * (-0.69306964f + f * (0.23948248f + f * (-0.05325163f + f * 0.0068387645f)));
  return std::ldexp(p, -m);
}

}  // namespace

WaveOscillator::WaveOscillator() = default;

void WaveOscillator::changeTable(const Wavetable& table) {
  cache_.invalidateAll();
  cache_.setTable(&table);
  waveCount_.store(table.header.waveCount, std::memory_order_relaxed);
  const int waveLength = table.header.waveLength;
  levels_ = bitLength(waveLength);
  baseOctave_ = std::log2(static_cast<float>(kOutputRate) / (static_cast<float>(kNoteZeroHz) * waveLength)) - 1.0f;
}

void WaveOscillator::noteStart(const Wavetable& table, int note) {
  travelPhase_.store(0, std::memory_order_relaxed);
  changeTable(table);
  noteOctave_ = static_cast<float>(note) / 12.0f;
  notePeriod_ = kNoteZeroPeriod * exp2Negative(noteOctave_);
  derive();
}

void WaveOscillator::setPosition(float position) {
  const auto phase = static_cast<std::int64_t>(static_cast<double>(position) * kPhaseOne);
  positionPhase_.store(static_cast<std::uint32_t>(phase), std::memory_order_relaxed);
}

void WaveOscillator::setTravel(float travel) {
  const auto step = static_cast<std::int64_t>(static_cast<double>(travel) * kTravelPerBlock * kPhaseOne);
  travelStep_ = static_cast<std::uint32_t>(step);
}

void WaveOscillator::setSpectrum(float spectrum) { spectrum_ = spectrum; }
void WaveOscillator::setKeytrack(float keytrack) { keytrack_ = keytrack; }

float WaveOscillator::spectrumForContent(double contentHz) {
  return static_cast<float>((std::log2(contentHz / kNoteZeroHz) - kTimbreCentreOctave) / kSpectrumOctaves);
}
void WaveOscillator::setQuality(int quality) { quality_ = quality; }

void WaveOscillator::derive() {
  Derived& d = derived_;
  const float a = kSpectrumOctaves * spectrum_ + (noteOctave_ - kTimbreCentreOctave) * keytrack_ + kTimbreCentreOctave;
  d.spectralPitch = a;
  const float v = kNoteZeroPeriod * exp2Negative(a);
  d.spectralPeriod = v;

  // Quarter octaves above the base octave, one octave below the pitch at
  // which a wave plays at its own length: the full wave is read up to an
  // octave above it, each further octave reads the next smaller level.
  const int e = static_cast<int>(std::floor((a - baseOctave_) * 4.0f));
  const int index = levels_ - (e >> 2);
  int u = 0;
  if (index < 2) {
    d.level = 2;
    d.levelSize = 2;
  } else {
    d.level = std::min(index, levels_);
    d.levelSize = 1 << (d.level - 1);
  }
  u = d.levelSize * 65536;

  const Kernel* lowpass = &kLowpassKernels[e & 3];
  if (quality_ == kChoiceBrutal)
    d.kernel = &kCosineKernel;
  else if (quality_ == kChoiceSmooth)
    d.kernel = lowpass;
  else
    d.kernel = d.level == levels_ ? &kCosineKernel : lowpass;

  const float w = static_cast<float>(u) / v;
  d.readStep = static_cast<int>(w);

  // Two periods of the note or of the content, whichever is shorter. When
  // the length changes the next grain moves back by half the change, so the
  // grains stay centred. The length is remembered exactly: remembering it
  // truncated would start the grains earlier by half the lost fraction at
  // every block and sharpen the note by up to half a semitone (446 Hz
  // instead of 440 at note 69).
  const float length = std::min(2.0f * notePeriod_, 2.0f * v);
  grainTime_ = std::max(grainTime_ - (length - lastGrainLength_) * 0.5f, -notePeriod_);
  lastGrainLength_ = length;
  d.grainLength = length;
  d.windowStep = static_cast<int>(kWindowSpan / length);
  // The grain's read span is centred in the level.
  d.readStart = static_cast<int>((static_cast<float>(u) - length * w) * 0.5f);
}

int WaveOscillator::tablePosition() const {
  const std::uint32_t phase =
      travelPhase_.load(std::memory_order_relaxed) + positionPhase_.load(std::memory_order_relaxed);
  return static_cast<int>((static_cast<std::uint64_t>(waveCount_.load(std::memory_order_relaxed)) * phase) >> 32);
}

void WaveOscillator::renderBlock(std::int16_t* out) {
  cache_.finishLoads();

  const std::uint32_t travel = travelStep_ == 0 ? 0 : travelPhase_.load(std::memory_order_relaxed) + travelStep_;
  travelPhase_.store(travel, std::memory_order_relaxed);
  const int waveCount = waveCount_.load(std::memory_order_relaxed);
  const std::uint32_t phase = travel + positionPhase_.load(std::memory_order_relaxed);
  const auto p = static_cast<std::uint32_t>((static_cast<std::uint64_t>(waveCount) * phase) >> 16);
  const int wave = static_cast<int>(p >> 16);

  Snapshot& fresh = snapshots_[fillSnapshot_];
  fresh.tablePosition = p;
  fresh.levelMask = derived_.levelSize - 1;
  fresh.readStep = derived_.readStep;
  fresh.readStart = derived_.readStart;
  fresh.grainLength = static_cast<int>(derived_.grainLength);
  fresh.windowStep = derived_.windowStep;
  fresh.kernel = derived_.kernel;
  fresh.currentPage = cache_.choose(wave, derived_.level);
  fresh.nextPage = cache_.choose(wave + 1 >= waveCount ? 0 : wave + 1, derived_.level);

  // The grains of this block use the snapshot of the block before, whose
  // pages have had a block to load.
  fillSnapshot_ ^= 1;
  const Snapshot& older = snapshots_[fillSnapshot_];
  int currentPage = lastGoodPage_, nextPage = lastGoodPage_;
  if (older.currentPage >= 0) {
    cache_.releaseBlock(older.currentPage);
    cache_.releaseBlock(older.nextPage);
    if (!cache_.isLoading(older.currentPage)) currentPage = older.currentPage;
    if (!cache_.isLoading(older.nextPage)) nextPage = older.nextPage;
  }
  lastGoodPage_ = currentPage;

  while (grainTime_ + notePeriod_ < kBlockFrames) {
    grainTime_ += notePeriod_;
    startGrain(grainTime_, older, currentPage, nextPage);
  }
  grainTime_ -= kBlockFrames;

  std::array<std::int32_t, kBlockFrames> mix{};
  for (Grain& g : grains_)
    if (g.remaining > 0) renderGrain(g, mix.data());
  // The sum wraps in 16 bits like the module's; the grains' windows keep it
  // at about a quarter of full scale.
  for (int f = 0; f < kBlockFrames; ++f) out[f] = static_cast<std::int16_t>(mix[f]);
}

void WaveOscillator::startGrain(float time, const Snapshot& s, int currentPage, int nextPage) {
  if (s.grainLength == 0) return;
  auto free = std::find_if(grains_.begin(), grains_.end(), [](const Grain& g) { return g.remaining == 0; });
  if (free == grains_.end()) return;
  Grain& g = *free;
  g.currentPage = currentPage;
  g.nextPage = nextPage;
  cache_.addGrain(currentPage);
  cache_.addGrain(nextPage);
  g.startFrame = static_cast<int>(time);
  // The grain's exact start lies c frames before its first frame.
  const float c = 1.0f - (time - std::floor(time));
  g.windowStep = s.windowStep;
  g.windowPhase = static_cast<std::int32_t>(c * static_cast<float>(s.windowStep));
  g.readStep = s.readStep;
  g.readPhase = static_cast<std::int32_t>(static_cast<float>(s.readStart) + c * static_cast<float>(s.readStep));
  g.remaining = s.grainLength;
  g.levelMask = s.levelMask;
  g.kernel = s.kernel;
  g.crossfade = static_cast<int>(s.tablePosition & 0xFFFF);
}

void WaveOscillator::renderGrain(Grain& g, std::int32_t* mix) {
  const std::int16_t* current = cache_.samples(g.currentPage);
  const std::int16_t* next = cache_.samples(g.nextPage);
  const int frames = std::min(kBlockFrames - g.startFrame, g.remaining);
  const int mask = g.levelMask;
  for (int f = g.startFrame; f < g.startFrame + frames; ++f) {
    const int j = g.windowPhase >> 16;
    // A grain whose length divides the window exactly reaches its end on
    // its last frame: the window is zero there, and the table ends.
    const int window = j >= kHannTableLength
                           ? 0
                           : kHannTable[j] + (((g.windowPhase & 0xFFFF) * (kHannTable[j + 1] - kHannTable[j])) >> 16);
    const std::int16_t* taps = (*g.kernel)[(g.readPhase >> 8) & 0xFF];
    const int x = (g.readPhase >> 16) & mask;
    std::int32_t a = 0, b = 0;
    for (int t = 0; t < kPolyphaseTaps; ++t) {
      a += taps[t] * current[(x + t) & mask];
      b += taps[t] * next[(x + t) & mask];
    }
    const int from = a >> 17, to = b >> 17;
    const int blended = from + (((to - from) * g.crossfade) >> 16);
    mix[f] += (blended * window) >> 14;
    g.readPhase += g.readStep;
    g.windowPhase += g.windowStep;
  }
  g.startFrame = 0;
  g.remaining -= frames;
  if (g.remaining == 0) {
    cache_.releaseGrain(g.currentPage);
    cache_.releaseGrain(g.nextPage);
  }
}
