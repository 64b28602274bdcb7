#include "core/speech/SpeechEngine.h"

#include <algorithm>
#include <thread>

#include "core/dsp/WavetableOperations.h"
#include "core/model/Wavetable.h"
#include "core/speech/SyllableTiming.h"
#include "core/speech/TextToPhonemes.h"
#include "core/speech/WaveLevel.h"

namespace {

// The loudest sample of a text's waves: 1 dB below full scale, whatever the
// text, so that every sung table plays at the same level with room left
// for the preview's interpolation.
constexpr double kSpeechPeak = 29205.0;

}  // namespace

static_assert(std::atomic<bool>::is_always_lock_free, "the audio thread must never wait on the engine");

// The GUI thread's hold on the engine: waits for a wave in progress on the
// audio thread to finish, then keeps the audio thread out until released.
class SpeechEngine::Hold {
 public:
  explicit Hold(std::atomic<bool>& busy) : busy_(busy) {
    while (busy_.exchange(true, std::memory_order_acquire)) std::this_thread::yield();
  }
  ~Hold() { busy_.store(false, std::memory_order_release); }
  Hold(const Hold&) = delete;
  Hold& operator=(const Hold&) = delete;

 private:
  std::atomic<bool>& busy_;
};

void SpeechEngine::prepare(const char* phonemes) {
  Hold hold(busy_);
  parsePhonemes(phonemes, list_);
  rewriteAllophones(list_);
  spreadStress(list_);
  splitStops(list_);
  assignLengths(list_);
  buildSyllables();
  expandedSyllable_ = kNoSyllable;
  measureGain();
}

void SpeechEngine::speak(const char* text, char* phonemeBuffer, int size, const UserDictionary* dictionary) {
  textToPhonemes(text, phonemeBuffer, size, dictionary);
  prepare(phonemeBuffer);
}

void SpeechEngine::buildSyllables() {
  int sum = 0;
  int count = 0;
  while (count < kMaxSyllables) {
    const int a = syllableLength(list_.data() + sum);
    if (a <= 0) break;
    syllableStart_[static_cast<std::size_t>(count)] = static_cast<std::uint16_t>(sum);
    fitSyllable(list_.data() + sum, a, kFramesPerSyllable);
    sum += a;
    ++count;
  }
  syllableStart_[static_cast<std::size_t>(count)] = static_cast<std::uint16_t>(sum);
  syllableCount_ = static_cast<std::uint8_t>(count);
  waveCount_ = count * kFramesPerSyllable;
}

void SpeechEngine::measureGain() {
  // A copy of the noise state: the next rendering of the text draws the same
  // noise, so its loudest sample lands exactly on the target.
  NoiseState noise = noise_;
  std::array<std::int16_t, kSpeechWaveLength> wave{};
  gain_ = 1.0;
  int peak = 0;
  for (int w = 0; w < waveCount_; ++w) {
    renderWave(w, noise, wave.data());
    peak = std::max(peak, wavePeak(wave.data()));
  }
  if (peak > 0) gain_ = kSpeechPeak / peak;
}

int SpeechEngine::waveAt(int w, std::int16_t* out, int /*level*/) {
  if (busy_.exchange(true, std::memory_order_acquire)) return 0;
  renderWave(w, noise_, out);
  busy_.store(false, std::memory_order_release);
  return 1;
}

void SpeechEngine::renderWave(int w, NoiseState& noise, std::int16_t* out) {
  const int s = w / kFramesPerSyllable;
  if (w < 0 || s >= syllableCount_) {
    buildFrames(list_.data(), 0, frames_);
    expandedSyllable_ = kNoSyllable;
  } else if (s != expandedSyllable_) {
    const int first = syllableStart_[static_cast<std::size_t>(s)];
    const int end = syllableStart_[static_cast<std::size_t>(s) + 1];
    buildFrames(list_.data() + first, end - first, frames_);
    expandedSyllable_ = static_cast<std::uint8_t>(s);
  }
  const int frame = w < 0 ? 0 : w % kFramesPerSyllable;
  renderFrame(frames_[static_cast<std::size_t>(frame)], noise, out);
  scaleWave(out, gain_);
}

std::unique_ptr<Wavetable> SpeechEngine::renderSpeechWavetable() {
  auto table = std::make_unique<Wavetable>();
  Hold hold(busy_);
  table->header.waveCount = static_cast<std::uint16_t>(waveCount_);
  table->header.waveLength = kSpeechWaveLength;
  table->header.flags = 0;
  if (table->reserve() != 0) return nullptr;
  table->length = static_cast<unsigned>(table->dataSize());
  // A full-wave block holds the levels, then the wave.
  for (int i = 0; i < waveCount_; ++i) renderWave(i, noise_, table->block(i) + kSpeechWaveLength);
  prepareLevels(*table);
  return table;
}
