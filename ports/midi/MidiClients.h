#pragma once
#include <cstdint>
#include <memory>

#include "ports/jack/JackClients.h"

// One RtMidi object whose client libjack may discard under it (see
// jackclients): once it has, the object is let go without another call.
template <class Object>
class MidiClient {
 public:
  MidiClient() = default;
  // Made under jackclients::lock(), so that no discard falls between the
  // object's open and the count taken here.
  explicit MidiClient(std::unique_ptr<Object> object)
      : object_(std::move(object)), discards_(jackclients::discards()) {}
  ~MidiClient() { reset(); }
  MidiClient(const MidiClient&) = delete;
  MidiClient& operator=(const MidiClient&) = delete;

  // The object; null when there is none or its client has been discarded.
  // A discarded object is let go: its memory stays, its client is gone.
  Object* get() {
    if (object_ && discards_ != jackclients::discards()) {
      static_cast<void>(object_.release());
      lost_ = true;
    }
    return object_.get();
  }
  // The object was let go because its client was discarded.
  bool lost() {
    get();
    return lost_;
  }
  // A call into the object may open its client anew (RtMidi does when the
  // first open failed); a discard during that call left this client whole.
  void keepAfterOpen(std::uint64_t discardsBefore) {
    if (object_ && discards_ == discardsBefore) discards_ = jackclients::discards();
  }
  void reset() {
    const auto lock = jackclients::lock();
    if (get()) object_.reset();
  }

 private:
  std::unique_ptr<Object> object_;
  std::uint64_t discards_ = 0;
  bool lost_ = false;
};
