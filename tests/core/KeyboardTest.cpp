#include <gtest/gtest.h>

#include <algorithm>

#include "core/view/KeyboardGeometry.h"
#include "core/view/KeyboardModel.h"

namespace {

// The keyboard as the editor starts it: lowest key 24, 90 pixels high, so
// black keys reach down to 0.65 * 90 - 2 = 56.5.
KeyboardGeometry editorKeyboard(int width = 1000) {
  KeyboardGeometry keys;
  keys.setLowestKey(24);
  keys.resize(width, 90);
  return keys;
}

TEST(KeyboardGeometry, KeyUnderThePointer) {
  const KeyboardGeometry keys = editorKeyboard();
  EXPECT_FLOAT_EQ(keys.whiteHeight(), 88);
  EXPECT_FLOAT_EQ(keys.blackHeight(), 56.5);
  struct Case {
    double x, y;
    int note;
  } cases[] = {
      {20, 80, 26},                    // D, below the black keys
      {12, 10, 25},                    // C sharp, above the black height
      {12, 80, 24},                    // the C below that black key
      {12, 56, 25},                    // last row of the black key
      {12, 57, 24},                    // first row below it
      {27, 10, 26},                    // just left of the D sharp's grid slot
      {28, 10, 27},                    // D sharp's slot starts on the D/E edge of the grid
      {111, 10, 35},                   // B: no black key above it
      {100, 10, 34},                   // A sharp
      {132, 80, 38},                   // D of the next octave
      {-5, 80, 24},                    // left of the window: the lowest key
      {-5, 10, 24},  {5000, 80, 127},  // right of the last key: the highest key
  };
  for (const Case& c : cases) {
    EXPECT_EQ(keys.keyAt(c.x, c.y), c.note) << "at " << c.x << ", " << c.y;
  }
}

TEST(KeyboardGeometry, VisibleKeysFollowTheWidth) {
  struct Case {
    int width;
    int visible;
  } cases[] = {
      {16, 2},     // one white key and the black key straddling its edge
      {17, 4},     // C, C sharp, D and D sharp
      {112, 13},   // one octave and the next C
      {970, 104},  // the white keys reach the width exactly at the highest key: no key above 127
      {2000, 104},
  };
  for (const Case& c : cases) {
    const KeyboardGeometry keys = editorKeyboard(c.width);
    EXPECT_EQ(keys.visibleKeys(), c.visible) << "width " << c.width;
    const auto drawn = keys.keys();
    ASSERT_EQ(static_cast<int>(drawn.size()), c.visible);
    EXPECT_LE(std::max_element(drawn.begin(), drawn.end(), [](auto& a, auto& b) { return a.note < b.note; })->note,
              KeyboardGeometry::kHighestMidiNote);
  }
  KeyboardGeometry fresh;
  EXPECT_EQ(fresh.visibleKeys(), 128) << "every MIDI note before the first size";
}

TEST(KeyboardGeometry, KeysOfAnOctaveInDrawingOrder) {
  const auto drawn = editorKeyboard(112).keys();
  // White keys first, side by side; black keys over them on the semitone grid.
  struct Expected {
    int note;
    double x;
    bool black;
  } expected[] = {
      {24, 0, false},
      {26, 16, false},
      {28, 32, false},
      {29, 48, false},
      {31, 64, false},
      {33, 80, false},
      {35, 96, false},
      {36, 112, false},
      {25, 112.0 / 12, true},
      {27, 28, true},
      {30, 56, true},
      {32, 8 * 112.0 / 12, true},
      {34, 10 * 112.0 / 12, true},
  };
  ASSERT_EQ(drawn.size(), std::size(expected));
  for (std::size_t i = 0; i < drawn.size(); ++i) {
    EXPECT_EQ(drawn[i].note, expected[i].note) << i;
    EXPECT_DOUBLE_EQ(drawn[i].x, expected[i].x) << "note " << drawn[i].note;
    EXPECT_EQ(drawn[i].black, expected[i].black) << "note " << drawn[i].note;
    EXPECT_EQ(drawn[i].width, drawn[i].black ? 12 : 16);
    EXPECT_EQ(drawn[i].height, drawn[i].black ? 56 : 88);
  }
}

using NoteEvents = KeyboardModel::NoteEvents;
constexpr bool kOn = true;
constexpr bool kOff = false;

TEST(KeyboardModel, GlissandoReleasesEachKeyBeforeItPlaysTheNext) {
  KeyboardModel model;
  EXPECT_EQ(model.press(26), (NoteEvents{{kOn, 26}}));
  EXPECT_EQ(model.slideTo(26), NoteEvents{}) << "moving within a key plays nothing";
  EXPECT_EQ(model.slideTo(27), (NoteEvents{{kOff, 26}, {kOn, 27}}));
  EXPECT_EQ(model.slideTo(28), (NoteEvents{{kOff, 27}, {kOn, 28}}));
  EXPECT_EQ(model.pressedKey(), 28);
  EXPECT_EQ(model.release(), (NoteEvents{{kOff, 28}}));
  EXPECT_EQ(model.pressedKey(), KeyboardModel::kNoKey);
  EXPECT_EQ(model.release(), NoteEvents{}) << "a second release sends nothing";
  EXPECT_EQ(model.slideTo(30), (NoteEvents{{kOn, 30}})) << "no old key to release";
}

TEST(KeyboardModel, DoubleClickPlaysOnlyWhenNoKeyIsDown) {
  KeyboardModel model;
  model.press(40);
  EXPECT_EQ(model.doubleClick(40), NoteEvents{}) << "the second press already played it";
  model.release();
  EXPECT_EQ(model.doubleClick(40), (NoteEvents{{kOn, 40}}));
}

TEST(KeyboardModel, SetKeyStateSendsTheEventOfThePressedKey) {
  using Event = KeyboardModel::NoteEvent;
  KeyboardModel model;
  EXPECT_EQ(model.setKeyState(KeyboardModel::MARKED_KEY, 60, false), std::nullopt);
  EXPECT_EQ(model.markedKey(), 60);
  EXPECT_EQ(model.pressedKey(), KeyboardModel::kNoKey);
  EXPECT_EQ(model.setKeyState(KeyboardModel::PRESSED_KEY, 64, true), (Event{kOn, 64}));
  EXPECT_EQ(model.markedKey(), 60);
  EXPECT_EQ(model.setKeyState(KeyboardModel::MARKED_KEY, 48, true), (Event{kOn, 64}))
      << "the event carries the pressed key, whichever key was set";
  EXPECT_EQ(model.setKeyState(KeyboardModel::PRESSED_KEY, -1, true), (Event{kOff, -1}));
  EXPECT_EQ(model.setKeyState(KeyboardModel::PRESSED_KEY, 0, true), (Event{kOff, 0})) << "note 0 counts as a release";
  EXPECT_EQ(model.setKeyState(KeyboardModel::PRESSED_KEY, 50, false), std::nullopt);
  EXPECT_EQ(model.pressedKey(), 50);
}

}  // namespace
