// A change of the document reaching the preview voice: what the GUI thread
// pays to hand over a snapshot (a copy of the table), and how long after the
// change the audio thread plays it. Target: the voice plays the new table
// from the next audio block (1024 frames, 23.2 ms at 44100 Hz).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "core/document/Document.h"
#include "core/model/Wavetable.h"
#include "core/voice/PreviewEngine.h"

namespace {

constexpr int kBlockFrames = 1024;
constexpr auto kBlockPeriod = std::chrono::nanoseconds(1'000'000'000LL * kBlockFrames / 44100);

std::unique_ptr<Wavetable> table(int waves, int length) {
  auto t = std::make_unique<Wavetable>();
  t->header.waveCount = static_cast<std::uint16_t>(waves);
  t->header.waveLength = static_cast<std::uint16_t>(length);
  if (t->reserve() != 0) return nullptr;
  t->length = static_cast<unsigned>(t->dataSize());
  for (unsigned i = 0; i < t->length; ++i) t->data()[i] = static_cast<std::uint8_t>(i * 13);
  return t;
}

// GUI thread: an edit of the whole table, as the voice hears of it.
void BM_EditReachesTheVoice_GuiThread(benchmark::State& state) {
  PreviewControls controls;
  PreviewEngine engine(controls);
  Document document;
  document.attachVoice(&engine);
  document.setWavetable(table(static_cast<int>(state.range(0)), static_cast<int>(state.range(1))));
  std::vector<std::int16_t> buffer(2 * kBlockFrames);
  for (auto _ : state) {
    document.wavetableEdited();
    state.PauseTiming();
    engine.render(buffer.data(), 2 * kBlockFrames);  // the audio thread takes it, as it would
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * document.wavetable()->length);
  document.attachVoice(nullptr);
}
// 64 waves of 256, a full user slot (128 x 1024 bytes), the largest table (4096 x 1024 samples).
BENCHMARK(BM_EditReachesTheVoice_GuiThread)
    ->Args({64, 256})
    ->Args({128, 512})
    ->Args({4096, 1024})
    ->Unit(benchmark::kMicrosecond);

// Wall time from an edit on the GUI thread to the audio thread playing it,
// with the audio thread rendering a block every 23.2 ms as a sound card
// asks for them. Counters: the mean and the longest of these times in audio
// blocks.
void BM_EditReachesTheVoice_Latency(benchmark::State& state) {
  PreviewControls controls;
  PreviewEngine engine(controls);
  Document document;
  document.attachVoice(&engine);
  document.setWavetable(table(128, 512));
  engine.play(PREVIEW_WAVETABLE, 60);
  std::atomic<bool> quit{false};
  std::thread audio([&] {
    std::vector<std::int16_t> buffer(2 * kBlockFrames);
    auto next = std::chrono::steady_clock::now();
    while (!quit.load()) {
      engine.render(buffer.data(), 2 * kBlockFrames);
      next += kBlockPeriod;
      std::this_thread::sleep_until(next);
    }
  });
  double total = 0, longest = 0;
  int edit = 0;
  for (auto _ : state) {
    // Edits come at any moment within a block.
    std::this_thread::sleep_for(kBlockPeriod * (edit++ % 8) / 8);
    const unsigned before = engine.wavetablesTaken();
    const auto start = std::chrono::steady_clock::now();
    document.wavetableEdited();
    while (engine.wavetablesTaken() == before) std::this_thread::sleep_for(std::chrono::microseconds(50));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(seconds);
    total += seconds;
    longest = std::max(longest, seconds);
    engine.collectRetired();
  }
  quit = true;
  audio.join();
  const double block = std::chrono::duration<double>(kBlockPeriod).count();
  state.counters["blocks"] = total / static_cast<double>(state.iterations()) / block;
  state.counters["max_blocks"] = longest / block;
  document.attachVoice(nullptr);
}
BENCHMARK(BM_EditReachesTheVoice_Latency)->UseManualTime()->Iterations(40)->Unit(benchmark::kMillisecond);

}  // namespace
