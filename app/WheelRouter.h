#pragma once
#include <wx/longlong.h>

#include <functional>
#include <vector>

class wxMouseEvent;
class wxWindow;

// Sends each mouse-wheel notch to the waveform display or knob under the
// pointer, whatever window has the keyboard focus. One notch makes exactly
// one step: a GL canvas under GTK can report the same notch twice (its own
// window and its parent), and the copy is swallowed.
class WheelRouter {
 public:
  // targets() lists the candidates in the order they are tried.
  explicit WheelRouter(std::function<std::vector<wxWindow*>()> targets) : targets_(std::move(targets)) {}

  // For a wheel event from a window: true when a target took it, and the
  // event must not be dispatched further.
  bool route(wxMouseEvent& event);

 private:
  struct Notch {
    long timestamp = -1;
    int rotation = 0;
    int x = 0, y = 0;
    bool operator==(const Notch&) const = default;
  };

  std::function<std::vector<wxWindow*>()> targets_;
  Notch last_;
};
