// What a minute-long recording's conversion costs the window: it runs on a
// thread of its own, so the window's thread must stay free to repaint and to
// take the user's clicks. Measured in the main window on the X server of
// scripts/with-xvfb.sh:
// - the longest turn of the window's event loop while the conversion runs
//   (what a user would feel as a stall) and the whole conversion's time.
// How long Cancel holds the window is measured in S2WBench.
#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/choice.h>
#include <wx/init.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "app/EditorFrame.h"
#include "app/controls/SamplePanel.h"
#include "bench/GuiBenchSupport.h"
#include "bench/RecordingLike.h"
#include "core/device/SimulatedTransport.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kSeconds = 60;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// The minute of sound as the WAV file a user imports.
std::string minuteFile() {
  const auto path = std::filesystem::temp_directory_path() / "zt3-bench-minute.wav";
  auto sample = recordingLike(kSeconds);
  if (!sample) return {};
  sample->setPath(path.string());
  return sample->writeWav() == 0 ? path.string() : std::string{};
}

struct Window {
  SimulatedTransport midi{SimOptions{}, 0};
  EditorFrame* frame = nullptr;
  Window() {
    frame = new EditorFrame(midi);
    frame->Show();
  }
  ~Window() { destroyAndWait(frame); }
  SamplePanel& panel() const { return *frame->samplePanel(); }
  // Waves of 256 samples, 128 of them: the table fits a user slot, so no
  // message about its size waits for an answer.
  void setUp(int algorithm) const {
    panel().algorithmChoice()->SetSelection(algorithm);
    panel().lengthChoice()->SetStringSelection("256");
    panel().countField()->ChangeValue("128");
  }
  // Runs the event loop until `done`; the longest single turn, in seconds.
  template <class Predicate>
  double turnUntil(Predicate done) const {
    double longest = 0;
    while (!done()) {
      const auto start = Clock::now();
      wxTheApp->Yield(true);
      longest = std::max(longest, secondsSince(start));
      wxMilliSleep(1);
    }
    return longest;
  }
};

void BM_MinuteConversionInTheWindow(benchmark::State& state) {
  const std::string file = minuteFile();
  if (file.empty()) return state.SkipWithError("cannot write the recording");
  Window w;
  w.setUp(static_cast<int>(state.range(0)));
  double longestTurn = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    w.frame->importSampleFile(file);
    if (!w.panel().converting()) return state.SkipWithError("the import started no conversion");
    longestTurn = std::max(longestTurn, w.turnUntil([&] { return !w.panel().converting(); }));
    state.SetIterationTime(secondsSince(start));
    if (!w.frame->currentWavetable()) return state.SkipWithError("no wavetable came out");
  }
  state.counters["longest_turn_ms"] = 1e3 * longestTurn;
}
BENCHMARK(BM_MinuteConversionInTheWindow)
    ->ArgName("algorithm")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return runGuiBenchmarks(argc, argv); }
