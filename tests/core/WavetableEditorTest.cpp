// The wavetable editor's logic on a display model: selections turned into
// waves, the operations' ranges, the clipboard commands and the markers.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "core/dsp/WavetableOperations.h"
#include "core/model/Wavetable.h"
#include "core/view/WaveDisplayModel.h"
#include "core/view/WavetableEditor.h"
#include "tests/core/TableFixtures.h"

namespace {

constexpr int kWaves = 16;
constexpr int kLength = 64;
constexpr int kWidth = 1000;        // pixels: 1.024 samples per pixel on the whole table
constexpr int kBelowHandles = 100;  // a y that no handle reaches
constexpr InputModifiers kNone{};

// Every sample of block b holds 1000 + b, so that a block tells where it
// came from and whether an operation touched it.
int tag(int b) { return 1000 + b; }

void tagBlocks(Wavetable& t) {
  for (int b = 0; b < t.header.waveCount; ++b) std::fill(t.block(b), t.block(b) + t.blockSize(), tag(b));
}

std::vector<int> blockValues(const Wavetable& t) {
  std::vector<int> values;
  for (int b = 0; b < t.header.waveCount; ++b) values.push_back(t.block(b)[0]);
  return values;
}

// A table of kWaves waves on a display kWidth pixels wide, set up as the
// editor panel does.
struct EditorFixture {
  explicit EditorFixture(int waves = kWaves, int length = kLength) : table(makeTable(waves, length)) {
    tagBlocks(*table);
    display.setOptions(WaveDisplayModel::kOptionPressSelects | WaveDisplayModel::kOptionDragSelects);
    display.resize(kWidth, 200);
    editor.onEdited = [this](bool voiceHears) { edits.push_back(voiceHears); };
    editor.show(table.get());
  }
  bool edited() const { return !edits.empty(); }
  // A press and release without motion at pixel x.
  void click(int x) {
    display.press(x, kBelowHandles, kNone);
    display.release();
  }
  void drag(int from, std::initializer_list<int> through) {
    display.press(from, kBelowHandles, kNone);
    for (int x : through) display.motion(x);
    display.release();
  }
  // Pixel in the middle of wave w.
  static int pixelOfWave(int w) { return static_cast<int>((w + 0.5) * kLength / 1.024); }
  std::vector<int> visibleStepMarkers() const {
    std::vector<int> positions;
    for (int i = 0; i < WavetableEditor::kStepMarkerCount; ++i) {
      const DisplayMarker& m = display.marker(WavetableEditor::kFirstStepMarker + i);
      if (m.flags != 0) positions.push_back(static_cast<int>(m.position));
    }
    return positions;
  }

