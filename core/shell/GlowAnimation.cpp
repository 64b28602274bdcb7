/*
 * Each call to tick retargets both levels if the source changed, then eases them one step.
 */
#include "core/shell/GlowAnimation.h"

#include "core/voice/PreviewEngine.h"

bool GlowAnimation::tick(int previewSource) {
  if (previewSource == lastGlowSource && glowSteps == 0) return false;
  if (previewSource != lastGlowSource) {
    sampleGlowTarget = previewSource == PREVIEW_SAMPLE ? 1.0f : 0.0f;
    waveGlowTarget = previewSource == PREVIEW_WAVETABLE ? 1.0f : 0.0f;
    // A change mid-fade restarts the count but keeps the current levels, so neither display jumps.
    glowSteps = kSteps;
    lastGlowSource = previewSource;
  }
  sampleGlow += (sampleGlowTarget - sampleGlow) * kRate;
  waveGlow += (waveGlowTarget - waveGlow) * kRate;
  --glowSteps;
  return true;
}
