/*
 * Checks the conversion between a knob's value and the whole number in its field, both ways. The
 * field is the knob times a scale, rounded down: 240 for travel, 64 for the spectrum and the wave
 * count for a position.
 */
#include <gtest/gtest.h>

#include "core/view/KnobUnits.h"

namespace {

TEST(KnobUnits, FieldsShowUserUnitsAndSetTheKnobBack) {
  struct Case {
    const char* what;
    KnobUnits units;
    double knob;
    int field;
  } cases[] = {
      {"travel, four passes per second", kTravelUnits, 1.0, 240},
      {"travel backwards", kTravelUnits, -0.5, -120},
      {"travel at start-up", kTravelUnits, 4.0 / 240, 4},
      {"spectrum, full translation", kSpectrumUnits, 1.0, 64},
      {"spectrum, half", kSpectrumUnits, 0.5, 32},
      {"spectrum down", kSpectrumUnits, -1.0, -64},
      {"position at the end of 64 waves", positionUnits(64), 1.0, 64},
      {"position on a wave", positionUnits(64), 0.25, 16},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.units.fieldFor(c.knob), c.field) << c.what;
    EXPECT_DOUBLE_EQ(c.units.knobFor(c.field), c.knob) << c.what;
  }
}

TEST(KnobUnits, FieldRoundsTowardsMinusInfinity) {
  // Between whole units the field shows the unit below, on both sides of 0.
  EXPECT_EQ(positionUnits(64).fieldFor(0.999), 63);
  // -0.001 * 240 = -0.24 goes down to -1; cutting off the fraction would give 0.
  EXPECT_EQ(kTravelUnits.fieldFor(-0.001), -1);
  EXPECT_EQ(kSpectrumUnits.fieldFor(0.01), 0);
}

}  // namespace
