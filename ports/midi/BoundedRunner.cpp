#include "ports/midi/BoundedRunner.h"

#include <condition_variable>
#include <mutex>
#include <utility>

// Shared with the thread, which may outlive the runner while a call overruns.
struct BoundedRunner::State {
  std::mutex mutex;
  std::condition_variable changed;
  std::function<void()> call;  // the call waiting to run; empty when none
  bool running = false;
  bool stuck = false;
  bool stopping = false;
};

BoundedRunner::BoundedRunner() : state_(std::make_shared<State>()) {
  thread_ = std::thread([state = state_] {
    std::unique_lock lock(state->mutex);
    for (;;) {
      state->changed.wait(lock, [&] { return state->stopping || state->call; });
      if (!state->call) return;
      auto call = std::exchange(state->call, nullptr);
      state->running = true;
      lock.unlock();
      call();
      // What the call holds goes here, on this thread, also after an overrun.
      call = nullptr;
      lock.lock();
      state->running = false;
      state->changed.notify_all();
      if (state->stuck) return;
    }
  });
}

BoundedRunner::~BoundedRunner() {
  std::unique_lock lock(state_->mutex);
  state_->stopping = true;
  state_->changed.notify_all();
  const bool stuck = state_->stuck;
  lock.unlock();
  if (stuck)
    thread_.detach();
  else
    thread_.join();
}

bool BoundedRunner::run(std::function<void()> call, std::chrono::milliseconds limit) {
  std::unique_lock lock(state_->mutex);
  if (state_->stuck) return false;
  state_->call = std::move(call);
  state_->changed.notify_all();
  const bool done = state_->changed.wait_for(lock, limit, [&] { return !state_->call && !state_->running; });
  if (!done) state_->stuck = true;
  return done;
}

bool BoundedRunner::stuck() const {
  std::lock_guard lock(state_->mutex);
  return state_->stuck;
}
