// Undo and redo of the document: every edit of the wavetable and sample
// editors comes back byte for byte, the history keeps within its memory,
// quick field changes make one record, the modified state follows the saved
// point and new objects start a new history.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "core/document/Document.h"
#include "core/model/Sample.h"
#include "core/model/Wavetable.h"
#include "core/view/SampleEditor.h"
#include "core/view/WaveDisplayModel.h"
#include "core/view/WavetableEditor.h"
#include "tests/core/TableFixtures.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int kWaves = 16;
constexpr int kLength = 64;
constexpr int kFrames = 1000;

// Waves of noise, each at its own level, so that every operation changes them.
std::unique_ptr<Wavetable> noisyTable(int waves = kWaves) {
  auto table = makeTable(waves, kLength);
  std::mt19937 rng(7);
  for (int w = 0; w < waves; ++w) {
    const int level = 2000 + 1500 * w;
    for (int i = 0; i < table->blockSize(); ++i)
      table->block(w)[i] = static_cast<std::int16_t>(static_cast<int>(rng() % (2 * level)) - level);
  }
  table->setName("Noise");
  table->header.sections = 4;
  return table;
}

std::unique_ptr<Sample> noisySample() {
  auto sample = std::make_unique<Sample>();
  sample->format = Sample::kFormatInt16;
  sample->channelCount = 1;
  sample->length = kFrames;
  EXPECT_EQ(sample->allocate(), 0);
  std::mt19937 rng(11);
  // Loud, then quiet enough for the gate to close, then loud again.
  for (int i = 0; i < kFrames; ++i) {
    const int level = i >= 400 && i < 700 ? 200 : 9000;
    sample->channel16(0)[i] = static_cast<std::int16_t>(static_cast<int>(rng() % (2 * level)) - level);
  }
  return sample;
}

// Everything a table is made of: the header and its valid data.
std::vector<std::uint8_t> bytesOf(const Wavetable& table) {
  std::vector<std::uint8_t> bytes(sizeof table.header + table.length);
  std::memcpy(bytes.data(), &table.header, sizeof table.header);
  if (table.length > 0) std::memcpy(bytes.data() + sizeof table.header, table.data(), table.length);
  return bytes;
}

std::vector<std::int16_t> framesOf(const Sample& sample) {
  return {sample.channel16(0), sample.channel16(0) + sample.length};
}

// A clock the test moves by hand.
struct ManualClock {
  Clock::time_point now{};
  EditHistory::Clock function() {
    return [this] { return now; };
  }
};

// A document with both editors wired to it as the panels wire theirs.
struct Editors {
  Document document;
  ManualClock clock;
  WaveDisplayModel tableDisplay;
  WavetableEditor table{tableDisplay};
  WaveDisplayModel sampleDisplay;
  SampleEditor sample{sampleDisplay};
  std::vector<DocumentChange> heard;

  Editors() {
    document.history().setClock(clock.function());
    table.onBeforeEdit = [this](const TableEdit& edit) { document.recordWavetable(edit); };
    table.onEdited = [this](bool voiceHears) { document.wavetableEdited(voiceHears); };
    sample.onBeforeEdit = [this](const SampleEdit& edit) { document.recordSample(edit); };
    sample.onEdited = [this] { document.sampleEdited(); };
    document.addObserver([this](DocumentChange change) {
      heard.push_back(change);
      if (change == DocumentChange::WAVETABLE) table.show(document.wavetable());
      if (change == DocumentChange::WAVETABLE_RESTORED) table.showChanged();
      if (change == DocumentChange::SAMPLE) sample.show(document.sample());
      if (change == DocumentChange::SAMPLE_RESTORED) sample.showChanged();
    });
    document.setWavetable(noisyTable());
    document.setSample(noisySample());
    heard.clear();
  }
  void selectWaves(int first, int end) {
    tableDisplay.setRange(0, static_cast<float>(first * kLength), static_cast<float>(end * kLength));
    tableDisplay.showRange(0, true);
  }
  void selectFrames(int from, int to) {
    sampleDisplay.setRange(0, static_cast<float>(from), static_cast<float>(to));
    sampleDisplay.showRange(0, true);
  }
  std::vector<std::uint8_t> tableBytes() const { return bytesOf(*document.wavetable()); }
  std::vector<std::int16_t> frames() const { return framesOf(*document.sample()); }
};