  std::unique_ptr<Wavetable> table;
  WaveDisplayModel display;
  WavetableEditor editor{display};
  std::vector<bool> edits;  // what onEdited reported, in order
};

TEST(WavetableEditor, ConfiguresTheDisplayAndShowsTheWholeTable) {
  WaveDisplayModel display;
  WavetableEditor editor(display);
  EXPECT_EQ(display.marker(0).flags, 0x51u) << "the cursor is a visible, draggable band";
  EXPECT_EQ(display.marker(1).flags, 0x50u) << "the playback marker waits hidden";
  EXPECT_EQ(display.marker(2).flags, 0x23u);
  EXPECT_EQ(display.marker(2).position, 65536.0f) << "a user slot holds 65536 samples of waves";
  EXPECT_EQ(display.limit(), 65536.0f);
  EXPECT_EQ(display.snapUnit(), 1.0f);

  display.resize(kWidth, 200);
  auto table = makeTable(kWaves, kLength);
  table->header.sections = 4;
  int edits = 0;
  editor.onEdited = [&](bool) { ++edits; };
  editor.show(table.get());
  EXPECT_EQ(display.sampleCount(), static_cast<std::uint64_t>(kWaves * kLength));
  EXPECT_EQ(display.samples(), table->expanded());
  EXPECT_EQ(display.snapUnit(), kLength);
  EXPECT_EQ(display.stripeWidth(), kLength);
  EXPECT_FLOAT_EQ(display.zoom(), kWaves * kLength / static_cast<float>(kWidth));
  EXPECT_EQ(edits, 0) << "showing a table changes nothing in it";
  EXPECT_EQ(display.marker(3).flags, 0x21u) << "section starts are thin lines";
  EXPECT_EQ(display.marker(4).position, 256.0f);
  EXPECT_EQ(display.marker(7).flags, 0u);

  editor.show(nullptr);
  EXPECT_EQ(display.sampleCount(), 0u);
  EXPECT_EQ(display.stripeWidth(), 0.0f);
  EXPECT_EQ(display.marker(3).flags, 0u) << "no section lines of a table that is gone";
  EXPECT_EQ(editor.selectedWaves().count, 0);
}

TEST(WavetableEditor, SelectedWavesFromTheRangeEdges) {
  EditorFixture f;
  struct Case {
    float start, end;
    int first, count;
  } cases[] = {
      {0, 0, 0, 0},         // collapsed
      {64, 192, 1, 2},      // waves 1 and 2
      {192, 64, 1, 2},      // dragged leftwards
      {100, 120, 1, 0},     // inside one wave: no whole wave
      {0, 1024, 0, 16},     // select all
      {900, 2000, 14, 2},   // the end lowered to the table
      {3000, 5000, 16, 0},  // a selection left over from a longer table
  };
  for (const Case& c : cases) {
    f.display.setRange(0, c.start, c.end);
    const WaveSpan span = f.editor.selectedWaves();
    EXPECT_EQ(span.first, c.first) << c.start << ".." << c.end;
    EXPECT_EQ(span.count, c.count) << c.start << ".." << c.end;
  }
}

TEST(WavetableEditor, OperationsCoverTheSelectionOrTheWholeTable) {
  // Normalizing wave by wave changes exactly the covered blocks, as the
  // operation itself does on that range; an empty span means every block.
  struct Case {
    const char* what;
    std::function<void(EditorFixture&)> select;
    WaveSpan covered;
  } cases[] = {
      {"a click collapses the selection",
       [](EditorFixture& f) { f.click(EditorFixture::pixelOfWave(4)); },
       {0, kWaves}},
      {"select all", [](EditorFixture& f) { f.display.selectAll(); }, {0, kWaves}},
      {"deselect all keeps the range's positions",
       [](EditorFixture& f) {
         f.display.selectAll();
         f.display.deselectAll();
       },
       {0, kWaves}},
      {"a drag over waves 2 and 3",
       [](EditorFixture& f) {
         f.drag(130, {140, 200, 260});
       },
       {2, 2}},
      {"a hidden drag selection still counts",
       [](EditorFixture& f) {
         f.drag(130, {140, 260});
         f.display.deselectAll();
       },
       {2, 2}},
  };
  for (const Case& c : cases) {
    EditorFixture f;
    c.select(f);
    ASSERT_TRUE(f.editor.apply(WaveOperation::NORMALIZE_WAVES)) << c.what;
    EXPECT_TRUE(f.edited());
    auto expected = makeTable(kWaves, kLength);
    tagBlocks(*expected);
    normalize(*expected, true, c.covered.first, c.covered.first + c.covered.count);
    EXPECT_EQ(blockValues(*f.table), blockValues(*expected)) << c.what;
  }
}

TEST(WavetableEditor, MenuOperationsUseTheirAmounts) {
  EditorFixture f;
  auto bitcrushed = makeTable(kWaves, kLength);
  tagBlocks(*bitcrushed);
  bitcrush(*bitcrushed, 5, 0, kWaves);
  ASSERT_TRUE(f.editor.apply(WaveOperation::BITCRUSH, 5));
  EXPECT_EQ(blockValues(*f.table), blockValues(*bitcrushed));

  EditorFixture g;
  auto smoothed = makeTable(kWaves, kLength);
  tagBlocks(*smoothed);
  smoothWaves(*smoothed, 0.75f, 0, kWaves);
  compress(*smoothed, 0.25f, 0, kWaves);
  g.editor.apply(WaveOperation::SMOOTH);
  g.editor.apply(WaveOperation::COMPRESS);
  EXPECT_EQ(blockValues(*g.table), blockValues(*smoothed));
  EXPECT_EQ(g.display.samples(), g.table->expanded()) << "the display shows the edited waves";
}

TEST(WavetableEditor, SpeechPayloadIsNotEditedAsWaves) {
  WaveDisplayModel display;
  WavetableEditor editor(display);
  auto speech = makeTable(kWaves, kLength, kFlagSpeech);
  std::memcpy(speech->data(), "HELLO", 6);
  speech->length = 6;
  const std::vector<std::uint8_t> before(speech->data(), speech->data() + kSpeechDataSize);
  int edits = 0;
  editor.onEdited = [&](bool) { ++edits; };
  editor.show(speech.get());
  for (WaveOperation op : {WaveOperation::NORMALIZE_TABLE, WaveOperation::SMOOTH, WaveOperation::BITCRUSH}) {
    EXPECT_FALSE(editor.apply(op, 4));
  }
  EXPECT_EQ(editor.cut(), kClipboardOk);
  EXPECT_EQ(editor.clipboard().length, 0);
  EXPECT_EQ(std::vector<std::uint8_t>(speech->data(), speech->data() + kSpeechDataSize), before);
  EXPECT_EQ(edits, 0);
}

TEST(WavetableEditor, StepsBecomeSectionsAndSectionLines) {
  struct Case {
    int waves, steps;
    int sections;
    std::vector<int> lines;
  } cases[] = {
      {16, 0, 1, {0}},  // 0 means one section
      {16, 4, 4, {0, 256, 512, 768}},
      {16, 20, 16, {}},     // cut to the number of waves
      {300, 280, 255, {}},  // the header holds at most 255
  };
  for (const Case& c : cases) {
    EditorFixture f(c.waves);
    f.editor.setSteps(c.steps);
    EXPECT_EQ(f.table->header.sections, c.sections) << c.steps;
    EXPECT_EQ(f.edits, std::vector<bool>{false}) << "the voice does not read the sections";
    const std::vector<int> lines = f.visibleStepMarkers();
    EXPECT_EQ(static_cast<int>(lines.size()), c.sections);
    if (!c.lines.empty()) EXPECT_EQ(lines, c.lines);
  }
  EditorFixture f(300);
  EXPECT_EQ(f.editor.stepsLimit(), 255);
}

TEST(WavetableEditor, QualitySetsItsFlagsAndKeepsTheOthers) {
  struct Case {
    Quality quality;
    std::uint8_t flags;
  } cases[] = {{Quality::Smooth, 0x11}, {Quality::Harsh, 0x01}, {Quality::Brutal, 0x21}};
  for (const Case& c : cases) {
    EditorFixture f;
    f.table->header.flags = kFlagMirror | kQualitySmooth | kQualityBrutal;
    f.editor.setQuality(c.quality);
    EXPECT_EQ(f.table->header.flags, c.flags);
    EXPECT_EQ(f.table->quality(), c.quality);
  }
}

TEST(WavetableEditor, CutWithNothingSelectedRemovesTheWaveUnderTheCursor) {
  EditorFixture f;
  f.table->header.sections = 4;
  f.click(EditorFixture::pixelOfWave(4));
  ASSERT_EQ(f.display.getMarkerPosition(0), 4.0f * kLength);
  f.display.setMarker(WavetableEditor::kPlaybackMarker, 10.0f * kLength, 0);
  ASSERT_EQ(f.editor.cut(), kClipboardOk);

  std::vector<int> expected;
  for (int b = 0; b < kWaves; ++b) {
    if (b != 4) expected.push_back(tag(b));
  }
  EXPECT_EQ(blockValues(*f.table), expected);
  EXPECT_EQ(f.table->header.waveCount, kWaves - 1);
  EXPECT_EQ(f.editor.clipboard().blockCount(), 1);
  EXPECT_EQ(f.editor.clipboard().samples[0], tag(4));
  EXPECT_EQ(f.display.sampleCount(), static_cast<std::uint64_t>((kWaves - 1) * kLength));
  EXPECT_TRUE(f.edited());
  // Markers behind the cut move with their waves; the capacity mark stays
  // where a slot ends and the sections spread over the waves that are left.
  EXPECT_EQ(f.display.getMarkerPosition(WavetableEditor::kPlaybackMarker), 9.0f * kLength);
  EXPECT_EQ(f.display.getMarkerPosition(0), 4.0f * kLength) << "the cursor stays on the wave that moved up";
  EXPECT_EQ(f.display.getMarkerPosition(WavetableEditor::kCapacityMarker), 65536.0f);
  EXPECT_EQ(f.visibleStepMarkers(), (std::vector<int>{0, 240, 480, 720}));
  EXPECT_FALSE(f.display.isRangeVisible(0));
}

TEST(WavetableEditor, CutKeepsTheCursorOnTheTableAndTheTableValid) {
  EditorFixture f;
  f.click(EditorFixture::pixelOfWave(0));
  ASSERT_EQ(f.editor.cut(), kClipboardOk);
  EXPECT_EQ(f.display.getMarkerPosition(0), 0.0f) << "not before the first wave";
  EXPECT_EQ(f.table->block(0)[0], tag(1));

  // A selection reaching past the last wave cuts up to the end.
  f.display.setRange(0, 13.0f * kLength, 20.0f * kLength);
  ASSERT_EQ(f.editor.cut(), kClipboardOk);
  EXPECT_EQ(f.table->header.waveCount, 13);
  EXPECT_EQ(f.table->block(12)[0], tag(13));

  // Sections beyond the waves that are left shrink with them.
  f.table->header.sections = 13;
  f.display.setRange(0, 0, 0);
  f.display.setMarker(0, 0, 0);
  ASSERT_EQ(f.editor.cut(), kClipboardOk);
  EXPECT_EQ(f.table->header.sections, 12);

  // Never fewer waves than a wavetable file may hold: its file could not be
  // opened again. Nothing changes, and the clipboard keeps what it holds.
  f.display.setRange(0, 0, 6.0f * kLength);
  const std::vector<int> before = blockValues(*f.table);
  EXPECT_EQ(f.editor.cut(), kEditTooFewWaves);
  EXPECT_NE(editErrorMessage(kEditTooFewWaves), nullptr);
  EXPECT_EQ(blockValues(*f.table), before);
  EXPECT_EQ(f.editor.clipboard().samples[0], tag(1)) << "the wave cut last";

  // With the cursor behind the last wave there is nothing to cut or copy.
  f.display.setRange(0, 0, 0);
  f.display.setMarker(0, 12.0f * kLength, 0);
  f.display.setRange(0, 12.0f * kLength, 12.0f * kLength);
  EXPECT_EQ(f.editor.cut(), kClipboardOk);
  EXPECT_EQ(f.editor.copy(), kClipboardOk);
  EXPECT_EQ(blockValues(*f.table), before);
  EXPECT_EQ(f.editor.clipboard().samples[0], tag(1)) << "the wave cut last";
}

TEST(WavetableEditor, PasteAtTheEndAppendsAndSelectsThePastedWaves) {
  EditorFixture f;
  f.table->header.sections = 2;
  f.drag(130, {140, 260});  // waves 2 and 3
  ASSERT_EQ(f.editor.copy(), kClipboardOk);
  f.click(kWidth);  // the very end of the table
  ASSERT_EQ(f.display.getMarkerPosition(0), static_cast<float>(kWaves * kLength));
  f.edits.clear();
  ASSERT_EQ(f.editor.paste(), kClipboardOk);

  std::vector<int> expected;
  for (int b = 0; b < kWaves; ++b) expected.push_back(tag(b));
  expected.push_back(tag(2));
  expected.push_back(tag(3));
  EXPECT_EQ(blockValues(*f.table), expected);
  EXPECT_TRUE(f.edited());
  EXPECT_EQ(f.display.sampleCount(), static_cast<std::uint64_t>((kWaves + 2) * kLength));
  EXPECT_EQ(f.display.samples(), f.table->expanded());
  EXPECT_TRUE(f.display.isRangeVisible(0));
  EXPECT_EQ(f.display.getRange(0), std::make_pair(16.0f * kLength, 18.0f * kLength));
  EXPECT_EQ(f.display.getMarkerPosition(0), 18.0f * kLength) << "the cursor ends behind the pasted waves";
  EXPECT_EQ(f.display.getMarkerPosition(WavetableEditor::kCapacityMarker), 65536.0f);
  EXPECT_EQ(f.visibleStepMarkers(), (std::vector<int>{0, 576}));
}

// A paste that moves the table to new memory keeps the user's zoom and
// scroll position.
TEST(WavetableEditor, PasteKeepsTheView) {
  EditorFixture f;
  f.drag(130, {140, 260});  // waves 2 and 3
  ASSERT_EQ(f.editor.copy(), kClipboardOk);
  // Zoomed in around wave 10 and scrolled there.
  for (int notch = 0; notch < 8; ++notch) f.display.wheel(120, 120, EditorFixture::pixelOfWave(10), kNone);
  const float zoom = f.display.zoom(), offset = f.display.offset();
  ASSERT_LT(zoom, 0.5f);
  ASSERT_GT(offset, 0.0f);
  f.display.setMarker(WavetableEditor::kCursorMarker, 4 * kLength, 0);
  ASSERT_EQ(f.editor.paste(), kClipboardOk);
  EXPECT_EQ(f.display.sampleCount(), static_cast<std::uint64_t>((kWaves + 2) * kLength));
  EXPECT_FLOAT_EQ(f.display.zoom(), zoom);
  EXPECT_FLOAT_EQ(f.display.offset(), offset);
}

TEST(WavetableEditor, PasteInTheMiddleShiftsTheMarkersBehindIt) {
  EditorFixture f;
  f.click(EditorFixture::pixelOfWave(7));
  ASSERT_EQ(f.editor.copy(), kClipboardOk);
  f.display.setMarker(WavetableEditor::kPlaybackMarker, 10.0f * kLength, 0);
  f.click(EditorFixture::pixelOfWave(2));
  ASSERT_EQ(f.editor.paste(), kClipboardOk);
  const std::vector<int> values = blockValues(*f.table);
  ASSERT_EQ(values.size(), static_cast<std::size_t>(kWaves + 1));
  EXPECT_EQ(values[1], tag(1));
  EXPECT_EQ(values[2], tag(7));
  EXPECT_EQ(values[3], tag(2));
  EXPECT_EQ(f.display.getMarkerPosition(WavetableEditor::kPlaybackMarker), 11.0f * kLength);
  EXPECT_EQ(f.display.getRange(0), std::make_pair(2.0f * kLength, 3.0f * kLength));
  EXPECT_FLOAT_EQ(f.editor.previewWave(), 2.0f) << "the preview starts at the shown selection";
  f.display.deselectAll();
  EXPECT_FLOAT_EQ(f.editor.previewWave(), 3.0f) << "else at the cursor";
}

TEST(WavetableEditor, RefusedPastesChangeNothing) {
  struct Case {
    const char* what;
    int waves, length;
    int code;
  } cases[] = {
      {"waves of another length", kWaves, 2 * kLength, kClipboardOtherBlocks},
      {"more waves than a table holds", kMaxWaveCount, kLength, kClipboardTooManyWaves},
  };
  for (const Case& c : cases) {
    EditorFixture source;
    source.click(EditorFixture::pixelOfWave(1));
    ASSERT_EQ(source.editor.copy(), kClipboardOk);
    EditorFixture f(c.waves, c.length);
    // Hand the source's clipboard over: the editor keeps one for every table it shows.
    source.editor.show(f.table.get());
    source.edits.clear();
    const std::vector<int> before = blockValues(*f.table);
    EXPECT_EQ(source.editor.paste(), c.code) << c.what;
    EXPECT_NE(editErrorMessage(c.code), nullptr);
    EXPECT_EQ(blockValues(*f.table), before) << c.what;
    EXPECT_FALSE(source.edited()) << c.what;
  }
}

}  // namespace
