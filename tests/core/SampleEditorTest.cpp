// The sample editor's logic on a display model: the exact arithmetic of its
// gains, the selection and its direction, the private clipboard, Cut, Paste
// and Trim with the markers that follow them, and the conversion markers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "core/model/Sample.h"
#include "core/view/SampleEditor.h"
#include "core/view/WaveDisplayModel.h"
#include "core/voice/PreviewControls.h"

namespace {

constexpr int kWidth = 1000;        // pixels
constexpr int kBelowHandles = 100;  // a y that no handle reaches
constexpr InputModifiers kNone{};

std::unique_ptr<Sample> sampleOf(const std::vector<std::int16_t>& values) {
  auto s = std::make_unique<Sample>();
  s->format = Sample::kFormatInt16;
  s->channelCount = 1;
  s->length = static_cast<int>(values.size());
  EXPECT_EQ(s->allocate(), 0);
  std::copy(values.begin(), values.end(), s->channel16(0));
  return s;
}

// 0, 1, 2, ... n - 1: every sample tells where it came from.
std::vector<std::int16_t> ramp(int n) {
  std::vector<std::int16_t> v(static_cast<std::size_t>(n));
  std::iota(v.begin(), v.end(), std::int16_t{0});
  return v;
}

// A recording on a display kWidth pixels wide, set up as the sample panel does.
struct Fixture {
  explicit Fixture(const std::vector<std::int16_t>& values) : sample(sampleOf(values)) {
    display.setOptions(WaveDisplayModel::kOptionPressSelects | WaveDisplayModel::kOptionDragSelects);
    display.resize(kWidth, 200);
    editor.onEdited = [this] { ++edits; };
    editor.show(sample.get());
  }
  std::vector<std::int16_t> values() const { return {sample->channel16(0), sample->channel16(0) + sample->length}; }
  // Drags from sample position a to b (one sample a pixel while the whole
  // sample is in view and at most kWidth long).
  void drag(int a, int b) {
    display.press(pixelOf(a), kBelowHandles, kNone);
    display.motion(pixelOf(a));
    display.motion(pixelOf(b));
    display.release();
  }
  void click(int at) {
    display.press(pixelOf(at), kBelowHandles, kNone);
    display.release();
  }
  int pixelOf(int position) const {
    return static_cast<int>(std::lround(display.pixelOf(static_cast<float>(position))));
  }
  float marker(int m) const { return display.getMarkerPosition(m); }

