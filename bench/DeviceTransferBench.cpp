// Sending and then receiving a full user slot (262144 bytes, 2048 chunks each
// way) through JACK with zt3-sim as the module. Run under
// scripts/with-jack.sh (`make bench` does, with a 128-frame period).
// Counters: seconds per round trip of the slot, milliseconds per chunk, the
// share of the time the editor side spends outside its waits for replies,
// and the CPU time of this process during the transfer. The arguments are the
// link's wait policy: milliseconds of spinning at the start of each wait, and
// the pause between empty polls after that in microseconds (0: none).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <random>

#include "core/device/DeviceLink.h"
#include "core/device/WavetableTransfer.h"
#include "ports/midi/RtMidiTransport.h"
#include "tests/tools/SimProcess.h"

namespace {

double cpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         1e-6 * static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

void BM_FullUserSlotSendAndReceive(benchmark::State& state) {
  SimProcess sim;
  if (!sim.ready()) {
    state.SkipWithError("zt3-sim did not start (run under scripts/with-jack.sh)");
    return;
  }
  TransferSink quiet;
  RtMidiTransport midi;
  DeviceLink link{midi};
  link.setSink(&quiet);
  link.setWaitPolicy(std::chrono::milliseconds(state.range(0)), std::chrono::microseconds(state.range(1)));
  link.poll(true);
  if (!link.isConnected()) {
    state.SkipWithError("no module found");
    return;
  }
  WavetableTransfer transfer(link);
  std::vector<std::uint8_t> data(kUserSlotBytes), back(kUserSlotBytes);
  std::mt19937 rng(7);
  for (auto& b : data) b = static_cast<std::uint8_t>(rng());

  double seconds = 0, outside = 0, cpu = 0;
  for (auto _ : state) {
    const auto waitedBefore = link.waitTime();
    const double cpuBefore = cpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    const bool ok = transfer.writeWavetableData(kSlotKindUser, 0, data.data(), kUserSlotBytes) &&
                    transfer.readWavetableData(kSlotKindUser, 0, back.data(), kUserSlotBytes);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    if (!ok || back != data) state.SkipWithError("the transfer failed");
    const std::chrono::duration<double> waited = link.waitTime() - waitedBefore;
    seconds += elapsed.count();
    outside += elapsed.count() - waited.count();
    cpu += cpuSeconds() - cpuBefore;
  }
  const double n = static_cast<double>(state.iterations());
  constexpr double kChunks = 2.0 * kUserSlotBytes / kChunkSize;
  state.counters["seconds"] = seconds / n;
  state.counters["ms_per_chunk"] = 1000.0 * seconds / n / kChunks;
  state.counters["outside_wait_pct"] = 100.0 * outside / seconds;
  state.counters["cpu_seconds"] = cpu / n;
}
BENCHMARK(BM_FullUserSlotSendAndReceive)
    ->Args({0, 0})    // spin all the time
    ->Args({0, 50})   // the link's default: pause from the start
    ->Args({10, 50})  // spin 10 ms, then pause
    ->Iterations(1)
    ->Repetitions(3)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace
