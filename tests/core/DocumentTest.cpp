// The document: who owns the current objects, what its observers hear, and
// the snapshots it hands the preview voice.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "core/document/Document.h"
#include "core/dsp/WavetableOperations.h"
#include "core/model/Sample.h"
#include "core/model/Wavetable.h"
#include "core/voice/PreviewEngine.h"
#include "tests/core/PreviewSignals.h"
#include "tests/core/TableFixtures.h"

namespace {

using Change = DocumentChange;

struct Watched {
  Document document;
  std::vector<Change> heard;
  Watched() {
    document.addObserver([this](Change c) { heard.push_back(c); });
  }
  std::vector<Change> take() { return std::exchange(heard, {}); }
};

std::unique_ptr<Sample> monoSample(int frames, std::int16_t value) {
  auto s = std::make_unique<Sample>();
  s->format = Sample::kFormatInt16;
  s->channelCount = 1;
  s->length = frames;
  EXPECT_EQ(s->allocate(), 0);
  std::fill(s->channel16(0), s->channel16(0) + frames, value);
  return s;
}

TEST(Document, ObserversHearOpenEditSaveAndModeInOrder) {
  Watched w;
  // Open: a new table, nothing unsaved yet.
  w.document.setWavetable(sineWavetable(8, 64));
  EXPECT_EQ(w.take(), std::vector<Change>{Change::WAVETABLE});
  EXPECT_FALSE(w.document.modified());

  // An edit marks it unsaved once; a second edit is only an edit.
  w.document.wavetableEdited();
  EXPECT_EQ(w.take(), (std::vector<Change>{Change::MODIFIED, Change::WAVETABLE_EDITED}));
  w.document.wavetableEdited(false);
  EXPECT_EQ(w.take(), std::vector<Change>{Change::WAVETABLE_EDITED});
  EXPECT_TRUE(w.document.modified());

  // Save: unmodified, told once.
  w.document.setModified(false);
  w.document.setModified(false);
  EXPECT_EQ(w.take(), std::vector<Change>{Change::MODIFIED});

  // Another table after edits starts clean again.
  w.document.wavetableEdited();
  w.take();
  w.document.setWavetable(sineWavetable(8, 32));
  EXPECT_EQ(w.take(), (std::vector<Change>{Change::MODIFIED, Change::WAVETABLE}));
  EXPECT_FALSE(w.document.modified());

  // Text mode lets go of the sample; sample mode of the speech table.
  w.document.setSample(monoSample(100, 1));
  w.document.setMode(kSampleMode);
  w.take();
  w.document.setMode(kTextMode);
  EXPECT_EQ(w.document.sample(), nullptr);
  EXPECT_EQ(w.take(), (std::vector<Change>{Change::SAMPLE, Change::MODE}));
  w.document.setSpeechTable(makeTable(8, 256, kFlagSpeech));
  w.document.setMode(kTextMode);
  w.document.setMode(7);
  EXPECT_EQ(w.take(), std::vector<Change>{Change::SPEECH}) << "the same mode, or none, changes nothing";
  w.document.setMode(kSampleMode);
  EXPECT_EQ(w.document.speechTable(), nullptr);
  EXPECT_EQ(w.take(), (std::vector<Change>{Change::SPEECH, Change::MODE}));

  // Clear lets go of everything.
  w.document.wavetableEdited();
  w.document.clear();
  EXPECT_EQ(w.document.wavetable(), nullptr);
  EXPECT_FALSE(w.document.modified());
  EXPECT_EQ(w.document.mode(), kNoMode);
}

TEST(Document, ARecordingsEditsStayUnsavedUntilItIsWrittenOrReplaced) {
  Watched w;
  w.document.setSample(monoSample(100, 1));
  EXPECT_FALSE(w.document.modified());
  w.take();
  w.document.sampleEdited();
  EXPECT_EQ(w.take(), (std::vector<Change>{Change::MODIFIED, Change::SAMPLE_EDITED}));

  // A table built from the recording, then saved: the recording is not in it.
  w.document.setWavetable(sineWavetable(8, 64));
  w.document.setModified(false);
  EXPECT_TRUE(w.document.modified());
  EXPECT_EQ(w.take(), std::vector<Change>{Change::WAVETABLE}) << "still unsaved: no change to tell";

  // Written: nothing unsaved is left, and the table's own edits still count.
  w.document.sampleSaved();
  EXPECT_FALSE(w.document.modified());
  w.document.wavetableEdited();
  w.document.sampleSaved();
  EXPECT_TRUE(w.document.modified());

  // Another recording, or none, starts without edits.
  w.document.setModified(false);
  w.document.sampleEdited();
  w.document.setSample(monoSample(10, 2));
  EXPECT_FALSE(w.document.modified());
  w.document.sampleEdited();
  w.document.setMode(kTextMode);
  EXPECT_FALSE(w.document.modified()) << "text mode lets go of the recording and its edits";
}

TEST(Document, AnObserverMayLeaveWhileBeingTold) {
  Document document;
  int first = 0, second = 0;
  int id = 0;
  id = document.addObserver([&](Change) {
    ++first;
    document.removeObserver(id);
  });
  document.addObserver([&](Change) { ++second; });
  document.wavetableEdited();
  document.wavetableEdited();
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 3) << "MODIFIED and two edits";
}

