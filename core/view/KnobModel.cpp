#include "core/view/KnobModel.h"

#include <algorithm>

void KnobModel::setValue(double v) { value_ = std::clamp(v, lowest(), 1.0); }

void KnobModel::press(int y) {
  pressY_ = y;
  pressed_ = true;
}

KnobModel::Motion KnobModel::motion(int y, InputModifiers modifiers) {
  Motion result = Motion::NONE;
  if (dragging_) {
    double a = anchor_ + (pressY_ - y) * stepFactor(modifiers) * kDragPerPixel;
    if (bipolar_) {
      // The detent swallows kDetent of travel on each side of the centre, so
      // the knob rests at 0 until the pointer has left the dead zone.
      if (a <= 0) {
        a += kDetent;
        if (a > 0) a = 0;
      } else {
        a -= kDetent;
        if (a < 0) a = 0;
      }
    }
    value_ = std::clamp(a, lowest(), 1.0);
    result = Motion::CHANGED;
  } else if (pressed_) {
    dragging_ = true;
    anchor_ = value_;
    // Measure from outside the dead zone so that the value does not jump.
    if (bipolar_) anchor_ += value_ >= 0 ? kDetent : -kDetent;
    result = Motion::DRAG_START;
  }
  pressed_ = false;
  return result;
}

bool KnobModel::release() {
  const bool wasDragging = dragging_;
  pressed_ = dragging_ = false;
  return wasDragging;
}

bool KnobModel::doubleClick() {
  const bool wasDragging = dragging_;
  value_ = 0;
  dragging_ = false;
  return wasDragging;
}

void KnobModel::wheel(int rotation, int delta, InputModifiers modifiers) {
  if (delta == 0) return;
  setValue(value_ + static_cast<double>(rotation) / delta * stepFactor(modifiers) * kWheelStep);
}

double KnobModel::pointerAngleDegrees() const {
  const double unit = bipolar_ ? (value_ + 1) / 2 : value_;
  return 225.0 - 270.0 * unit;
}
