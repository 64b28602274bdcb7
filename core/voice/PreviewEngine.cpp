#include "core/voice/PreviewEngine.h"

#include <algorithm>
#include <chrono>
#include <thread>

static_assert(std::atomic<std::int32_t>::is_always_lock_free && std::atomic<std::int64_t>::is_always_lock_free,
              "the engine's shared words must be lock-free");

PreviewEngine::PreviewEngine(const PreviewControls& controls) : controls_(controls) {}

int PreviewEngine::play(int command, int note) {
  note_.store(note);
  command_.store(command);
  const int state = state_.load();
  if (state != ENGINE_IDLE) rate_.store(-kFadeRate);
  return state;
}

bool PreviewEngine::stopAndWait(const std::function<void()>& processPendingEvents) {
  // Replacing the pending command withdraws a start that the audio thread
  // has not taken yet; one it has taken shows as ENGINE_STARTING (marked
  // before the take), so the loop below waits for that sound too.
  note_.store(0);
  command_.store(PREVIEW_RELEASE);
  const auto begin = std::chrono::steady_clock::now();
  for (bool first = true;; first = false) {
    // Stopped at once means no sound to wait for; a sound that fades out
    // passes through stopped to idle, which takes the withdrawal.
    const int state = state_.load();
    if (state == ENGINE_IDLE || (first && state == ENGINE_STOPPED)) return true;
    // On every round: a start under way when the wait began sets the rate
    // upwards after our first store.
    rate_.store(-kFadeRate);
    if (processPendingEvents) processPendingEvents();
    if (std::chrono::steady_clock::now() - begin > std::chrono::milliseconds(kStopTimeoutMs)) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void PreviewEngine::renderCallback(std::int16_t* buffer, int count, void* engine) {
  static_cast<PreviewEngine*>(engine)->render(buffer, count);
}

int PreviewEngine::startPending(int state) {
  const int command = command_.exchange(0);
  const int note = note_.load();
  switch (command) {
    case PREVIEW_WAVETABLE:
      if (!wavetable_.current()) return state;
      waveOscillator_.noteStart(*wavetable_.current(), note);
      break;
    case PREVIEW_SINE:
      sine_.start(note);
      break;
    case PREVIEW_SAMPLE:
      if (!sample_.current()) return state;
      samplePlayer_.start(*sample_.current(), note);
      break;
    default:
      return ENGINE_IDLE;
  }
  rate_.store(kFadeRate);
  return command;
}

void PreviewEngine::render(std::int16_t* buffer, int count) {
  const int frames = count / 2;
  int state = state_.load();
  sample_.adopt();
  // A note that sounds glides onto a new table; an idle voice picks it up
  // with its next note.
  if (wavetable_.adopt()) {
    wavetablesTaken_.fetch_add(1, std::memory_order_release);
    if (state == PREVIEW_WAVETABLE && wavetable_.current()) waveOscillator_.changeTable(*wavetable_.current());
  }
  if (state == ENGINE_STOPPED || state == ENGINE_IDLE) {
    state_.store(ENGINE_STARTING);
    state = startPending(state);
    state_.store(state);
    // A key pressed while the start was under way found the engine neither
    // idle nor fading: fade out now so that its command is taken next.
    if (command_.load() != 0 && state != ENGINE_IDLE && state != ENGINE_STOPPED) rate_.store(-kFadeRate);
  }
  if (state == ENGINE_IDLE) {
    std::fill(buffer, buffer + count, std::int16_t{0});
    return;
  }

  // Every source renders mono into the first half of the buffer; the
  // envelope is applied there, then the frames are spread to both channels.
  std::int16_t* mono = buffer;
  int rendered = 0;
  switch (state) {
    case PREVIEW_SAMPLE:
      rendered = renderSample(mono, frames);
      break;
    case PREVIEW_WAVETABLE:
      rendered = renderWavetable(mono, frames);
      break;
    case PREVIEW_SINE:
      sine_.render(mono, frames);
      rendered = frames;
      break;
    default:
      break;
  }
  const bool ended = rendered < frames;
  std::fill(mono + rendered, mono + frames, std::int16_t{0});
  applyEnvelope(mono, frames);
  // From the last frame down, so no mono frame is overwritten before it is read.
  for (int i = frames - 1; i >= 0; --i) buffer[2 * i] = buffer[2 * i + 1] = mono[i];
  if (count & 1) buffer[count - 1] = 0;

  if (level_.load() == 0 || ended) state_.store(ENGINE_STOPPED);
}

void PreviewEngine::applyEnvelope(std::int16_t* mono, int frames) {
  const std::int32_t rate = rate_.load();
  std::int32_t level = level_.load();
  for (int i = 0; i < frames; ++i) {
    // A negative sum means the level passed full scale going up or zero
    // going down.
    level = static_cast<std::int32_t>(static_cast<std::uint32_t>(level) + static_cast<std::uint32_t>(rate));
    int gain;
    if (level < 0) {
      level = rate > 0 ? INT32_MAX : 0;
      gain = rate > 0 ? 32767 : 0;
    } else {
      gain = level >> 16;
    }
    mono[i] = static_cast<std::int16_t>((gain * mono[i]) >> 15);
  }
  level_.store(level);
}

int PreviewEngine::renderWavetable(std::int16_t* out, int frames) {
  if (!wavetable_.current()) return 0;
  int done = 0;
  while (done < frames) {
    if (blockRead_ == WaveOscillator::kBlockFrames) {
      waveOscillator_.setPosition(controls_.position.load(std::memory_order_relaxed));
      waveOscillator_.setSpectrum(controls_.spectrum.load(std::memory_order_relaxed));
      waveOscillator_.setTravel(controls_.travel.load(std::memory_order_relaxed));
      waveOscillator_.setQuality(controls_.quality.load(std::memory_order_relaxed));
      waveOscillator_.setKeytrack(controls_.keytrack.load(std::memory_order_relaxed) ? 1.0f : 0.0f);
      waveOscillator_.derive();
      waveOscillator_.renderBlock(block_.data());
      blockRead_ = 0;
    }
    const int n = std::min(frames - done, WaveOscillator::kBlockFrames - blockRead_);
    std::copy_n(block_.data() + blockRead_, n, out + done);
    blockRead_ += n;
    done += n;
  }
  return done;
}

int PreviewEngine::renderSample(std::int16_t* out, int frames) {
  const Sample* sample = sample_.current();
  if (!sample) return 0;
  const bool selection = controls_.selectionVisible.load(std::memory_order_relaxed);
  const float a = selection ? controls_.selectionStart.load(std::memory_order_relaxed)
                            : controls_.startMarker.load(std::memory_order_relaxed);
  const float b = selection ? controls_.selectionEnd.load(std::memory_order_relaxed)
                            : controls_.endMarker.load(std::memory_order_relaxed);
  samplePlayer_.setRegion(a, b, sample->length);
  samplePlayer_.setLoop(controls_.loop.load(std::memory_order_relaxed));
  const int rendered = samplePlayer_.render(*sample, out, frames);
  samplePosition_.store(samplePlayer_.position());
  return rendered;
}