struct TableCase {
  const char* name;
  const char* label;
  std::function<void(Editors&)> edit;
};

TEST(EditHistory, EveryTableEditUndoesAndRedoesToTheExactBytes) {
  const TableCase cases[] = {
      {"normalize selection", "Normalize",
       [](Editors& e) {
         e.selectWaves(2, 6);
         e.table.apply(WaveOperation::NORMALIZE_TABLE);
       }},
      {"normalize each wave", "Normalize", [](Editors& e) { e.table.apply(WaveOperation::NORMALIZE_WAVES); }},
      // Aligning rebuilds the levels of waves outside the selection too.
      {"align phases", "Align Phases",
       [](Editors& e) {
         e.selectWaves(3, 5);
         e.table.apply(WaveOperation::ALIGN_PHASES);
       }},
      {"bitcrush", "Bitcrush", [](Editors& e) { e.table.apply(WaveOperation::BITCRUSH, 3); }},
      {"compress", "Compress", [](Editors& e) { e.table.apply(WaveOperation::COMPRESS); }},
      // Smoothing the first wave reads the last one.
      {"smooth", "Smooth",
       [](Editors& e) {
         e.selectWaves(0, 3);
         e.table.apply(WaveOperation::SMOOTH);
       }},
      {"cut", "Cut",
       [](Editors& e) {
         e.selectWaves(4, 8);
         ASSERT_EQ(e.table.cut(), kClipboardOk);
       }},
      {"paste", "Paste",
       [](Editors& e) {
         e.selectWaves(1, 4);
         ASSERT_EQ(e.table.copy(), kClipboardOk);
         e.tableDisplay.deselectAll();
         e.tableDisplay.setMarker(WavetableEditor::kCursorMarker, 10.0f * kLength, 0);
         ASSERT_EQ(e.table.paste(), kClipboardOk);
       }},
      {"name", "Rename", [](Editors& e) { e.table.setName("Other"); }},
      {"steps", "Steps", [](Editors& e) { e.table.setSteps(9); }},
      {"quality", "Quality", [](Editors& e) { e.table.setQuality(Quality::Brutal); }},
  };
  for (const TableCase& c : cases) {
    SCOPED_TRACE(c.name);
    Editors e;
    const auto before = e.tableBytes();
    c.edit(e);
    const auto after = e.tableBytes();
    ASSERT_NE(after, before) << "the edit changes the table";
    EXPECT_EQ(e.document.history().undoLabel(), c.label);
    EXPECT_TRUE(e.document.modified());

    ASSERT_TRUE(e.document.undo());
    EXPECT_EQ(e.tableBytes(), before);
    EXPECT_FALSE(e.document.modified()) << "back at the state it was opened in";
    EXPECT_EQ(e.document.history().redoLabel(), c.label);
    EXPECT_FALSE(e.document.history().canUndo());
    // The editor shows what the table holds now.
    const WavetableHeader& h = e.document.wavetable()->header;
    EXPECT_EQ(e.tableDisplay.sampleCount(), static_cast<std::uint64_t>(h.waveCount) * h.waveLength);

    ASSERT_TRUE(e.document.redo());
    EXPECT_EQ(e.tableBytes(), after);
    EXPECT_TRUE(e.document.modified());
    ASSERT_TRUE(e.document.undo());
    EXPECT_EQ(e.tableBytes(), before) << "a record serves any number of rounds";
  }
}

struct SampleCase {
  const char* name;
  const char* label;
  std::function<void(Editors&)> edit;
};

