// The preview engine: commands, envelope and states, the sine and the sample player.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "core/model/Sample.h"
#include "core/voice/PreviewEngine.h"
#include "core/voice/SamplePlayer.h"
#include "core/voice/SineOscillator.h"
#include "tests/core/PreviewSignals.h"

namespace {

// An engine with nothing loaded but the sine, rendering in buffers of
// `frames` frames.
struct EngineFixture {
  std::shared_ptr<Sample> sample;
  std::shared_ptr<Wavetable> table;
  PreviewControls controls;
  PreviewEngine engine{controls};

  // Hands the engine the fixture's current objects, as the document does.
  void publish() {
    engine.setSample(sample);
    engine.setWavetable(table);
  }

  std::vector<std::int16_t> buffer(int frames) {
    std::vector<std::int16_t> stereo(static_cast<std::size_t>(2 * frames));
    engine.render(stereo.data(), 2 * frames);
    std::vector<std::int16_t> left;
    for (std::size_t i = 0; i < stereo.size(); i += 2) left.push_back(stereo[i]);
    return left;
  }
};

std::vector<std::int16_t> rawSine(int note, int frames) {
  SineOscillator sine;
  sine.start(note);
  std::vector<std::int16_t> out(static_cast<std::size_t>(frames));
  sine.render(out.data(), frames);
  return out;
}

TEST(PreviewEngine, SineFadesInOver2048FramesAndPeaksNear4095) {
  EngineFixture f;
  f.engine.play(PREVIEW_SINE, 69);
  std::vector<std::int16_t> out;
  for (int i = 0; i < 16; ++i) {
    const auto b = f.buffer(1024);
    out.insert(out.end(), b.begin(), b.end());
    EXPECT_EQ(f.engine.state(), PREVIEW_SINE);
  }
  const auto raw = rawSine(69, 16384);
  for (int i = 0; i < 16384; ++i) {
    const int gain = i < 2047 ? (i + 1) * 16 : 32767;
    ASSERT_EQ(out[static_cast<std::size_t>(i)], (gain * raw[static_cast<std::size_t>(i)]) >> 15) << "frame " << i;
  }
  const std::vector<std::int16_t> steady(out.begin() + 2048, out.end());
  EXPECT_NEAR(measureFrequency(steady), 440.0, 0.2);
  EXPECT_NEAR(peakOf(steady), 4095, 3);
}

TEST(PreviewEngine, ReleaseFadesOutThenStopsThenIdles) {
  EngineFixture f;
  f.engine.play(PREVIEW_SINE, 69);
  for (int i = 0; i < 4; ++i) f.buffer(512);
  EXPECT_EQ(f.engine.play(PREVIEW_RELEASE, 12), PREVIEW_SINE);
  std::vector<std::int16_t> fade;
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(f.engine.state(), PREVIEW_SINE);
    const auto b = f.buffer(512);
    fade.insert(fade.end(), b.begin(), b.end());
  }
  // Full level falls to zero on the 2048th frame.
  EXPECT_EQ(f.engine.state(), ENGINE_STOPPED);
  EXPECT_GT(peakOf({fade.begin() + 1900, fade.begin() + 2000}), 0);
  EXPECT_EQ(fade.back(), 0);
  EXPECT_EQ(peakOf(f.buffer(512)), 0);
  EXPECT_EQ(f.engine.state(), ENGINE_IDLE);
}

TEST(PreviewEngine, SecondKeyFadesTheFirstOutAndStartsFromSilence) {
  EngineFixture f;
  f.engine.play(PREVIEW_SINE, 69);
  for (int i = 0; i < 8; ++i) f.buffer(512);
  f.engine.play(PREVIEW_SINE, 81);
  std::vector<std::int16_t> out;
  int buffersUntilStopped = 0;
  while (f.engine.state() != ENGINE_STOPPED && buffersUntilStopped < 100) {
    const auto b = f.buffer(512);
    out.insert(out.end(), b.begin(), b.end());
    ++buffersUntilStopped;
  }
  EXPECT_EQ(buffersUntilStopped, 4);
  EXPECT_EQ(out.back(), 0);
  // The buffer after starts the new note from silence.
  const auto next = f.buffer(512);
  EXPECT_EQ(f.engine.state(), PREVIEW_SINE);
  EXPECT_LE(std::abs(next[0]), 1);
  EXPECT_LT(peakOf({next.begin(), next.begin() + 64}), 4095 * 64 / 2048 + 2);
  std::vector<std::int16_t> tone;
  for (int i = 0; i < 32; ++i) {
    const auto b = f.buffer(512);
    tone.insert(tone.end(), b.begin(), b.end());
  }
  EXPECT_NEAR(measureFrequency(tone), 880.0, 0.5);
}

