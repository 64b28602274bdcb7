/*
 * Drives a KnobModel through presses, motions, wheel turns and double clicks and checks the value,
 * drag state and pointer angle that follow. A press arms the knob, the first motion turns that
 * into a drag without touching the value, and later motions set the value from the travel since
 * the press. The range, 0 to 1 or -1 to 1 when bipolar, has to be chosen before a negative value
 * is set.
 */
#include <gtest/gtest.h>

#include "core/view/KnobModel.h"

namespace {

constexpr InputModifiers kNone{};
constexpr InputModifiers kShift{false, false, true};
constexpr InputModifiers kAlt{true, false, false};
constexpr InputModifiers kShiftAlt{true, false, true};

// Presses at y = 100, makes the first motion (which only starts the drag)
// and then moves `up` pixels upwards from the press.
double dragged(bool bipolar, double start, int up, InputModifiers modifiers) {
  KnobModel knob;
  knob.setBipolar(bipolar);
  knob.setValue(start);
  knob.press(100);
  EXPECT_EQ(knob.motion(99, modifiers), KnobModel::Motion::DRAG_START);
  EXPECT_DOUBLE_EQ(knob.value(), start) << "the motion that starts a drag leaves the value";
  // Travel counts from the press at 100, not from the motion at 99: with up = 10 the pointer is at
  // 90 and 0.5 becomes 0.6, where 99 as the origin would give 0.59.
  EXPECT_EQ(knob.motion(100 - up, modifiers), KnobModel::Motion::CHANGED);
  return knob.value();
}

// Ten pixels are worth 0.1 plain, 0.025 with Shift and 0.4 with Alt. A bipolar drag works on a
// position 0.1 further from the centre than the value, with 0 counted on the positive side: from
// 0.0, 25 pixels down give 0.1 - 0.25 = -0.15, which shows as -0.05.
TEST(KnobModel, DragMeasuresTheWholeTravelSinceThePress) {
  struct Case {
    bool bipolar;
    double start;
    int up;
    InputModifiers modifiers;
    double expected;
  } cases[] = {
      {false, 0.5, 10, kNone, 0.6},
      {false, 0.5, 10, kShift, 0.525},
      {false, 0.5, 10, kAlt, 0.9},
      {false, 0.5, 10, kShiftAlt, 0.525},  // Shift wins
      {false, 0.5, 80, kNone, 1.0},        // clamped
      {false, 0.2, -30, kNone, 0.0},
      // Bipolar: the drag starts outside the dead zone around the centre.
      {true, 0.0, 5, kNone, 0.05},
      {true, 0.0, -15, kNone, 0.0},  // still inside the detent
      {true, 0.0, -25, kNone, -0.05},
      {true, 0.3, 1, kNone, 0.31},
      {true, -0.3, -1, kNone, -0.31},
      {true, -0.3, 25, kNone, -0.05},  // -0.4 + 0.25, then out of the detent
      {true, -0.3, 35, kNone, 0.0},    // crossing the centre rests in the detent
      {true, 0.5, 200, kNone, 1.0},
      {true, -0.5, -200, kNone, -1.0},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(dragged(c.bipolar, c.start, c.up, c.modifiers), c.expected, 1e-12)
        << (c.bipolar ? "bipolar " : "unipolar ") << c.start << " up " << c.up;
  }
}

TEST(KnobModel, MotionWithoutPressDoesNothingAndReleaseEndsTheDrag) {
  KnobModel knob;
  knob.setValue(0.4);
  EXPECT_EQ(knob.motion(10, kNone), KnobModel::Motion::NONE);
  EXPECT_FALSE(knob.release()) << "no drag held the capture";

  knob.press(50);
  EXPECT_TRUE(knob.pressed());
  // A motion without any travel is enough to start the drag; from here release has a capture to
  // give back.
  EXPECT_EQ(knob.motion(50, kNone), KnobModel::Motion::DRAG_START);
  EXPECT_FALSE(knob.pressed());
  EXPECT_TRUE(knob.dragging());
  EXPECT_TRUE(knob.release());
  EXPECT_FALSE(knob.dragging());
  EXPECT_EQ(knob.motion(0, kNone), KnobModel::Motion::NONE);
  EXPECT_DOUBLE_EQ(knob.value(), 0.4);
}

TEST(KnobModel, WheelStepsAndClamps) {
  struct Case {
    bool bipolar;
    double start;
    int rotation;
    InputModifiers modifiers;
    double expected;
  } cases[] = {
      {false, 0.9, 120, kNone, 1.0},  // clamped
      {false, 0.9, 120, kShift, 0.95}, {false, 0.1, -120, kNone, 0.0},
      {false, 0.5, 240, kNone, 0.9},  // two notches in one event
      {true, 0.0, -120, kAlt, -0.8},   {true, -0.9, -240, kNone, -1.0},
      {true, 0.3, 0, kNone, 0.3},
  };
  for (const Case& c : cases) {
    KnobModel knob;
    knob.setBipolar(c.bipolar);
    knob.setValue(c.start);
    // One notch is 120 here and moves 0.2, or 0.05 with Shift and 0.8 with Alt. The wheel has no
    // detent: from 0.0 a notch down with Alt lands on -0.8.
    knob.wheel(c.rotation, 120, c.modifiers);
    EXPECT_NEAR(knob.value(), c.expected, 1e-12) << c.start << " rotation " << c.rotation;
  }
  KnobModel knob;
  knob.setValue(0.5);
  knob.wheel(120, 0, kNone);
  EXPECT_DOUBLE_EQ(knob.value(), 0.5) << "a wheel event without a delta is ignored";
}

TEST(KnobModel, DoubleClickCentresAndEndsTheDrag) {
  KnobModel knob;
  knob.setBipolar(true);
  knob.setValue(0.7);
  knob.press(20);
  knob.motion(18, kNone);
  ASSERT_TRUE(knob.dragging());
  EXPECT_TRUE(knob.doubleClick()) << "the drag held the capture";
  EXPECT_EQ(knob.value(), 0.0);
  EXPECT_FALSE(knob.dragging());
  EXPECT_FALSE(knob.doubleClick());
}

TEST(KnobModel, ValuesAreClampedToTheRange) {
  KnobModel knob;
  knob.setValue(-0.5);
  EXPECT_EQ(knob.value(), 0.0);
  knob.setBipolar(true);
  knob.setValue(-0.5);
  EXPECT_EQ(knob.value(), -0.5);
  knob.setValue(3);
  EXPECT_EQ(knob.value(), 1.0);
}

TEST(KnobModel, PointerSweepsFromLowerLeftToLowerRight) {
  struct Case {
    bool bipolar;
    double value;
    double degrees;
  } cases[] = {
      {false, 0.0, 225}, {false, 0.5, 90}, {false, 1.0, -45}, {true, -1.0, 225}, {true, 0.0, 90}, {true, 1.0, -45},
  };
  for (const Case& c : cases) {
    KnobModel knob;
    knob.setBipolar(c.bipolar);
    knob.setValue(c.value);
    // The sweep is 270 degrees: 225 - 270 * 0.5 = 90, straight up, for the unipolar middle. The
    // bipolar range spreads over the same arc.
    EXPECT_DOUBLE_EQ(knob.pointerAngleDegrees(), c.degrees) << c.value;
  }
}

}  // namespace