TEST(EditHistory, EverySampleEditUndoesAndRedoesToTheExactFrames) {
  const SampleCase cases[] = {
      {"normalize", "Normalize",
       [](Editors& e) {
         e.selectFrames(380, 450);
         ASSERT_TRUE(e.sample.applyGain(SampleGain::NORMALIZE));
       }},
      {"fade in", "Fade In",
       [](Editors& e) {
         e.selectFrames(100, 300);
         ASSERT_TRUE(e.sample.applyGain(SampleGain::FADE_IN));
       }},
      {"fade out", "Fade Out", [](Editors& e) { ASSERT_TRUE(e.sample.applyGain(SampleGain::FADE_OUT)); }},
      {"noise gate", "Noise Gate", [](Editors& e) { ASSERT_TRUE(e.sample.applyGain(SampleGain::NOISE_GATE)); }},
      {"cut", "Cut",
       [](Editors& e) {
         e.selectFrames(250, 600);
         ASSERT_TRUE(e.sample.cut());
       }},
      {"paste", "Paste",
       [](Editors& e) {
         e.selectFrames(50, 80);
         ASSERT_TRUE(e.sample.copy());
         e.sample.deselectAll();
         e.sampleDisplay.setMarker(SampleEditor::kCursorMarker, 900, SampleEditor::kCursorMarker);
         ASSERT_TRUE(e.sample.paste());
       }},
      // Trim removes a head and a tail: both come back in their places.
      {"trim", "Trim",
       [](Editors& e) {
         e.selectFrames(120, 730);
         ASSERT_TRUE(e.sample.trim());
       }},
  };
  for (const SampleCase& c : cases) {
    SCOPED_TRACE(c.name);
    Editors e;
    const auto tableBefore = e.tableBytes();
    const auto before = e.frames();
    c.edit(e);
    const auto after = e.frames();
    ASSERT_NE(after, before) << "the edit changes the sample";
    EXPECT_EQ(e.document.history().undoLabel(), c.label);

    ASSERT_TRUE(e.document.undo());
    EXPECT_EQ(e.frames(), before);
    EXPECT_FALSE(e.document.modified());
    EXPECT_EQ(e.sampleDisplay.sampleCount(), static_cast<std::uint64_t>(kFrames));
    EXPECT_EQ(e.heard.back(), DocumentChange::SAMPLE_RESTORED);
    ASSERT_TRUE(e.document.redo());
    EXPECT_EQ(e.frames(), after);
    EXPECT_TRUE(e.document.modified());
    ASSERT_TRUE(e.document.undo());
    EXPECT_EQ(e.frames(), before);
    EXPECT_EQ(e.tableBytes(), tableBefore) << "the table is never touched";
  }
}

TEST(EditHistory, TableAndSampleEditsUndoInTheOrderTheyWereMade) {
  Editors e;
  const auto table0 = e.tableBytes();
  const auto frames0 = e.frames();
  e.table.apply(WaveOperation::COMPRESS);
  const auto table1 = e.tableBytes();
  ASSERT_TRUE(e.sample.applyGain(SampleGain::FADE_OUT));
  e.table.setName("Later");

  EXPECT_EQ(e.document.history().undoLabel(), "Rename");
  ASSERT_TRUE(e.document.undo());
  EXPECT_EQ(e.tableBytes(), table1);
  EXPECT_EQ(e.document.history().undoLabel(), "Fade Out");
  ASSERT_TRUE(e.document.undo());
  EXPECT_EQ(e.frames(), frames0);
  EXPECT_EQ(e.tableBytes(), table1);
  ASSERT_TRUE(e.document.undo());
  EXPECT_EQ(e.tableBytes(), table0);
  EXPECT_FALSE(e.document.undo()) << "nothing left";

  // A new edit after undoing drops what could have been redone.
  ASSERT_TRUE(e.document.redo());
  e.table.apply(WaveOperation::SMOOTH);
  EXPECT_FALSE(e.document.history().canRedo());
  EXPECT_EQ(e.document.history().redoLabel(), "");
  ASSERT_TRUE(e.document.undo());
  EXPECT_EQ(e.tableBytes(), table1);
}

