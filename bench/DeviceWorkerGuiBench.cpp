// What device work costs the window's own thread now that a worker owns the
// link: the time the GUI thread spends on the reports of one polled period
// and of one data chunk, measured as the time it spends handling the events
// the worker posts. Target: under 1 ms each. Runs the main window on the X
// server of scripts/with-xvfb.sh with the module simulated in memory.
#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/init.h>
#include <wx/utils.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "app/EditorFrame.h"
#include "bench/GuiBenchSupport.h"
#include "core/device/ProtocolConstants.h"
#include "core/device/SimulatedTransport.h"
#include "core/model/Wavetable.h"

namespace {

using Clock = std::chrono::steady_clock;

// A state folder whose user slot 3 holds a full slot of data.
std::string fullSlotState() {
  const auto dir = std::filesystem::temp_directory_path() / "zt3-bench-module";
  std::filesystem::create_directories(dir);
  WavetableHeader header{};
  std::memcpy(header.name, "Full", 4);
  header.waveCount = 128;
  header.waveLength = 512;
  std::ofstream out(dir / "U3.slot", std::ios::binary);
  out.write(reinterpret_cast<const char*>(&header), sizeof header);
  const std::string data(kUserSlotBytes, 'x');
  out.write(data.data(), static_cast<std::streamsize>(data.size()));
  return dir.string();
}

// Handles the window's pending events until `done`; the seconds spent doing so.
template <class Predicate>
double handleEventsUntil(Predicate done) {
  double busy = 0;
  while (!done()) {
    const auto start = Clock::now();
    wxTheApp->ProcessPendingEvents();
    busy += std::chrono::duration<double>(Clock::now() - start).count();
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  const auto start = Clock::now();
  wxTheApp->ProcessPendingEvents();
  return busy + std::chrono::duration<double>(Clock::now() - start).count();
}

struct Window {
  SimOptions options;
  std::unique_ptr<SimulatedTransport> midi;
  EditorFrame* frame = nullptr;
  Window() {
    options.stateDir = fullSlotState();
    midi = std::make_unique<SimulatedTransport>(options, 2);
    frame = new EditorFrame(*midi);
    handleEventsUntil([&] { return frame->deviceState().connected; });
  }
  ~Window() {
    // The window goes before the transport it searches.
    destroyAndWait(frame);
  }
};

void BM_GuiThreadPerChunk(benchmark::State& state) {
  Window w;
  const int chunks = kUserSlotBytes / kChunkSize;
  double perChunk = 0;
  for (auto _ : state) {
    std::atomic<bool> received{false};
    const auto start = Clock::now();
    w.frame->deviceWorker().start([&](DeviceLink&, WavetableTransfer& transfer) {
      Wavetable table;
      received = transfer.receiveWavetable(kSlotKindUser, 3, table);
    });
    const double gui = handleEventsUntil([&] { return !w.frame->deviceWorker().busy(); });
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    if (!received) state.SkipWithError("the slot did not arrive");
    perChunk += gui / chunks;
  }
  state.counters["gui_us_per_chunk"] = 1e6 * perChunk / static_cast<double>(state.iterations());
}
BENCHMARK(BM_GuiThreadPerChunk)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// Every poll period with a change of the module's state (it comes and goes),
// the worst case for the window: status line and commands follow each one.
void BM_GuiThreadPerPoll(benchmark::State& state) {
  Window w;
  double perPoll = 0;
  bool present = true;
  for (auto _ : state) {
    present = !present;
    w.midi->setModulePresent(present);
    const auto start = Clock::now();
    const double gui = handleEventsUntil([&] { return w.frame->deviceState().connected == present; });
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    perPoll += gui;
  }
  state.counters["gui_us_per_poll"] = 1e6 * perPoll / static_cast<double>(state.iterations());
}
BENCHMARK(BM_GuiThreadPerPoll)->UseManualTime()->Iterations(6)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return runGuiBenchmarks(argc, argv); }
