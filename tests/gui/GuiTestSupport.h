#pragma once
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/utils.h>
#include <wx/window.h>

#include <chrono>
#include <functional>

// Runs the event loop until `done` holds or the time is up; returns `done()`.
inline bool pumpEventsUntil(const std::function<bool()>& done, int timeoutMs = 5000) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done() && std::chrono::steady_clock::now() < deadline) {
    wxTheApp->Yield(true);
    wxMilliSleep(5);
  }
  return done();
}

// Destroys a top-level window and runs the event loop until it is gone, so
// that what it observes may be destroyed after it.
inline void destroyAndWait(wxWindow* window) {
  bool gone = false;
  window->Bind(wxEVT_DESTROY, [&](wxWindowDestroyEvent& e) {
    gone = gone || e.GetEventObject() == window;
    e.Skip();
  });
  window->Destroy();
  pumpEventsUntil([&] { return gone; });
}