TEST(PreviewEngine, ReleaseWhileIdleStaysIdleAndSilent) {
  EngineFixture f;
  EXPECT_EQ(f.engine.state(), ENGINE_STOPPED);
  f.buffer(256);
  EXPECT_EQ(f.engine.state(), ENGINE_IDLE);
  EXPECT_EQ(f.engine.play(PREVIEW_RELEASE, 60), ENGINE_IDLE);
  EXPECT_EQ(peakOf(f.buffer(256)), 0);
  EXPECT_EQ(f.engine.state(), ENGINE_IDLE);
  EXPECT_TRUE(f.engine.stopAndWait());
}

TEST(PreviewEngine, MissingSourcesLeaveTheEngineSilent) {
  // Neither a sample nor a wavetable: the start is refused, nothing plays.
  for (const int source : {PREVIEW_SAMPLE, PREVIEW_WAVETABLE}) {
    EngineFixture f;
    f.buffer(256);
    f.engine.play(source, 60);
    EXPECT_EQ(peakOf(f.buffer(256)), 0);
    EXPECT_EQ(f.engine.state(), ENGINE_IDLE) << source;
  }
  // A wavetable that vanishes while playing ends the sound at the next buffer.
  EngineFixture f;
  f.table = sineWavetable(1, 256);
  f.publish();
  f.engine.play(PREVIEW_WAVETABLE, 60);
  f.buffer(4096);
  EXPECT_EQ(f.engine.state(), PREVIEW_WAVETABLE);
  f.table.reset();
  f.publish();
  EXPECT_EQ(peakOf(f.buffer(256)), 0);
  EXPECT_EQ(f.engine.state(), ENGINE_STOPPED);
}

TEST(PreviewEngine, NothingStartsAfterStopAndWaitReturned) {
  // Commands the audio thread had not taken when the GUI stopped: a key
  // pressed just before, and a second key waiting for the first to fade.
  struct Case {
    const char* what;
    int playingBefore;  // source playing when the key comes, 0 none
  } cases[] = {{"key pressed, no buffer yet", 0}, {"key pressed during another note", PREVIEW_SINE}};
  for (const auto& c : cases) {
    EngineFixture f;
    f.table = sineWavetable(4, 256);
    f.publish();
    if (c.playingBefore) {
      f.engine.play(c.playingBefore, 69);
      for (int i = 0; i < 4; ++i) f.buffer(512);
    }
    f.engine.play(PREVIEW_WAVETABLE, 60);
    ASSERT_TRUE(f.engine.stopAndWait([&] { f.buffer(256); })) << c.what;
    f.table = sineWavetable(2, 128);  // what the GUI may do now
    f.publish();
    for (int i = 0; i < 8; ++i) EXPECT_EQ(peakOf(f.buffer(512)), 0) << c.what;
    EXPECT_EQ(f.engine.state(), ENGINE_IDLE) << c.what;
  }
}

TEST(PreviewEngine, StopAndWaitRacingTheAudioThreadNeverLetsAStartThrough) {
  // The audio thread renders without pause while the GUI thread plays,
  // stops at once or a little later, and replaces the table. A start that
  // slips past stopAndWait shows as the wavetable playing while the GUI
  // holds it stopped (and under AddressSanitizer as a read of a freed table).
  EngineFixture f;
  f.table = sineWavetable(2, 64);
  f.publish();
  std::atomic<bool> quit{false}, heldStopped{false};
  std::atomic<int> slipped{0};
  std::thread audio([&] {
    std::vector<std::int16_t> buffer(128);
    while (!quit.load()) {
      f.engine.render(buffer.data(), static_cast<int>(buffer.size()));
      if (heldStopped.load() && f.engine.state() == PREVIEW_WAVETABLE) ++slipped;
    }
  });
  for (int i = 0; i < 1000; ++i) {
    heldStopped = false;
    f.engine.play(PREVIEW_WAVETABLE, 48 + i % 24);
    if (i % 4 == 3) std::this_thread::sleep_for(std::chrono::microseconds(200));
    ASSERT_TRUE(f.engine.stopAndWait());
    heldStopped = true;
    f.table = sineWavetable(2, 64);
    f.publish();
    // The GUI's work on the table takes a while; a start that slipped
    // through shows meanwhile.
    std::this_thread::sleep_for(std::chrono::microseconds(300));
  }
  quit = true;
  audio.join();
  EXPECT_EQ(slipped.load(), 0);
}