// Renders n buffers of 1024 stereo frames; the left channel.
std::vector<std::int16_t> render(PreviewEngine& engine, int n) {
  std::vector<std::int16_t> left, buffer(2048);
  for (int i = 0; i < n; ++i) {
    engine.render(buffer.data(), 2048);
    for (std::size_t f = 0; f < buffer.size(); f += 2) left.push_back(buffer[f]);
  }
  return left;
}

TEST(Document, TheVoiceHearsEveryChangeAtItsNextBufferAndNeverReadsTheDocumentsTable) {
  // A note sounds on one table; the document replaces it and frees the old
  // one, as opening a file does while a key is held (a MIDI key pressed
  // during a message box, say). The note goes on, from the new table at the
  // next buffer; under AddressSanitizer a read of the freed table fails.
  PreviewControls controls;
  PreviewEngine engine(controls);
  Document document;
  document.attachVoice(&engine);
  document.setWavetable(sineWavetable(4, 256, 20000.0));
  engine.play(PREVIEW_WAVETABLE, 60);
  EXPECT_GT(peakOf(render(engine, 4)), 1000);

  document.setWavetable(sineWavetable(4, 256, 0.0));  // the old table is freed here
  render(engine, 1);
  EXPECT_EQ(engine.state(), PREVIEW_WAVETABLE) << "the note goes on";
  // The grains under way finish the old waves, the next ones play silence.
  EXPECT_EQ(peakOf(render(engine, 2)), 0) << "the voice plays the new table";

  // An edit in place reaches the voice too: waves loud again.
  Wavetable& table = *document.wavetable();
  const auto loud = sineWavetable(4, 256, 20000.0);
  std::copy_n(loud->data(), loud->length, table.data());
  document.wavetableEdited();
  render(engine, 1);
  EXPECT_GT(peakOf(render(engine, 2)), 1000);

  // No table: the note ends.
  document.setWavetable(nullptr);
  render(engine, 1);
  EXPECT_EQ(engine.state(), ENGINE_STOPPED);

  // The sample voice follows the document's sample the same way.
  document.setSample(monoSample(44100, 8000));
  controls.startMarker = 0;
  controls.endMarker = 44000;
  engine.play(PREVIEW_SAMPLE, 60);
  render(engine, 4);
  document.setSample(monoSample(44100, 0));
  render(engine, 1);
  EXPECT_EQ(peakOf(render(engine, 1)), 0);
  EXPECT_EQ(engine.state(), PREVIEW_SAMPLE);
  engine.collectRetired();
  document.attachVoice(nullptr);
}

TEST(Document, TheVoiceHearsUndoAndRedoWhileANoteSounds) {
  PreviewControls controls;
  PreviewEngine engine(controls);
  Document document;
  document.attachVoice(&engine);
  document.setWavetable(sineWavetable(4, 256, 5000.0));
  engine.play(PREVIEW_WAVETABLE, 60);
  EXPECT_GT(peakOf(render(engine, 4)), 1000);

  // One bit rounds every sample of this quiet table to silence.
  document.recordWavetable({"Bitcrush", {0, 4, 4}});
  bitcrush(*document.wavetable(), 1, 0, 4);
  document.wavetableEdited();
  render(engine, 1);
  EXPECT_EQ(peakOf(render(engine, 2)), 0);
  ASSERT_TRUE(document.undo());
  render(engine, 1);
  EXPECT_GT(peakOf(render(engine, 2)), 1000) << "the undone table sounds";
  ASSERT_TRUE(document.redo());
  render(engine, 1);
  EXPECT_EQ(peakOf(render(engine, 2)), 0);
  EXPECT_EQ(engine.state(), PREVIEW_WAVETABLE) << "the note went on throughout";

  // The sample's voice too: a fade to silence, undone.
  document.setSample(monoSample(44100, 8000));
  controls.startMarker = 0;
  controls.endMarker = 44000;
  engine.play(PREVIEW_SAMPLE, 60);
  render(engine, 2);
  document.recordSample({"Fade Out", {{0, 44100, 44100}}});
  std::fill_n(document.sample()->channel16(0), 44100, std::int16_t{0});
  document.sampleEdited();
  render(engine, 1);
  EXPECT_EQ(peakOf(render(engine, 1)), 0);
  ASSERT_TRUE(document.undo());
  render(engine, 1);
  EXPECT_GT(peakOf(render(engine, 1)), 500) << "the undone fade sounds";
  engine.collectRetired();
  document.attachVoice(nullptr);
}

}  // namespace
