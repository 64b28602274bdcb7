#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "core/device/DeviceLink.h"
#include "core/device/TransferSink.h"
#include "core/device/WavetableTransfer.h"

// What the owner of a device worker knows of the module.
struct DeviceState {
  bool connected = false;
  // The module runs its bootloader: it keeps no slots then, and only a
  // firmware upgrade may talk to it.
  bool bootloader = false;
  int firmwareVersion = 0;
  std::string inputPortName = "None";
  std::string outputPortName = "None";
  bool operator==(const DeviceState&) const = default;
  // Slots may be read and written.
  bool ready() const { return connected && !bootloader; }
};

// The one owner of the device link: a thread of its own searches the MIDI
// ports for the module, polls them, and runs the jobs it is given
// (transfers, backups, the firmware upgrade, the calibration) one at a time,
// so that no window waits for the module. The link and its transfers are
// touched on this thread only.
//
// Everything the worker reports (status, progress, errors through the sink;
// a changed device state; the end of a job) is called on the worker thread:
// the owner passes it on to its own thread.
class DeviceWorker {
 public:
  using Job = std::function<void(DeviceLink& link, WavetableTransfer& transfer)>;

  struct Hooks {
    // The module came or went (or its ports changed).
    std::function<void(const DeviceState&)> stateChanged;
    // A job was accepted (on the thread that called start) or ended (on
    // the worker thread): busy or not.
    std::function<void(bool busy)> busyChanged;
  };

  // sink: where the link and the transfers report; it must take calls from
  // the worker thread. The search starts at once.
  DeviceWorker(MidiTransport& transport, TransferSink& sink, Hooks hooks,
               std::chrono::milliseconds pollInterval = std::chrono::milliseconds(500));
  // Cancels a running job or search and waits for the thread to end.
  ~DeviceWorker();
  DeviceWorker(const DeviceWorker&) = delete;
  DeviceWorker& operator=(const DeviceWorker&) = delete;

  // Any thread: the next poll searches every port again (Scan Devices),
  // however many times it was asked before.
  void rescan();
  // Any thread: runs the job next. False, and the job is dropped, while
  // another one is waiting or running: one operation at a time.
  bool start(Job job);
  // Any thread: asks the running job to stop at its next chunk.
  void cancel() { cancel_.store(true); }
  bool busy() const { return busy_.load(); }
  DeviceState state() const;

 private:
  // The owner's sink, with the cancel request of this worker.
  class Sink : public TransferSink {
   public:
    Sink(TransferSink& target, const std::atomic<bool>& cancel) : target_(target), cancel_(cancel) {}
    void logError(const char* file, int line, const char* function, const std::string& text) override {
      target_.logError(file, line, function, text);
    }
    void setStatus(const std::string& text) override { target_.setStatus(text); }
    void showProgress(bool shown) override { target_.showProgress(shown); }
    void setProgress(int percent) override { target_.setProgress(percent); }
    void setBusy(bool busy) override { target_.setBusy(busy); }
    bool cancelRequested() override { return cancel_.load() || target_.cancelRequested(); }

   private:
    TransferSink& target_;
    const std::atomic<bool>& cancel_;
  };

  void run();
  // afterJob: the job may have moved the module into or out of its
  // bootloader without any port changing.
  void pollOnce(bool afterJob);

  std::atomic<bool> cancel_{false};
  Sink sink_;
  DeviceLink link_;
  WavetableTransfer transfer_{link_};
  Hooks hooks_;
  const std::chrono::milliseconds pollInterval_;

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  Job pending_;         // guarded by mutex_
  bool quit_ = false;   // guarded by mutex_
  bool rescan_ = true;  // guarded by mutex_; the first poll searches
  DeviceState state_;   // guarded by mutex_
  std::atomic<bool> busy_{false};
  std::thread thread_;  // last: starts once everything above is made
};