// A mono sample whose value at i is 8 * (i - 1000): the player's output,
// at an eighth of full scale, reads back the position it plays.
std::unique_ptr<Sample> rampSample(int format = Sample::kFormatInt16) {
  auto s = std::make_unique<Sample>();
  s->format = format;
  s->channelCount = 1;
  s->length = 2000;
  EXPECT_EQ(s->allocate(), 0);
  for (int i = 0; i < s->length; ++i) {
    if (format == Sample::kFormatInt16)
      s->channel16(0)[i] = static_cast<std::int16_t>(8 * (i - 1000));
    else
      s->channelFloat(0)[i] = static_cast<float>(8 * (i - 1000)) / 32768.0f;
  }
  return s;
}

struct Played {
  int frames;
  std::vector<std::int16_t> out;
};

Played play(const Sample& sample, float a, float b, bool loop, int note, int frames = 4096) {
  SamplePlayer player;
  player.start(sample, note);
  player.setRegion(a, b, sample.length);
  player.setLoop(loop);
  Played p{0, std::vector<std::int16_t>(static_cast<std::size_t>(frames))};
  p.frames = player.render(sample, p.out.data(), frames);
  p.out.resize(static_cast<std::size_t>(p.frames));
  return p;
}

TEST(SamplePlayer, RegionCases) {
  const auto ramp = rampSample();
  struct Case {
    const char* what;
    float a, b;
    bool loop;
    int frames;     // rendered at note 60 (one sample per frame), of 4096 asked
    int direction;  // of the ramp as played
  } cases[] = {
      {"forwards", 200, 1000, false, 800, 1},
      {"reversed markers play backwards from marker 1", 1000, 200, false, 800, -1},
      {"no markers", -1, -1, false, 0, 0},
      {"start marker only: from 0 up to it", 300, -1, false, 300, -1},
      {"under a sample apart, end after start: empty", 100.2f, 100.6f, false, 0, 0},
      {"loop plays every frame", 200, 1000, true, 4096, 0},
      {"up to the sample's last value", 1500, 5000, false, 499, 1},
  };
  for (const Case& c : cases) {
    const Played p = play(*ramp, c.a, c.b, c.loop, 60);
    EXPECT_EQ(p.frames, c.frames) << c.what;
    if (c.direction != 0 && p.frames > 10) {
      const int slope = p.out[5] - p.out[4];
      EXPECT_EQ(slope, c.direction) << c.what;
    }
  }
  // Forwards from marker 200: the filter centres 3.5 samples on, at 1/8 scale.
  EXPECT_NEAR(play(*ramp, 200, 1000, false, 60).out[0], 203 - 1000, 1);
  EXPECT_NEAR(play(*ramp, 1000, 200, false, 60).out[0], 1003 - 1000, 1);
  // End under a sample before the start: one sample, played backwards, which
  // a low note reaches in a few frames.
  const Played one = play(*ramp, 100.6f, 100.2f, false, 0);
  EXPECT_GT(one.frames, 0);
  EXPECT_LT(one.frames, 256 / 8);
  // An octave up, about twice the step (513 for a 261 Hz sample): half the frames.
  EXPECT_EQ(play(*ramp, 200, 1000, false, 72).frames, 800 * 256 / 513);
}

TEST(SamplePlayer, FloatSamplesPlayAsTheirSixteenBitValues) {
  const auto ints = rampSample(Sample::kFormatInt16);
  const auto floats = rampSample(Sample::kFormatFloat);
  EXPECT_EQ(play(*floats, 200, 1900, false, 67).out, play(*ints, 200, 1900, false, 67).out);
}

TEST(PreviewEngine, SampleEndsWhenItsRegionHasPlayedAndFollowsTheSelection) {
  EngineFixture f;
  f.sample = rampSample();
  f.publish();
  f.controls.startMarker = 100;
  f.controls.endMarker = 600;
  f.engine.play(PREVIEW_SAMPLE, 60);
  f.buffer(256);
  EXPECT_EQ(f.engine.state(), PREVIEW_SAMPLE);
  EXPECT_NEAR(f.engine.samplePosition(), 356, 1);
  f.buffer(256);
  EXPECT_EQ(f.engine.state(), ENGINE_STOPPED);

  // A visible selection wins over the markers, and the loop never ends.
  f.buffer(256);
  f.controls.selectionVisible = true;
  f.controls.selectionStart = 1500;
  f.controls.selectionEnd = 1400;
  f.controls.loop = true;
  f.engine.play(PREVIEW_SAMPLE, 60);
  for (int i = 0; i < 20; ++i) {
    f.buffer(256);
    ASSERT_EQ(f.engine.state(), PREVIEW_SAMPLE);
    ASSERT_GE(f.engine.samplePosition(), 1400);
    ASSERT_LE(f.engine.samplePosition(), 1500);
  }
}

}  // namespace
