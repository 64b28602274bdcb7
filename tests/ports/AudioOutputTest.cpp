// The audio stream on a JACK server of the test's own (dummy driver): device
// listing, the engine called from the stream, and stopAndWait against a
// running and a stopped stream.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "core/model/Sample.h"
#include "core/model/Wavetable.h"
#include "core/voice/PreviewEngine.h"
#include "ports/audio/AudioOutput.h"

namespace {

// Waits up to 3 s for `done`.
template <typename Done>
bool waitFor(Done done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (!done()) {
    // The condition is tested again before the clock, so one that came true during the last sleep
    // still counts as success.
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

TEST(AudioOutput, ListsTheServersOutputAsTheDefault) {
  AudioOutput::scanDevices();
  ASSERT_GE(AudioOutput::deviceCount(), 1);
  const int device = AudioOutput::defaultDevice();
  ASSERT_GE(device, 0);
  EXPECT_STRNE(AudioOutput::deviceName(device), "");
  EXPECT_STREQ(AudioOutput::deviceName(-1), "None");
  EXPECT_STREQ(AudioOutput::deviceName(AudioOutput::deviceCount()), "None");
}

// Filled in by the stream's callback while the test thread reads it, hence the atomics.
struct Calls {
  std::atomic<int> buffers{0};
  std::atomic<int> count{0};
};

TEST(AudioOutput, CallsBackWithStereoBuffersAndOutsideTheListStaysSilent) {
  AudioOutput::scanDevices();
  Calls calls;
  const auto callback = [](std::int16_t* buffer, int count, void* user) {
    auto* c = static_cast<Calls*>(user);
    // The size is the count times one sample with no factor for channels: count already covers
    // left and right.
    std::memset(buffer, 0, sizeof(std::int16_t) * static_cast<std::size_t>(count));
    // Stored before the buffer counter goes up, so a test that has seen more than three buffers
    // also finds a real count.
    c->count = count;
    ++c->buffers;
  };
  {
    // An index equal to the device count is one past the end of the list.
    AudioOutput none(AudioOutput::deviceCount(), 44100, callback, &calls);
    EXPECT_FALSE(none.isRunning());
  }
  AudioOutput output(AudioOutput::defaultDevice(), 44100, callback, &calls);
  ASSERT_TRUE(output.isRunning());
  EXPECT_TRUE(waitFor([&] { return calls.buffers > 3; }));
  EXPECT_GT(calls.count.load(), 0);
  EXPECT_EQ(calls.count.load() % 2, 0) << "two channels per frame";
}

struct Voice {
  // Must stay ahead of the engine, which is built from it: members are initialised in the order
  // they are declared.
  PreviewControls controls;
  PreviewEngine engine{controls};
};

TEST(AudioOutput, StopAndWaitReturnsOnceTheFadeHasRunAndFailsOnAStoppedStream) {
  AudioOutput::scanDevices();
  Voice voice;
  {
    // The stream holds a pointer to the engine, so the voice is declared outside this block and
    // outlives it.
    AudioOutput output(AudioOutput::defaultDevice(), 44100, &PreviewEngine::renderCallback, &voice.engine);
    ASSERT_TRUE(output.isRunning());
    voice.engine.play(PREVIEW_SINE, 69);
    ASSERT_TRUE(waitFor([&] { return voice.engine.state() == PREVIEW_SINE; }));
    int pumped = 0;
    EXPECT_TRUE(voice.engine.stopAndWait([&] { ++pumped; }));
    EXPECT_EQ(voice.engine.state(), ENGINE_IDLE);
    EXPECT_GT(pumped, 0) << "the waiting GUI keeps handling its events";

    // Started again so that the block ends, and the stream with it, in the middle of a tone.
    voice.engine.play(PREVIEW_SINE, 69);
    ASSERT_TRUE(waitFor([&] { return voice.engine.state() == PREVIEW_SINE; }));
  }
  // The stream is gone while the sine plays: nothing will ever fade it out.
  const auto begin = std::chrono::steady_clock::now();
  EXPECT_FALSE(voice.engine.stopAndWait());
  // The full time-out must have passed, which tells a real wait from an immediate refusal.
  EXPECT_GE(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(PreviewEngine::kStopTimeoutMs));
}

}  // namespace
