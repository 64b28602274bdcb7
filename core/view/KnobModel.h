#pragma once
#include "core/view/InputModifiers.h"

// What a rotary knob does with the mouse, without a window: the value, the
// vertical drag with its centre detent for bipolar knobs, wheel steps and the
// double-click reset. The window class turns the answers into mouse capture,
// change events and repaints.
class KnobModel {
 public:
  // A hundred pixels of upward travel span the unipolar range.
  static constexpr double kDragPerPixel = 0.01;
  static constexpr double kWheelStep = 0.2;
  // Half-width of the dead zone around the centre of a bipolar knob.
  static constexpr double kDetent = 0.1;

  // What a motion event asks of the window.
  enum class Motion {
    NONE,        // nothing to do
    DRAG_START,  // the pending press became a drag: capture the mouse
    CHANGED,     // the value moved: report it and repaint
  };

  double value() const { return value_; }
  bool bipolar() const { return bipolar_; }
  bool pressed() const { return pressed_; }
  bool dragging() const { return dragging_; }
  double lowest() const { return bipolar_ ? -1.0 : 0.0; }

  void setBipolar(bool on) { bipolar_ = on; }
  // Clamps v to the knob's range.
  void setValue(double v);

  // Only vertical travel turns the knob, so a press keeps only its y.
  void press(int y);
  Motion motion(int y, InputModifiers modifiers);
  // Ends a press or a drag; true when a drag held the mouse capture.
  bool release();
  // Resets the value to 0 and ends a drag; true when a drag held the capture.
  bool doubleClick();
  // One wheel event: rotation in units of delta per notch.
  void wheel(int rotation, int delta, InputModifiers modifiers);

  // Where the pointer points: 225 degrees (lower left) at the lowest value,
  // -45 degrees (lower right) at the highest, anticlockwise from the x axis.
  double pointerAngleDegrees() const;

 private:
  double value_ = 0;
  bool bipolar_ = false;
  double anchor_ = 0;  // value from which the current drag is measured
  int pressY_ = 0;
  bool pressed_ = false;
  bool dragging_ = false;
};
