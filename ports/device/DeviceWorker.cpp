#include "ports/device/DeviceWorker.h"

#include <utility>

DeviceWorker::DeviceWorker(MidiTransport& transport, TransferSink& sink, Hooks hooks,
                           std::chrono::milliseconds pollInterval)
    : sink_(sink, cancel_), link_(transport), hooks_(std::move(hooks)), pollInterval_(pollInterval) {
  link_.setSink(&sink_);
  thread_ = std::thread([this] { run(); });
}

DeviceWorker::~DeviceWorker() {
  {
    std::lock_guard lock(mutex_);
    quit_ = true;
    pending_ = nullptr;
  }
  cancel_.store(true);
  wake_.notify_all();
  thread_.join();
}

void DeviceWorker::rescan() {
  // Taken by the next poll, so that several requests before it make one search.
  std::lock_guard lock(mutex_);
  rescan_ = true;
}

bool DeviceWorker::start(Job job) {
  {
    std::lock_guard lock(mutex_);
    // Busy covers a job that waits as well as one that runs.
    if (quit_ || busy_.load()) return false;
    pending_ = std::move(job);
    // Busy from now on, so that a second start is refused before the
    // thread has taken the first.
    busy_.store(true);
    cancel_.store(false);
  }
  if (hooks_.busyChanged) hooks_.busyChanged(true);
  wake_.notify_all();
  return true;
}

DeviceState DeviceWorker::state() const {
  std::lock_guard lock(mutex_);
  return state_;
}

void DeviceWorker::pollOnce(bool afterJob) {
  bool rescan;
  {
    std::lock_guard lock(mutex_);
    rescan = std::exchange(rescan_, false);
  }
  link_.poll(rescan);
  DeviceState now;
  now.connected = link_.isConnected();
  now.firmwareVersion = link_.firmwareVersion();
  std::tie(now.inputPortName, now.outputPortName) = link_.portNames();
  // The bootloader flag costs a round trip: asked when the module (or its
  // ports) changed and after a job, not at every poll.
  DeviceState before = state();
  now.bootloader = before.bootloader;
  if (!now.connected)
    now.bootloader = false;
  else if (afterJob || rescan || !(now == before))
    now.bootloader = link_.isBootloaderActive();
  bool changed;
  {
    std::lock_guard lock(mutex_);
    changed = !(now == state_);
    state_ = now;
  }
  if (changed && hooks_.stateChanged) hooks_.stateChanged(now);
}

void DeviceWorker::run() {
  pollOnce(false);
  std::unique_lock lock(mutex_);
  while (!quit_) {
    wake_.wait_for(lock, pollInterval_, [this] { return quit_ || pending_; });
    if (quit_) break;
    Job job = std::exchange(pending_, nullptr);
    lock.unlock();
    if (job) {
      job(link_, transfer_);
      {
        // A Cancel meant that job; the searches after it go on, unless the
        // worker is closing.
        std::lock_guard quitting(mutex_);
        if (!quit_) cancel_.store(false);
      }
      busy_.store(false);
      if (hooks_.busyChanged) hooks_.busyChanged(false);
    }
    // After a job too: a firmware upgrade, say, may have changed the ports.
    pollOnce(job != nullptr);
    lock.lock();
  }
}
