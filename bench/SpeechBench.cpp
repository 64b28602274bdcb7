// The speech engine: a whole text rendered for the editor, and single waves
// as the audio thread asks for them while a speech table plays.
// Targets: renderText of a 2047-character text (the largest payload) in at
// most 100 ms; waveAt under 20 us a wave.
#include <benchmark/benchmark.h>

#include <array>
#include <string>

#include "core/model/Wavetable.h"
#include "core/speech/SpeechEngine.h"
#include "core/speech/SpeechPayload.h"

namespace {

// Ordinary prose, repeated up to the payload's 2047 characters.
std::string longText() {
  const std::string prose =
      "The quick brown fox jumps over the lazy dog while seven singers rehearse their evening song. "
      "Listen closely: every syllable becomes thirty-two waves, sung at whatever pitch you play. ";
  std::string text;
  while (text.size() < 2047) text += prose;
  text.resize(2047);
  return text;
}

void BM_RenderText2047(benchmark::State& state) {
  const std::string text = longText();
  SpeechEngine engine;
  int waves = 0;
  for (auto _ : state) {
    SpokenText spoken = renderText(engine, text.c_str());
    waves = spoken.sung ? spoken.sung->header.waveCount : -1;
    benchmark::DoNotOptimize(spoken.sung.get());
  }
  state.counters["waves"] = waves;
}
BENCHMARK(BM_RenderText2047)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Waves in playing order: a syllable's frames are built at its first wave.
void BM_WaveAtInOrder(benchmark::State& state) {
  SpeechEngine engine;
  std::array<char, 2048> phonemes{};
  engine.speak("Hello world, how are you today", phonemes.data(), static_cast<int>(phonemes.size()));
  std::array<std::int16_t, kSpeechWaveLength> out{};
  int w = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(engine.waveAt(w, out.data(), 0));
    benchmark::ClobberMemory();
    w = (w + 1) % engine.waveCount();
  }
}
BENCHMARK(BM_WaveAtInOrder)->Unit(benchmark::kMicrosecond);

// The worst case: every wave from another syllable than the last, so every
// call builds a syllable's frames.
void BM_WaveAtNewSyllable(benchmark::State& state) {
  SpeechEngine engine;
  std::array<char, 2048> phonemes{};
  engine.speak("Hello world, how are you today", phonemes.data(), static_cast<int>(phonemes.size()));
  std::array<std::int16_t, kSpeechWaveLength> out{};
  const int syllables = engine.syllableCount();
  int s = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(engine.waveAt(s * 32 + 16, out.data(), 0));
    benchmark::ClobberMemory();
    s = (s + 1) % syllables;
  }
}
BENCHMARK(BM_WaveAtNewSyllable)->Unit(benchmark::kMicrosecond);

}  // namespace
