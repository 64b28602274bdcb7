#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "core/model/Sample.h"
#include "core/model/Wavetable.h"
#include "core/voice/PreviewControls.h"
#include "core/voice/SamplePlayer.h"
#include "core/voice/SineOscillator.h"
#include "core/voice/SnapshotMailbox.h"
#include "core/voice/WaveOscillator.h"

// Engine commands; the sources double as the playing states.
enum PreviewCommand { PREVIEW_RELEASE = 1, PREVIEW_SAMPLE = 2, PREVIEW_WAVETABLE = 3, PREVIEW_SINE = 4 };
// ENGINE_STARTING is seen only while the audio thread takes a command.
enum EngineState { ENGINE_STARTING = -1, ENGINE_STOPPED = 0, ENGINE_IDLE = 1 };

// The editor's monophonic preview voice: plays the current sample, the
// current wavetable or a sine at the pitch of a note, fading in and out over
// 2048 frames. The GUI thread sends commands with play() and stopAndWait()
// and hands over immutable snapshots of the sample and the wavetable; the
// audio thread calls render() for every buffer. They share only atomic words
// and the snapshot mailboxes.
//
// A snapshot posted while a note sounds is taken at the next buffer and the
// note glides onto it: the wavetable voice's next grains read the new waves
// while the grains under way finish the old ones, and the sample player goes
// on at its position in the new sample. The voice never reads an object the
// GUI thread can change or free, so replacing or editing a table needs no
// stop; stopAndWait is there for the commands that want silence.
class PreviewEngine {
 public:
  static constexpr int kStopTimeoutMs = 5000;
  // A fade takes 2048 frames (46 ms) from silence to full scale or back.
  static constexpr int kFadeFrames = 2048;
  static constexpr std::int32_t kFadeRate = static_cast<std::int32_t>((std::int64_t{1} << 31) / kFadeFrames);

  // The engine reads the controls the GUI writes.
  explicit PreviewEngine(const PreviewControls& controls);

  // GUI thread: what the sample and the wavetable voices play from the next
  // buffer on (null: nothing; a note of that source then ends).
  void setSample(std::shared_ptr<const Sample> sample) { sample_.post(std::move(sample)); }
  void setWavetable(std::shared_ptr<const Wavetable> table) { wavetable_.post(std::move(table)); }
  // Any thread: how many wavetable snapshots the audio thread has taken.
  unsigned wavetablesTaken() const { return wavetablesTaken_.load(std::memory_order_acquire); }
  // GUI thread: frees the snapshots the audio thread has let go of.
  void collectRetired() {
    sample_.collect();
    wavetable_.collect();
  }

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

  SnapshotMailbox<Sample> sample_;
  SnapshotMailbox<Wavetable> wavetable_;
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
  std::atomic<unsigned> wavetablesTaken_{0};

  // The wave oscillator's output, one block at a time, kept across notes.
  std::array<std::int16_t, WaveOscillator::kBlockFrames> block_{};
  int blockRead_ = WaveOscillator::kBlockFrames;
};
