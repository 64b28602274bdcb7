// The wavetable voice: kernels, per-block set-up, pages and the sound it makes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "core/dsp/DspTables.h"
#include "core/dsp/WaveLevels.h"
#include "core/model/Sample.h"
#include "core/speech/SpeechWaveSource.h"
#include "core/voice/PreviewEngine.h"
#include "core/voice/WaveOscillator.h"
#include "core/voice/WavePageCache.h"
#include "tests/core/PreviewSignals.h"

namespace {

TEST(OscillatorKernels, LowpassRowsMatchTheModuleAndSumToUnity) {
  struct Case {
    int kernel, row;
    int taps[8];
  } cases[] = {
      {0, 0, {88, -1267, 3619, 11487, 3619, -1267, 88, 15}},
      {0, 128, {84, -477, -380, 8964, 8964, -380, -477, 84}},
      {3, 0, {-200, 669, 4320, 6830, 4320, 669, -200, -23}},
      {3, 128, {-85, -86, 2246, 6116, 6116, 2246, -86, -85}},
  };
  for (const Case& c : cases)
    for (int t = 0; t < 8; ++t)
      EXPECT_NEAR(kLowpassKernels[c.kernel][c.row][t], c.taps[t], 6) << "kernel " << c.kernel << " row " << c.row;
  for (int k = 0; k < kLowpassKernelCount; ++k)
    for (int p = 0; p < kPolyphasePhases; ++p) {
      int sum = 0;
      for (int t = 0; t < 8; ++t) sum += kLowpassKernels[k][p][t];
      EXPECT_NEAR(sum, 16384, 2) << "kernel " << k << " row " << p;
    }
}

TEST(OscillatorKernels, CosineKernelCrossfadesTheTwoMiddleTaps) {
  for (int p = 0; p < kPolyphasePhases; ++p) {
    const int next = static_cast<int>(std::ceil(16384 * (1 - std::cos(std::numbers::pi * p / 256)) / 2));
    for (int t = 0; t < 8; ++t) {
      const int expected = t == 4 ? next : t == 3 ? 16384 - next : 0;
      ASSERT_EQ(kCosineKernel[p][t], expected) << "row " << p << " tap " << t;
    }
  }
}

WaveOscillator::Derived deriveFor(const Wavetable& table, int note, float spectrum, float keytrack, int quality) {
  WaveOscillator osc;
  osc.setSpectrum(spectrum);
  osc.setKeytrack(keytrack);
  osc.setQuality(quality);
  osc.noteStart(table, note);
  return osc.derived();
}

TEST(WaveOscillator, WorkedExampleOfTheBlockSetUp) {
  // 1024-sample waves at note 64: the content plays at 329.6 Hz from the
  // level of 128 samples, a grain every 133.78 frames lasting 267.
  const auto table = sineWavetable(8, 1024);
  const auto d = deriveFor(*table, 64, 0.0f, 1.0f, 0);
  EXPECT_NEAR(d.spectralPitch, 5.3333, 1e-4);
  EXPECT_EQ(d.level, 8);
  EXPECT_EQ(d.levelSize, 128);
  EXPECT_NEAR(d.spectralPeriod, 133.78, 0.01);
  EXPECT_NEAR(d.readStep / 65536.0, 0.957, 0.001);
  EXPECT_NEAR(d.grainLength, 267.57, 0.02);
  EXPECT_EQ(static_cast<int>(d.grainLength), 267);
  EXPECT_EQ(d.kernel, &kLowpassKernels[3]);  // e = 15
}

TEST(WaveOscillator, KeytrackOffKeepsTheContentAcrossNotes) {
  const auto table = sineWavetable(8, 256);
  const auto reference = deriveFor(*table, 64, 0.25f, 0.0f, 0);
  for (int note : {30, 48, 60, 72, 96}) {
    const auto d = deriveFor(*table, note, 0.25f, 0.0f, 0);
    EXPECT_EQ(d.level, reference.level) << note;
    EXPECT_EQ(d.readStep, reference.readStep) << note;
    EXPECT_EQ(d.kernel, reference.kernel) << note;
    // ...while keytrack on moves the content with the note.
    EXPECT_NE(deriveFor(*table, note, 0.25f, 1.0f, 0).readStep, reference.readStep) << note;
  }
}

TEST(WaveOscillator, SpectrumForContentPlaysTheWaveAtThatRateOnEveryNote) {
  const auto table = sineWavetable(8, 256);
  for (const double hz : {65536.0 / 384, 110.0, 440.0}) {
    const float spectrum = WaveOscillator::spectrumForContent(hz);
    for (int note : {33, 45, 53, 69}) {
      const auto d = deriveFor(*table, note, spectrum, 0.0f, 0);
      EXPECT_NEAR(44100.0 / d.spectralPeriod, hz, hz * 0.001) << hz << " Hz, note " << note;
    }
  }
}

TEST(WaveOscillator, QualityChoosesTheKernel) {
  const auto table = sineWavetable(8, 256);
  const int levels = bitLength(256);
  struct Case {
    int quality, note;
    bool cosine;
  } cases[] = {
      {0, 40, false}, {1, 40, true},  {2, 40, true},  // the full wave
      {0, 84, false}, {1, 84, false}, {2, 84, true},  // two octaves higher, a smaller level
  };
  for (const Case& c : cases) {
    const auto d = deriveFor(*table, c.note, 0.0f, 1.0f, c.quality);
    EXPECT_EQ(d.level == levels, c.note == 40) << "note " << c.note;
    EXPECT_EQ(d.kernel == &kCosineKernel, c.cosine) << "quality " << c.quality << " note " << c.note;
  }
}

// Renders `frames` mono frames of the wavetable voice through a fresh engine.
std::vector<std::int16_t> renderVoice(const std::unique_ptr<Wavetable>& table, int note, int frames,
                                      const std::function<void(PreviewControls&)>& set = {}) {
  PreviewControls controls;
  if (set) set(controls);
  PreviewEngine engine(controls);
  engine.setWavetable(borrowed(table));
  engine.play(PREVIEW_WAVETABLE, note);
  std::vector<std::int16_t> mono;
  std::vector<std::int16_t> buffer(2 * 1024);
  while (static_cast<int>(mono.size()) < frames) {
    engine.render(buffer.data(), static_cast<int>(buffer.size()));
    for (std::size_t i = 0; i < buffer.size(); i += 2) {
      EXPECT_EQ(buffer[i], buffer[i + 1]);
      mono.push_back(buffer[i]);
    }
  }
  mono.resize(static_cast<std::size_t>(frames));
  return mono;
}

std::vector<std::int16_t> after(const std::vector<std::int16_t>& s, int skip) { return {s.begin() + skip, s.end()}; }

TEST(WaveOscillator, SineTableSoundsAtTheNotesPitchAndLevel) {
  struct Case {
    int waveLength, note;
    bool keytrack;
    double hz;
  } cases[] = {
      {256, 69, true, 440.0}, {256, 57, true, 220.0},  {1024, 69, true, 440.0},  {1024, 57, true, 220.0},
      {256, 81, true, 880.0}, {256, 69, false, 440.0}, {1024, 45, false, 110.0}, {32, 69, true, 440.0},
  };
  for (const Case& c : cases) {
    const auto table = sineWavetable(1, c.waveLength);
    const auto sound =
        after(renderVoice(table, c.note, 44100, [&](PreviewControls& p) { p.keytrack = c.keytrack; }), 4096);
    EXPECT_NEAR(measureFrequency(sound), c.hz, c.hz * 0.001) << c.waveLength << " note " << c.note;
    // Each grain reads the wave at an eighth of full scale, and two
    // Hann-windowed grains overlap at every moment: a quarter of full scale,
    // when the content follows the note so that the grains add in phase.
    if (c.keytrack) EXPECT_NEAR(peakOf(sound), 8192, 8192 * 0.03) << c.waveLength << " note " << c.note;
  }
}

TEST(WaveOscillator, PositionOneWrapsToZero) {
  const auto table = sineWavetable(8, 256, 20000.0, [](int b) { return b + 1; });
  const auto at = [&](float position) {
    return renderVoice(table, 60, 8192, [&](PreviewControls& p) { p.position = position; });
  };
  EXPECT_EQ(at(1.0f), at(0.0f));
  EXPECT_NE(at(0.5f), at(0.0f));
}

TEST(WaveOscillator, TravelZeroKeepsTheWaveAndTravelMovesIt) {
  const auto table = sineWavetable(8, 256);
  PreviewControls controls;
  PreviewEngine engine(controls);
  engine.setWavetable(borrowed(table));
  controls.position = 0.5f;
  engine.play(PREVIEW_WAVETABLE, 60);
  std::vector<std::int16_t> buffer(2 * 256);
  for (int i = 0; i < 40; ++i) {
    engine.render(buffer.data(), static_cast<int>(buffer.size()));
    ASSERT_EQ(engine.wavetablePosition(), 4);
  }
  // Travel 0.25 is one pass through the table a second: in one second
  // every wave plays, in order, about 1/8 s each.
  controls.travel = 0.25f;
  std::vector<int> buffersAt(8);
  int previous = 4;
  for (int i = 0; i < 44100 / 256; ++i) {
    engine.render(buffer.data(), static_cast<int>(buffer.size()));
    const int wave = engine.wavetablePosition();
    ASSERT_TRUE(wave == previous || wave == (previous + 1) % 8) << previous << " to " << wave;
    ++buffersAt[static_cast<std::size_t>(wave)];
    previous = wave;
  }
  for (int b : buffersAt) EXPECT_NEAR(b, 44100 / 256 / 8, 2);
  // Back at travel 0 the phase resets: the position knob alone chooses.
  controls.travel = 0.0f;
  engine.render(buffer.data(), static_cast<int>(buffer.size()));
  EXPECT_EQ(engine.wavetablePosition(), 4);
}

// Half-wave table of one wave whose stored half rises from 1 to n/2.
std::unique_ptr<Wavetable> halfWaveRamp(int n, std::uint8_t symmetry) {
  auto t = std::make_unique<Wavetable>();
  t->header.waveCount = 1;
  t->header.waveLength = static_cast<std::uint16_t>(n);
  t->header.flags = symmetry;
  EXPECT_EQ(t->reserve(), 0);
  t->length = static_cast<unsigned>(t->dataSize());
  for (int k = 0; k < n / 2; ++k) t->block(0)[n / 2 + k] = static_cast<std::int16_t>(100 * (k + 1));
  return t;
}

TEST(WavePageCache, HalfWavePagesAreTheMirroredHalf) {
  const int n = 64;
  for (const std::uint8_t symmetry : {kFlagMirror, kFlagMirrorInvert, std::uint8_t(kFlagMirror | kFlagMirrorInvert)}) {
    const auto table = halfWaveRamp(n, symmetry);
    WavePageCache cache;
    cache.setTable(table.get());
    const int page = cache.choose(0, bitLength(n));
    EXPECT_TRUE(cache.isLoading(page));
    cache.finishLoads();
    ASSERT_FALSE(cache.isLoading(page));
    const std::int16_t* s = cache.samples(page);
    const int sign = (symmetry & kFlagMirrorInvert) ? -1 : 1;
    for (int k = 0; k < n / 2; ++k) {
      EXPECT_EQ(s[k], 100 * (k + 1)) << int(symmetry) << " " << k;
      EXPECT_EQ(s[n - 1 - k], sign * 100 * (k + 1)) << int(symmetry) << " " << k;
    }
  }
}

TEST(WavePageCache, PagesAreSharedAndANewNoteInvalidatesThem) {
  const auto table = sineWavetable(8, 64);
  WavePageCache cache;
  cache.setTable(table.get());
  const int a = cache.choose(3, 5);
  EXPECT_EQ(cache.choose(3, 5), a);
  const int b = cache.choose(4, 5);
  EXPECT_NE(b, a);
  cache.finishLoads();
  cache.invalidateAll();
  cache.releaseBlock(a);
  cache.releaseBlock(a);
  cache.releaseBlock(b);
  EXPECT_TRUE(cache.isLoading(cache.choose(3, 5))) << "a page of an earlier note was read without a new load";
}

TEST(WavePageCache, APageChosenForTheNextBlockIsNotRefilledBeforeItsGrainsStart) {
  // Block k chooses waves 0 and 1; block k+1, travelling on, chooses 1 and 2
  // before the grains that block k chose for have started. Wave 0's page
  // has no grains yet, but it must keep wave 0 for them.
  const auto table = sineWavetable(8, 64, 20000.0, [](int b) { return b + 1; });
  const int level = bitLength(64);
  WavePageCache cache;
  cache.setTable(table.get());
  const int wave0 = cache.choose(0, level);
  const int wave1 = cache.choose(1, level);
  cache.finishLoads();
  EXPECT_EQ(cache.choose(1, level), wave1);
  const int wave2 = cache.choose(2, level);
  EXPECT_NE(wave2, wave0);
  const std::int16_t* kept = cache.samples(wave0);
  // The full wave of 64 samples sits at offset 64 of its block.
  const std::int16_t* stored = table->block(0) + 64;
  EXPECT_TRUE(std::equal(kept, kept + 64, stored));
}

// A speech renderer that refuses the first requests, as a renderer still at
// work would, then writes a sine.
class SlowSpeech : public SpeechWaveSource {
 public:
  int refusals = 3;
  std::vector<int> waves, levels;
  int waveAt(int wave, std::int16_t* page, int level) override {
    waves.push_back(wave);
    levels.push_back(level);
    if (refusals > 0) {
      --refusals;
      return 0;
    }
    for (int k = 0; k < 256; ++k)
      page[k] = static_cast<std::int16_t>(std::lround(30000 * std::sin(2 * std::numbers::pi * k / 256)));
    return 1;
  }
};

TEST(WaveOscillator, SpeechPagesWaitForTheRenderer) {
  auto table = std::make_unique<Wavetable>();
  table->header.waveCount = 32;
  table->header.waveLength = 256;
  table->header.flags = kFlagSpeech;
  SlowSpeech speech;
  WaveOscillator osc;
  osc.setSpeechSource(&speech);
  osc.setKeytrack(1.0f);
  osc.noteStart(*table, 64);
  const std::vector<std::int16_t> out = renderBlocks(osc, 200);
  ASSERT_GE(speech.waves.size(), 4u);
  EXPECT_EQ(speech.waves[0], 0);
  EXPECT_EQ(speech.levels[0], osc.derived().level);
  // Nothing but the last good page (silence) until the renderer delivered.
  EXPECT_EQ(peakOf({out.begin(), out.begin() + 3 * WaveOscillator::kBlockFrames}), 0);
  EXPECT_GT(peakOf(after(out, 1600)), 1000);
}

// Without a speech renderer a speech table plays silence, and the tables
// played after it sound as they should.
TEST(WaveOscillator, ASpeechTableWithoutARendererLeavesLaterTablesAudible) {
  Wavetable speech;
  speech.header.waveCount = 32;
  speech.header.waveLength = 256;
  speech.header.flags = kFlagSpeech;
  ASSERT_EQ(speech.reserve(), 0);
  speech.length = kSpeechDataSize;
  ASSERT_TRUE(speech.isSpeech());
  const auto sine = sineWavetable(8, 64);
  const auto playNote = [](WaveOscillator& osc, const Wavetable& table) {
    osc.noteStart(table, 64);
    return renderBlocks(osc, 200);
  };
  WaveOscillator fresh, used;
  for (WaveOscillator* osc : {&fresh, &used}) {
    osc->setKeytrack(1.0f);
    osc->setTravel(0.5f);
  }
  const std::vector<std::int16_t> heard = after(playNote(fresh, *sine), 1600);
  ASSERT_GT(peakOf(heard), 5000);
  // Each note asks for pages of its own: a few notes would use them all.
  for (int note = 0; note < 5; ++note) EXPECT_EQ(peakOf(playNote(used, speech)), 0) << note;
  for (int note = 0; note < 3; ++note) EXPECT_EQ(peakOf(after(playNote(used, *sine), 1600)), peakOf(heard)) << note;
}

}  // namespace
