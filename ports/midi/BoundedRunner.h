#pragma once
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

// Runs calls one at a time on a thread of its own and waits for each at most
// a given time. A call that overruns is left to finish on that thread; from
// then on the runner is stuck and takes no more calls. Meant for library
// calls that may wait for ever on something outside the process.
class BoundedRunner {
 public:
  BoundedRunner();
  // Stops the thread; a stuck one is left to end on its own.
  ~BoundedRunner();
  BoundedRunner(const BoundedRunner&) = delete;
  BoundedRunner& operator=(const BoundedRunner&) = delete;

  // True when `call` ran to its end within `limit`; false when it overran
  // or the runner was already stuck (then it does not run).
  bool run(std::function<void()> call, std::chrono::milliseconds limit);
  bool stuck() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
  std::thread thread_;
};