TEST(EditHistory, TheMemoryLimitDropsTheOldestRecordsFirst) {
  Editors e;
  EditHistory& history = e.document.history();
  const std::size_t wholeTable = e.document.wavetable()->length;
  // Room for two records of the whole table, not three.
  history.setMemoryLimit(wholeTable * 5 / 2);
  std::vector<std::vector<std::uint8_t>> states{e.tableBytes()};
  const WaveOperation operations[] = {WaveOperation::COMPRESS, WaveOperation::SMOOTH, WaveOperation::BITCRUSH,
                                      WaveOperation::NORMALIZE_WAVES};
  for (WaveOperation operation : operations) {
    e.table.apply(operation, 5);
    states.push_back(e.tableBytes());
    EXPECT_LE(history.memoryUsed(), history.memoryLimit());
  }
  // The two newest remain, and undo them to the state the oldest left.
  EXPECT_EQ(history.size(), 2u);
  EXPECT_EQ(history.undoLabel(), "Normalize");
  ASSERT_TRUE(e.document.undo());
  EXPECT_EQ(e.tableBytes(), states[3]);
  EXPECT_EQ(history.undoLabel(), "Bitcrush");
  ASSERT_TRUE(e.document.undo());
  EXPECT_EQ(e.tableBytes(), states[2]);
  EXPECT_FALSE(history.canUndo());

  // A small record beside them costs little: a name keeps both table records.
  ASSERT_TRUE(e.document.redo());
  ASSERT_TRUE(e.document.redo());
  e.table.setName("Small");
  EXPECT_EQ(history.size(), 3u);

  // A lower limit drops at once; a record larger than the limit is not kept.
  history.setMemoryLimit(wholeTable / 2);
  EXPECT_EQ(history.size(), 1u);
  EXPECT_EQ(history.undoLabel(), "Rename");
  e.table.apply(WaveOperation::COMPRESS);
  EXPECT_FALSE(history.canUndo());
  EXPECT_TRUE(e.document.modified()) << "the edit stands, only its record is gone";
}

TEST(EditHistory, ARunOfQuickFieldChangesIsOneRecord) {
  Editors e;
  const auto before = e.tableBytes();
  const std::string typed = "Bright";
  for (std::size_t n = 1; n <= typed.size(); ++n) {
    e.table.setName(typed.substr(0, n));
    e.clock.now += 400ms;  // a typist's pace: more than the run's window in all, less between keys
  }
  EXPECT_EQ(e.document.history().size(), 1u);
  EXPECT_STREQ(e.document.wavetable()->nameString(), "Bright");

  // A pause ends the run; another field is another run.
  e.clock.now += 2s;
  e.table.setName("Brighter");
  e.table.setSteps(6);
  e.table.setSteps(7);
  EXPECT_EQ(e.document.history().size(), 3u);

  ASSERT_TRUE(e.document.undo());
  EXPECT_EQ(e.document.wavetable()->header.sections, 4);
  ASSERT_TRUE(e.document.undo());
  EXPECT_STREQ(e.document.wavetable()->nameString(), "Bright");
  ASSERT_TRUE(e.document.undo());
  EXPECT_EQ(e.tableBytes(), before);

  // Saved in the middle of a run: undo stops at the saved name.
  ASSERT_TRUE(e.document.redo());
  e.clock.now += 2s;
  e.table.setName("Brig");
  e.document.setModified(false);
  e.clock.now += 100ms;
  e.table.setName("Bri");
  ASSERT_TRUE(e.document.undo());
  EXPECT_STREQ(e.document.wavetable()->nameString(), "Brig");
  EXPECT_FALSE(e.document.modified());
}

TEST(EditHistory, TheModifiedStateFollowsTheSavedPoint) {
  Editors e;
  Document& d = e.document;
  e.table.apply(WaveOperation::COMPRESS);
  d.setModified(false);  // saved (or sent) here
  e.table.apply(WaveOperation::SMOOTH);
  EXPECT_TRUE(d.modified());
  ASSERT_TRUE(d.undo());
  EXPECT_FALSE(d.modified()) << "back at the saved table";
  ASSERT_TRUE(d.undo());
  EXPECT_TRUE(d.modified()) << "before the saved table";
  ASSERT_TRUE(d.redo());
  EXPECT_FALSE(d.modified());

  // A sample edit and its undoing leave the table's state alone, and the
  // sample's edits stay unsaved until it is written.
  ASSERT_TRUE(e.sample.applyGain(SampleGain::FADE_IN));
  EXPECT_TRUE(d.modified());
  ASSERT_TRUE(d.undo());
  EXPECT_FALSE(d.modified());
  ASSERT_TRUE(d.redo());
  d.sampleSaved();
  EXPECT_FALSE(d.modified());
  ASSERT_TRUE(d.undo());
  EXPECT_TRUE(d.modified()) << "the written sample had the fade";
  ASSERT_TRUE(d.redo());
  EXPECT_FALSE(d.modified());

  // Counted as changes of the table, so that a send that started before
  // an undo does not call the undone table sent.
  const unsigned edits = d.editCount();
  ASSERT_TRUE(d.undo());  // the fade
  EXPECT_EQ(d.editCount(), edits);
  ASSERT_TRUE(d.undo());  // the compression
  EXPECT_NE(d.editCount(), edits);
}

