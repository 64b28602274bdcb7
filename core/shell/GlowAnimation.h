#pragma once

// The tint that marks which waveform display the keyboard plays: when the
// preview source changes, the display of the new source glows dark green
// and the other fades to black, each level moving a tenth of the way to
// its target per tick for 128 ticks.
class GlowAnimation {
 public:
  static constexpr int kSteps = 128;
  static constexpr float kRate = 0.1f;
  // The full tint, red, green and blue; a display shows it times its level.
  static constexpr float kTint[3] = {0.18f, 0.25f, 0.15f};

  // One tick of the animation timer. False when nothing moved, so that the
  // displays need no repaint.
  bool tick(int previewSource);

  // A source no preview has (0, 1) here makes the next tick animate anew.
  int lastGlowSource = 0;
  int glowSteps = 0;
  float sampleGlowTarget = 0, waveGlowTarget = 0;
  float sampleGlow = 0, waveGlow = 0;
};
