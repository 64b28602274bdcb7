#pragma once

// The keyboard state that accompanies a mouse event. Shift makes drags and
// wheel steps four times finer, Alt four times coarser; Shift wins when both
// are down.
struct InputModifiers {
  bool alt = false;
  bool ctrl = false;
  bool shift = false;
};

inline constexpr double kFineStep = 0.25;
inline constexpr double kCoarseStep = 4.0;

inline double stepFactor(InputModifiers m) {
  if (m.shift) return kFineStep;
  if (m.alt) return kCoarseStep;
  return 1.0;
}
