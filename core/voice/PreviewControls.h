#pragma once
#include <atomic>

// The values of the editor's controls that the preview voice reads while it
// plays. The GUI thread writes a field when its control changes; the audio
// thread reads them once per block or buffer. Each field is one lock-free
// atomic word, so neither side ever waits for the other.
struct PreviewControls {
  // Wavetable voice: the preview panel's knobs and Keytrack button, the
  // wavetable panel's Quality choice (0 Smooth, 1 Harsh, 2 Brutal).
  std::atomic<float> position{0.0f};  // 0..1
  std::atomic<float> travel{0.0f};    // -1..1
  std::atomic<float> spectrum{0.0f};  // -1..1
  std::atomic<bool> keytrack{true};
  std::atomic<int> quality{0};

  // Sample player: the preview panel's Loop button and the sample display's
  // start and end markers (sample positions, negative when not placed), or
  // its selection when one is shown.
  std::atomic<bool> loop{false};
  std::atomic<float> startMarker{-1.0f};
  std::atomic<float> endMarker{-1.0f};
  std::atomic<bool> selectionVisible{false};
  std::atomic<float> selectionStart{0.0f};
  std::atomic<float> selectionEnd{0.0f};
};

static_assert(std::atomic<float>::is_always_lock_free && std::atomic<bool>::is_always_lock_free &&
                  std::atomic<int>::is_always_lock_free,
              "the audio thread must never wait on a lock to read a control");
