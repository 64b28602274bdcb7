// The device worker: the module found off the caller's thread, one job at a
// time, Cancel, and what it reports, over the in-memory module.
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "core/device/ProtocolConstants.h"
#include "core/device/SimulatedTransport.h"
#include "core/model/Wavetable.h"
#include "ports/device/DeviceWorker.h"
#include "tests/core/RecordingSink.h"

namespace {

// What the worker reported, kept under a lock for the test thread to wait on.
class Reports {
 public:
  DeviceWorker::Hooks hooks() {
    DeviceWorker::Hooks h;
    h.stateChanged = [this](const DeviceState& s) { note([&] { states.push_back(s); }); };
    h.busyChanged = [this](bool b) { note([&] { busy.push_back(b); }); };
    return h;
  }
  // Waits, without a time limit, until `done` holds.
  template <class Predicate>
  void waitUntil(Predicate done) {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return done(); });
  }
  template <class Change>
  void note(Change change) {
    {
      std::lock_guard lock(mutex);
      change();
      threads.push_back(std::this_thread::get_id());
    }
    changed.notify_all();
  }

  std::mutex mutex;
  std::condition_variable changed;
  std::vector<DeviceState> states;
  std::vector<bool> busy;
  std::vector<std::thread::id> threads;
};

// A sink that can be shared with the worker thread.
struct LockedSink : TransferSink {
  std::mutex mutex;
  RecordingSink inner;
  void logError(const char* file, int line, const char* function, const std::string& text) override {
    std::lock_guard lock(mutex);
    inner.logError(file, line, function, text);
  }
  void setStatus(const std::string& text) override {
    std::lock_guard lock(mutex);
    inner.setStatus(text);
  }
  void setProgress(int percent) override {
    {
      std::lock_guard lock(mutex);
      inner.setProgress(percent);
    }
    if (onProgress) onProgress();
  }
  std::function<void()> onProgress;  // on the worker thread, outside the lock
};

TEST(DeviceWorker, FindsTheModuleOnItsOwnThreadAndReportsTheState) {
  SimulatedTransport midi({}, 1);
  LockedSink sink;
  Reports reports;
  DeviceWorker worker(midi, sink, reports.hooks());
  reports.waitUntil([&] { return !reports.states.empty(); });
  std::lock_guard lock(reports.mutex);
  EXPECT_TRUE(reports.states[0].connected);
  EXPECT_EQ(reports.states[0].firmwareVersion, 0x0109);
  EXPECT_EQ(reports.states[0].inputPortName, "ZT3 Simulator:MIDI out");
  EXPECT_EQ(reports.threads[0] == std::this_thread::get_id(), false) << "the search ran on the worker's thread";
}

TEST(DeviceWorker, OneJobAtATimeAndCancelStopsATransferBetweenChunks) {
  SimulatedTransport midi;
  LockedSink sink;
  Reports reports;
  DeviceWorker worker(midi, sink, reports.hooks());
  reports.waitUntil([&] { return !reports.states.empty() && reports.states.back().connected; });

  // The first job holds the worker until the test lets it go.
  std::mutex gate;
  std::unique_lock held(gate);
  bool entered = false;
  ASSERT_TRUE(worker.start([&](DeviceLink&, WavetableTransfer&) {
    reports.note([&] { entered = true; });
    std::lock_guard wait(gate);
  }));
  EXPECT_TRUE(worker.busy());
  int secondRan = 0;
  EXPECT_FALSE(worker.start([&](DeviceLink&, WavetableTransfer&) { ++secondRan; })) << "queued behind the first";
  reports.waitUntil([&] { return entered; });
  EXPECT_FALSE(worker.start([&](DeviceLink&, WavetableTransfer&) { ++secondRan; })) << "while the first runs";
  held.unlock();
  reports.waitUntil([&] { return reports.busy.size() == 2; });
  EXPECT_EQ(secondRan, 0);
  EXPECT_EQ(reports.busy, (std::vector<bool>{true, false}));

  // A send that is cancelled after a few chunks stops there.
  auto table = std::make_unique<Wavetable>();
  table->header.waveCount = 64;
  table->header.waveLength = 256;
  ASSERT_EQ(table->reserve(), 0);
  table->length = static_cast<unsigned>(table->dataSize());
  // The progress after the first chunk (the gauge starts at 0 before it)
  // waits until the test has pressed Cancel.
  std::mutex cancelGate;
  std::unique_lock cancelHeld(cancelGate);
  bool started = false;
  int progressCalls = 0;  // worker thread
  sink.onProgress = [&] {
    if (++progressCalls != 2) return;
    reports.note([&] { started = true; });
    std::lock_guard wait(cancelGate);
  };
  bool sent = true, cancelled = false;
  ASSERT_TRUE(worker.start([&](DeviceLink&, WavetableTransfer& transfer) {
    WavetableHeader readBack{};
    const bool ok = transfer.sendWavetable(kSlotKindUser, 6, *table, readBack);
    reports.note([&] {
      sent = ok;
      cancelled = transfer.wasCancelled();
    });
  }));
  reports.waitUntil([&] { return started; });
  worker.cancel();
  cancelHeld.unlock();
  reports.waitUntil([&] { return reports.busy.size() == 4; });
  EXPECT_FALSE(sent);
  EXPECT_TRUE(cancelled);
  EXPECT_EQ(midi.received("F0 3E 1A 7F 13"), 1) << "the chunk under way, then no more";
  EXPECT_EQ(midi.received("F0 3E 1A 7F 11"), 0);
  std::lock_guard lock(sink.mutex);
  EXPECT_EQ(sink.inner.statuses.back(), "Slot U6 is incomplete");
}

TEST(DeviceWorker, TellsWhenAJobLeftTheModuleInItsBootloaderAndBack) {
  SimulatedTransport midi;
  LockedSink sink;
  Reports reports;
  DeviceWorker worker(midi, sink, reports.hooks());
  reports.waitUntil([&] { return !reports.states.empty() && reports.states.back().connected; });
  {
    std::lock_guard lock(reports.mutex);
    EXPECT_TRUE(reports.states.back().ready());
  }
  ASSERT_TRUE(worker.start([](DeviceLink& link, WavetableTransfer&) { link.enterBootloader(); }));
  reports.waitUntil([&] { return reports.states.back().bootloader; });
  EXPECT_FALSE(worker.state().ready()) << "no slots while the bootloader runs";
  EXPECT_TRUE(worker.state().connected);
  reports.waitUntil([&] { return !worker.busy(); });
  ASSERT_TRUE(worker.start([](DeviceLink& link, WavetableTransfer&) { link.leaveBootloader(); }));
  reports.waitUntil([&] { return reports.states.back().ready(); });
}

}  // namespace