  std::unique_ptr<Sample> sample;
  WaveDisplayModel display;
  SampleEditor editor{display};
  int edits = 0;
};

TEST(SampleEditor, GainsFollowTheirIntegerArithmetic) {
  const struct {
    const char* what;
    SampleGain gain;
    std::vector<std::int16_t> before, after;
  } cases[] = {
      {"normalize at peak 300 changes nothing", SampleGain::NORMALIZE, {300, -200, 100}, {300, -200, 100}},
      {"normalize at peak 16384 reaches both ends of full scale",
       SampleGain::NORMALIZE,
       {16384, -16384, 8192, -1, 0},
       {32767, -32768, 16384, -2, 0}},
      {"normalize at peak 328 scales by 2^31 / 328 in Q16", SampleGain::NORMALIZE, {328, -1, 100}, {32767, -100, 9990}},
      {"fade out over 4 samples", SampleGain::FADE_OUT, {10000, 10000, 10000, 10000}, {10000, 7500, 5000, 2500}},
      {"fade in over 4 samples", SampleGain::FADE_IN, {10000, -10000, 10000, -10000}, {0, -2500, 5000, -7500}},
      {"the gate stays open on a loud sound", SampleGain::NOISE_GATE, {329, -20000, 32767}, {329, -20000, 32767}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f(c.before);
    const bool changed = f.editor.applyGain(c.gain);
    EXPECT_EQ(f.values(), c.after);
    // Only Normalize may find nothing to do; the others always run.
    EXPECT_EQ(changed, c.gain != SampleGain::NORMALIZE || c.before != c.after);
    EXPECT_EQ(f.edits, changed ? 1 : 0) << "what ran counts as an edit";
    EXPECT_EQ(f.display.samples(), f.sample->channel16(0)) << "the display shows the edited samples";
  }
}

TEST(SampleEditor, TheNoiseGateClosesOnQuietAndReopensOnLoud) {
  // 8192 quiet samples, then 4096 loud ones.
  std::vector<std::int16_t> v(8192, 200);
  v.resize(8192 + 4096, 20000);
  Fixture f(v);
  ASSERT_TRUE(f.editor.applyGain(SampleGain::NOISE_GATE));
  const auto out = f.values();
  // Closing by 1/4096 a sample: e^-2 of the level after 8192 samples.
  EXPECT_NEAR(out[8191], 200 * 0.1353, 1.5);
  // Opening by 1/256 of the distance a sample: slow at first, open after 2048.
  EXPECT_LT(out[8192], 20000 * 0.2);
  EXPECT_GT(out[8192 + 2048], 20000 * 0.99);
}

TEST(SampleEditor, GainsWorkOnTheShownSelectionElseOnEverything) {
  Fixture f(std::vector<std::int16_t>(1000, 10000));
  f.drag(600, 200);  // right to left: the same span
  ASSERT_EQ(f.editor.selection().start, 200);
  ASSERT_EQ(f.editor.selection().length, 400);
  EXPECT_EQ(f.editor.selection().direction, -1);
  ASSERT_TRUE(f.editor.applyGain(SampleGain::FADE_IN));
  auto v = f.values();
  EXPECT_EQ(v[199], 10000);
  EXPECT_EQ(v[200], 0);
  EXPECT_EQ(v[599], 9974) << "399 steps of 2^31 / 400, truncated";
  EXPECT_EQ(v[600], 10000);

  // Deselected, the span left over is not a selection any more.
  f.editor.deselectAll();
  EXPECT_EQ(f.editor.selection().length, 0);
  ASSERT_TRUE(f.editor.applyGain(SampleGain::FADE_OUT));
  v = f.values();
  EXPECT_EQ(v[0], 10000);
  EXPECT_EQ(v[999], 10);
}

TEST(SampleEditor, ACopyDraggedRightToLeftPastesReversed) {
  Fixture f(ramp(100));
  f.editor.markSound();
  f.drag(30, 20);
  ASSERT_TRUE(f.editor.copy());
  EXPECT_EQ(f.edits, 0) << "a copy changes nothing";
  EXPECT_EQ(f.editor.clipboard(), std::vector<std::int16_t>({29, 28, 27, 26, 25, 24, 23, 22, 21, 20}));

  // Paste at the cursor, placed by a click on sample 5.
  const float endBefore = f.marker(SampleEditor::kEndMarker);
  f.click(5);
  ASSERT_TRUE(f.editor.paste());
  const auto v = f.values();
  ASSERT_EQ(v.size(), 110u);
  EXPECT_EQ(std::vector<std::int16_t>(v.begin() + 3, v.begin() + 17),
            std::vector<std::int16_t>({3, 4, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 5, 6}));
  EXPECT_EQ(f.edits, 1);
  EXPECT_EQ(f.display.sampleCount(), 110u);
  // What was pasted is selected, the cursor behind it, and the markers
  // after the insertion point moved with the samples.
  EXPECT_EQ(f.editor.selection().start, 5);
  EXPECT_EQ(f.editor.selection().length, 10);
  EXPECT_EQ(f.marker(SampleEditor::kCursorMarker), 15);
  EXPECT_EQ(f.marker(SampleEditor::kEndMarker), endBefore + 10);
}

TEST(SampleEditor, CutRemovesTheSelectionAndMovesTheLaterMarkersBack) {
  Fixture f(ramp(100));
  f.display.setMarker(SampleEditor::kStartMarker, 10, 1);
  f.display.setMarker(SampleEditor::kEndMarker, 90, 2);
  f.drag(40, 60);
  ASSERT_TRUE(f.editor.cut());
  const auto v = f.values();
  ASSERT_EQ(v.size(), 80u);
  EXPECT_EQ(v[39], 39);
  EXPECT_EQ(v[40], 60);
  EXPECT_EQ(f.sample->channel16(0)[85], 0) << "the freed tail is zeroed";
  EXPECT_EQ(f.editor.clipboard().front(), 40);
  EXPECT_EQ(f.editor.clipboard().size(), 20u);
  EXPECT_EQ(f.marker(SampleEditor::kStartMarker), 10);
  EXPECT_EQ(f.marker(SampleEditor::kEndMarker), 70);
  EXPECT_EQ(f.editor.selection().length, 0) << "the selection is gone with the samples";
  EXPECT_FALSE(f.display.isRangeVisible(0));

  // Cut of everything leaves an empty sample on an empty display.
  f.editor.selectAll();
  ASSERT_TRUE(f.editor.cut());
  EXPECT_EQ(f.sample->length, 0);
  EXPECT_EQ(f.display.sampleCount(), 0u);
  EXPECT_EQ(f.editor.clipboard().size(), 80u);
  EXPECT_EQ(f.marker(SampleEditor::kEndMarker), 0) << "no marker beyond the end";
  EXPECT_EQ(f.edits, 2);
  // Nothing is left to edit, but the clipboard goes back in.
  EXPECT_FALSE(f.editor.applyGain(SampleGain::NORMALIZE));
  EXPECT_FALSE(f.editor.cut());
  ASSERT_TRUE(f.editor.paste());
  EXPECT_EQ(f.sample->length, 80);
}

TEST(SampleEditor, TrimKeepsTheSelectionAndMarksItsSound) {
  // Quiet, a loud burst, quiet again.
  std::vector<std::int16_t> v(1000, 0);
  std::fill(v.begin() + 400, v.begin() + 500, 5000);
  std::fill(v.begin() + 500, v.begin() + 520, 400);
  Fixture f(v);
  f.drag(300, 800);
  ASSERT_TRUE(f.editor.trim());
  EXPECT_EQ(f.sample->length, 500);
  EXPECT_EQ(f.values()[100], 5000);
  EXPECT_EQ(f.sample->channel16(0)[600], 0) << "the rest is zeroed";
  EXPECT_EQ(f.editor.conversionStart(), 100);
  EXPECT_EQ(f.editor.conversionStop(), 219);
  EXPECT_EQ(f.marker(SampleEditor::kCursorMarker), 500) << "the cursor, at the drag's end, moves back by its start";
  EXPECT_EQ(f.editor.selection().length, 0);
  EXPECT_EQ(f.display.offset(), 0);
  EXPECT_EQ(f.edits, 1);
  // Without a selection Trim does nothing.
  EXPECT_FALSE(f.editor.trim());
  EXPECT_EQ(f.sample->length, 500);
}

TEST(SampleEditor, MarkPlacesTheConversionMarkersAroundTheSound) {
  std::vector<std::int16_t> v(1000, 0);
  v[100] = 3276;   // below 10 %
  v[150] = -3277;  // the first reaching it
  v[900] = 328;    // the last reaching 1 %
  v[950] = 327;
  Fixture f(v);
  EXPECT_EQ(f.editor.conversionParams(256, 4096).stop, 0) << "no stretch before marking";
  f.editor.markSound();
  const S2WParams p = f.editor.conversionParams(256, 8);
  EXPECT_EQ(p.start, 150);
  EXPECT_EQ(p.stop, 900);
  EXPECT_EQ(p.waveLength, 256);
  EXPECT_EQ(p.count, 8);
  EXPECT_EQ(p.sampleRate, 44100);
  EXPECT_EQ(f.display.marker(SampleEditor::kStartMarker).flags, 0x1Du);
  EXPECT_EQ(f.display.marker(SampleEditor::kEndMarker).flags, 0x1Bu);

  // Silence: both at the end, an empty stretch.
  Fixture silent(std::vector<std::int16_t>(500, 300));
  silent.editor.markSound();
  EXPECT_EQ(silent.editor.conversionStart(), 500);
  EXPECT_EQ(silent.editor.conversionStop(), 500);
}

TEST(SampleEditor, ThePreviewPlaysTheSelectionElseTheMarkedStretch) {
  std::vector<std::int16_t> v(1000, 0);
  v[200] = v[800] = 5000;
  Fixture f(v);
  PreviewControls controls;
  f.editor.publishRegion(controls);
  EXPECT_EQ(controls.startMarker.load(), -1.0f) << "not placed before marking";
  EXPECT_EQ(controls.endMarker.load(), -1.0f);
  EXPECT_FALSE(controls.selectionVisible.load());
  f.editor.markSound();
  f.drag(700, 300);
  f.editor.publishRegion(controls);
  EXPECT_EQ(controls.startMarker.load(), 200.0f);
  EXPECT_EQ(controls.endMarker.load(), 800.0f);
  EXPECT_TRUE(controls.selectionVisible.load());
  EXPECT_EQ(controls.selectionStart.load(), 700.0f);
  EXPECT_EQ(controls.selectionEnd.load(), 300.0f) << "right to left plays backwards";
}

TEST(SampleEditor, WithoutASampleNothingIsEdited) {
  WaveDisplayModel display;
  SampleEditor editor(display);
  int edits = 0;
  editor.onEdited = [&] { ++edits; };
  editor.show(nullptr);
  editor.selectAll();
  editor.markSound();
  EXPECT_FALSE(editor.applyGain(SampleGain::NORMALIZE));
  EXPECT_FALSE(editor.copy());
  EXPECT_FALSE(editor.cut());
  EXPECT_FALSE(editor.paste());
  EXPECT_FALSE(editor.trim());
  EXPECT_EQ(edits, 0);
  EXPECT_EQ(editor.conversionStop() - editor.conversionStart(), 0);

  // Nor is a sample of another form than one 16-bit channel.
  auto stereo = sampleOf(ramp(10));
  stereo->channelCount = 2;
  editor.show(stereo.get());
  EXPECT_EQ(editor.sample(), nullptr);
}

TEST(SampleEditor, TheCountFieldsTextAsAWaveCount) {
  const struct {
    const char* text;
    int count;
  } cases[] = {{"", 4096},      {"abc", 4096}, {"0", 4096}, {"-3", 4096},
               {"12abc", 4096}, {"12", 12},    {" 7 ", 7},  {"5000", 5000}};
  for (const auto& c : cases) EXPECT_EQ(SampleEditor::waveCountOf(c.text), c.count) << '"' << c.text << '"';
}

}  // namespace
