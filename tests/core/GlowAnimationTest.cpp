#include <gtest/gtest.h>

#include "core/shell/GlowAnimation.h"
#include "core/voice/PreviewEngine.h"

namespace {

TEST(GlowAnimation, TheSourceDisplayGlowsForOneRunOfTicksThenRests) {
  GlowAnimation glow;
  glow.lastGlowSource = 1;  // as after a reset: the next tick starts a run
  int ticks = 0;
  while (glow.tick(PREVIEW_WAVETABLE)) ++ticks;
  EXPECT_EQ(ticks, GlowAnimation::kSteps);
  EXPECT_NEAR(glow.waveGlow, 1.0f, 1e-4f);
  EXPECT_EQ(glow.sampleGlow, 0.0f);
  // Within a few tenths of a second (ten-millisecond ticks) it is nearly there.
  GlowAnimation back = glow;
  for (int i = 0; i < 30; ++i) back.tick(PREVIEW_SAMPLE);
  EXPECT_GT(back.sampleGlow, 0.95f);
  EXPECT_LT(back.waveGlow, 0.05f);
  // The sine tints neither display.
  while (back.tick(PREVIEW_SINE)) {
  }
  EXPECT_LT(back.sampleGlow + back.waveGlow, 1e-4f);
  EXPECT_FALSE(back.tick(PREVIEW_SINE));
}

}  // namespace
