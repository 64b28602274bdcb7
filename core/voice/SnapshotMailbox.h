#pragma once
#include <array>
#include <atomic>
#include <cstddef>
#include <memory>

// Hands immutable snapshots of an object (a wavetable, a sample) from the GUI
// thread to the audio thread without a lock, and brings back the ones the
// audio thread let go of, so that memory is only ever freed on the GUI
// thread.
//
// The GUI thread posts the newest snapshot into a single slot; a snapshot
// posted over one the audio thread has not taken yet is simply dropped. The
// audio thread adopts the slot's content at a block boundary and pushes the
// snapshot it played until then into a small return ring, which the GUI
// thread empties. While the ring is full the audio thread keeps its snapshot
// and adopts at a later block: it never waits and never frees.
template <class T>
class SnapshotMailbox {
 public:
  using Pointer = std::shared_ptr<const T>;

  SnapshotMailbox() = default;
  SnapshotMailbox(const SnapshotMailbox&) = delete;
  SnapshotMailbox& operator=(const SnapshotMailbox&) = delete;
  // Once no audio thread runs any more.
  ~SnapshotMailbox() {
    collect();
    delete pending_.exchange(nullptr);
    delete current_;
  }

  // GUI thread: the snapshot the audio thread takes at its next block (null:
  // nothing to play). Frees what came back meanwhile.
  void post(Pointer snapshot) {
    delete pending_.exchange(new Box{std::move(snapshot)}, std::memory_order_acq_rel);
    collect();
  }

  // GUI thread: frees the snapshots the audio thread has let go of.
  void collect() {
    std::size_t read = returnRead_.load(std::memory_order_relaxed);
    const std::size_t written = returnWrite_.load(std::memory_order_acquire);
    for (; read != written; ++read) {
      Box*& slot = returned_[read % kReturnSlots];
      delete slot;
      slot = nullptr;
    }
    returnRead_.store(read, std::memory_order_release);
  }

  // Audio thread: takes a posted snapshot when there is one and room to
  // return the old one. True when the current snapshot changed.
  bool adopt() {
    if (pending_.load(std::memory_order_relaxed) == nullptr) return false;
    const std::size_t write = returnWrite_.load(std::memory_order_relaxed);
    if (current_ && write - returnRead_.load(std::memory_order_acquire) == kReturnSlots) return false;
    Box* box = pending_.exchange(nullptr, std::memory_order_acq_rel);
    if (!box) return false;
    if (current_) {
      returned_[write % kReturnSlots] = current_;
      returnWrite_.store(write + 1, std::memory_order_release);
    }
    current_ = box;
    return true;
  }

  // Audio thread: the snapshot adopted last, or null.
  const T* current() const { return current_ ? current_->value.get() : nullptr; }

 private:
  struct Box {
    Pointer value;
  };
  static constexpr std::size_t kReturnSlots = 16;

  std::atomic<Box*> pending_{nullptr};
  Box* current_ = nullptr;  // audio thread
  std::array<Box*, kReturnSlots> returned_{};
  std::atomic<std::size_t> returnWrite_{0};  // advanced by the audio thread
  std::atomic<std::size_t> returnRead_{0};   // advanced by the GUI thread
};
