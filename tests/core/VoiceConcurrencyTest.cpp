// The GUI thread edits, replaces and frees the document's tables while the
// audio thread renders without pause. Run under ThreadSanitizer (and
// AddressSanitizer), any object both threads touch shows as a data race or
// a use after free.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "core/document/Document.h"
#include "core/model/Sample.h"
#include "core/model/Wavetable.h"
#include "core/view/WaveDisplayModel.h"
#include "core/view/WavetableEditor.h"
#include "core/voice/PreviewEngine.h"
#include "tests/core/PreviewSignals.h"

namespace {

// An audio thread rendering small buffers until told to stop.
class AudioThread {
 public:
  explicit AudioThread(PreviewEngine& engine)
      : thread_([this, &engine] {
          std::vector<std::int16_t> buffer(256);
          while (!quit_.load()) {
            engine.render(buffer.data(), static_cast<int>(buffer.size()));
            buffers_.fetch_add(1);
          }
        }) {}
  ~AudioThread() {
    quit_.store(true);
    thread_.join();
  }
  // Waits until the audio thread has rendered `more` further buffers.
  void waitFor(long more) const {
    const long target = buffers_.load() + more;
    while (buffers_.load() < target) std::this_thread::yield();
  }

 private:
  std::atomic<bool> quit_{false};
  std::atomic<long> buffers_{0};
  std::thread thread_;
};

TEST(VoiceConcurrency, EditingReplacingAndFreeingTablesWhileTheVoicePlays) {
  PreviewControls controls;
  PreviewEngine engine(controls);
  Document document;
  document.attachVoice(&engine);
  WaveDisplayModel display;
  display.resize(400, 100);
  WavetableEditor editor(display);
  editor.onEdited = [&](bool voiceHears) { document.wavetableEdited(voiceHears); };
  document.addObserver([&](DocumentChange change) {
    if (change == DocumentChange::WAVETABLE) editor.show(document.wavetable());
  });
  document.setWavetable(sineWavetable(16, 128));

  AudioThread audio(engine);
  int playing = 0;
  for (int round = 0; round < 60; ++round) {
    engine.play(PREVIEW_WAVETABLE, 48 + round % 24);
    audio.waitFor(2);
    playing += engine.state() == PREVIEW_WAVETABLE;
    // The Quality choice writes the header's flags while the voice plays.
    editor.setQuality(round % 3 == 0 ? Quality::Smooth : round % 3 == 1 ? Quality::Harsh : Quality::Brutal);
    controls.quality.store(round % 3);
    editor.apply(round % 2 ? WaveOperation::NORMALIZE_TABLE : WaveOperation::SMOOTH);
    display.selectAll();
    editor.copy();
    editor.paste();  // reallocates the table's data
    audio.waitFor(1);
    if (round % 5 == 0) document.setWavetable(sineWavetable(8 + round % 8, 64 << (round % 3)));  // frees the old
    if (round % 7 == 0) document.setWavetable(nullptr);
    if (!document.wavetable()) document.setWavetable(sineWavetable(16, 128));
    if (round % 4 == 0) {
      auto sample = std::make_unique<Sample>();
      sample->format = Sample::kFormatInt16;
      sample->channelCount = 1;
      sample->length = 4000 + round;
      ASSERT_EQ(sample->allocate(), 0);
      document.setSample(std::move(sample));
      engine.play(PREVIEW_SAMPLE, 60);
      audio.waitFor(2);
    }
    engine.collectRetired();
  }
  EXPECT_GT(playing, 0) << "the voice must have played, or nothing was shared";
  engine.stopAndWait();
  document.attachVoice(nullptr);
}

}  // namespace