TEST(EditHistory, ATableBuiltOrRenderedIsUndoneWholeAndNothingUnsavedInIt) {
  Editors e;
  Document& d = e.document;
  Wavetable* opened = d.wavetable();
  const auto openedBytes = e.tableBytes();
  d.setSpeechTable(makeTable(8, 32));
  Wavetable* speech = d.speechTable();

  d.replaceWavetable("Build", noisyTable(12));
  EXPECT_FALSE(d.modified()) << "as a table made anew";
  EXPECT_EQ(d.history().undoLabel(), "Build");
  EXPECT_EQ(d.speechTable(), speech) << "a conversion leaves the speech table";
  d.replaceWavetable("Render", noisyTable(10), makeTable(9, 32));
  EXPECT_EQ(d.speechTable()->header.waveCount, 9);
  e.heard.clear();

  ASSERT_TRUE(d.undo());
  EXPECT_EQ(e.heard, (std::vector<DocumentChange>{DocumentChange::WAVETABLE, DocumentChange::SPEECH}));
  EXPECT_EQ(d.wavetable()->header.waveCount, 12);
  EXPECT_EQ(d.speechTable(), speech);
  ASSERT_TRUE(d.undo());
  EXPECT_EQ(d.wavetable(), opened) << "the very table, not a copy";
  EXPECT_EQ(e.tableBytes(), openedBytes);
  EXPECT_FALSE(d.modified());
  EXPECT_EQ(e.table.table(), opened) << "the editor shows it";

  // Edited after the build, the built table is unsaved until undone to.
  ASSERT_TRUE(d.redo());
  e.table.apply(WaveOperation::COMPRESS);
  EXPECT_TRUE(d.modified());
  ASSERT_TRUE(d.undo());
  EXPECT_FALSE(d.modified());
}

TEST(EditHistory, NewOpenAndImportsStartANewHistory) {
  const std::vector<std::pair<const char*, std::function<void(Document&)>>> starts = {
      {"open", [](Document& d) { d.setWavetable(noisyTable(8)); }},
      {"import a sample", [](Document& d) { d.setSample(noisySample()); }},
      {"import a text", [](Document& d) { d.setSpeechTable(makeTable(8, 32)); }},
      {"new", [](Document& d) { d.clear(); }},
  };
  for (const auto& [name, start] : starts) {
    SCOPED_TRACE(name);
    Editors e;
    e.table.apply(WaveOperation::COMPRESS);
    ASSERT_TRUE(e.sample.applyGain(SampleGain::FADE_IN));
    e.table.apply(WaveOperation::SMOOTH);
    ASSERT_TRUE(e.document.undo());
    start(e.document);
    EXPECT_FALSE(e.document.history().canUndo());
    EXPECT_FALSE(e.document.history().canRedo());
    EXPECT_EQ(e.document.history().memoryUsed(), 0u);
  }
}

TEST(EditHistory, AChangeTheHistoryWasNotToldOfDropsIt) {
  Editors e;
  e.table.apply(WaveOperation::COMPRESS);
  // Waves changed behind the editor's back: the record no longer fits them.
  e.document.wavetable()->block(0)[0] = 123;
  e.document.wavetableEdited();
  EXPECT_FALSE(e.document.history().canUndo());
  // An announced change whose size came out otherwise is not kept either.
  e.document.recordWavetable({"Cut", {0, 2, 0}});
  e.document.wavetableEdited();
  EXPECT_FALSE(e.document.history().canUndo());
  EXPECT_TRUE(e.document.modified());
}

}  // namespace
