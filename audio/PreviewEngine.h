#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "audio/PreviewControls.h"
#include "audio/SamplePlayer.h"
#include "audio/SineOscillator.h"
#include "audio/WaveOscillator.h"

class Sample;
class Wavetable;

// Engine commands; the sources double as the playing states.
enum PreviewCommand { PREVIEW_RELEASE = 1, PREVIEW_SAMPLE = 2, PREVIEW_WAVETABLE = 3, PREVIEW_SINE = 4 };
// ENGINE_STARTING is seen only while the audio thread takes a command.
enum EngineState { ENGINE_STARTING = -1, ENGINE_STOPPED = 0, ENGINE_IDLE = 1 };

// The editor's monophonic preview voice: plays the current sample, the
// current wavetable or a sine at the pitch of a note, fading in and out over
// 2048 frames. The GUI thread sends commands with play() and stopAndWait();
// the audio thread calls render() for every buffer. They share only atomic
// words. The GUI thread changes or frees the current sample or wavetable
// only after stopAndWait() returned true.
class PreviewEngine {
 public:
  static constexpr int kStopTimeoutMs = 5000;
  // A fade takes 2048 frames (46 ms) from silence to full scale or back.
  static constexpr int kFadeFrames = 2048;
  static constexpr std::int32_t kFadeRate = static_cast<std::int32_t>((std::int64_t{1} << 31) / kFadeFrames);

  // The engine reads the owner's current sample and wavetable through these
  // references, and the controls the GUI writes.
  PreviewEngine(const std::unique_ptr<Sample>& sample, const std::unique_ptr<Wavetable>& wavetable,
                const PreviewControls& controls);

  // GUI thread: asks for `command` (PREVIEW_RELEASE or a source) at the next
  // buffer; a sound that plays fades out first. Returns the state.
  int play(int command, int note);
  // GUI thread: fades out and waits until the engine is idle,
  // calling processPendingEvents (when given) while it waits. A command that
  // the audio thread has not yet taken is withdrawn, so nothing starts after
  // this returned true, however soon after a play() it came. False after 5 s.
  bool stopAndWait(const std::function<void()>& processPendingEvents = {});
  int state() const { return state_.load(); }

  // Audio thread: fills `count` 16-bit values, count / 2 stereo frames.
  // Allocates nothing, takes no lock.
  void render(std::int16_t* buffer, int count);
  // For an audio stream's callback; `engine` is the PreviewEngine.
  static void renderCallback(std::int16_t* buffer, int count, void* engine);

  // GUI thread: the wave playing now, and the sample index playing now.
  int wavetablePosition() const { return waveOscillator_.tablePosition(); }
  std::int64_t samplePosition() const { return samplePosition_.load(); }

  // Speech tables are rendered page by page by the speech engine.
  void setSpeechSource(SpeechWaveSource* speech) { waveOscillator_.setSpeechSource(speech); }

 private:
  int startPending(int state);
  int renderWavetable(std::int16_t* out, int frames);
  int renderSample(std::int16_t* out, int frames);
  void applyEnvelope(std::int16_t* mono, int frames);

  const std::unique_ptr<Sample>& sample_;
  const std::unique_ptr<Wavetable>& wavetable_;
  const PreviewControls& controls_;
  WaveOscillator waveOscillator_;
  SamplePlayer samplePlayer_;
  SineOscillator sine_;

  std::atomic<int> state_{ENGINE_STOPPED};
  std::atomic<int> command_{0};
  std::atomic<int> note_{0};
  std::atomic<std::int32_t> level_{0};
  std::atomic<std::int32_t> rate_{0};
  std::atomic<std::int64_t> samplePosition_{0};

  // The wave oscillator's output, one block at a time, kept across notes.
  std::array<std::int16_t, WaveOscillator::kBlockFrames> block_{};
  int blockRead_ = WaveOscillator::kBlockFrames;
};
