#pragma once
#include <wx/event.h>

#include "core/view/InputModifiers.h"

// The keyboard state a mouse or wheel event carries, for the controls' models.
inline InputModifiers modifiersOf(const wxMouseEvent& event) {
  return InputModifiers{event.AltDown(), event.ControlDown(), event.ShiftDown()};
}
