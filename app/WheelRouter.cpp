/*
 * Translates the wheel position to screen coordinates and tries the targets in list order. The
 * first one that is shown and lies under the pointer takes the notch, and the search ends there.
 */
#include "app/WheelRouter.h"

#include <wx/event.h>
#include <wx/window.h>

#include "app/controls/Knob.h"
#include "app/controls/WaveDisplay.h"

bool WheelRouter::route(wxMouseEvent& event) {
  auto* source = dynamic_cast<wxWindow*>(event.GetEventObject());
  if (!source) return false;
  const wxPoint screen = source->ClientToScreen(event.GetPosition());
  for (wxWindow* target : targets_()) {
    if (!target || !target->IsShownOnScreen()) continue;
    const wxPoint local = target->ScreenToClient(screen);
    if (!wxRect(target->GetClientSize()).Contains(local)) continue;
    const Notch notch{event.GetTimestamp(), event.GetWheelRotation(), screen.x, screen.y};
    // Screen coordinates let copies from two windows compare equal; a copy counts as taken.
    if (notch == last_) return true;
    last_ = notch;
    event.SetPosition(local);
    if (auto* display = dynamic_cast<WaveDisplay*>(target))
      display->onWheel(event);
    else if (auto* knob = dynamic_cast<Knob*>(target))
      knob->onWheel(event);
    return true;
  }
  return false;
}
