#pragma once
#include <cstdint>
#include <memory>
#include <mutex>

// libjack keeps the clients of a process in one table. Once the server has
// dropped one of them (a stalled cycle, a refused open), the next client the
// process opens makes libjack close and delete every client still in that
// table, behind the back of the library objects that hold them. A later
// call into such an object, its destruction included, reads a deleted
// client and can crash the process. The watch below notices libjack doing
// so, and MidiClient lets go of every object made before that moment
// without another call into it.
namespace midiclients {

// Starts the watch (once; before the process's first client). Every message
// of libjack still reaches standard error as before.
void watchLibrary();
// Held around every call that opens, uses or closes a client, so that no
// such call runs while another thread's open discards the clients.
std::unique_lock<std::recursive_mutex> lock();
// How many times libjack has discarded the process's clients.
std::uint64_t discards();

}  // namespace midiclients

// One RtMidi object whose client may be discarded under it.
template <class Object>
class MidiClient {
 public:
  MidiClient() = default;
  // Made under midiclients::lock(), so that no discard falls between the
  // object's open and the count taken here.
  explicit MidiClient(std::unique_ptr<Object> object)
      : object_(std::move(object)), discards_(midiclients::discards()) {}
  ~MidiClient() { reset(); }
  MidiClient(const MidiClient&) = delete;
  MidiClient& operator=(const MidiClient&) = delete;

  // The object; null when there is none or its client has been discarded.
  // A discarded object is let go: its memory stays, its client is gone.
  Object* get() {
    if (object_ && discards_ != midiclients::discards()) {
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
    if (object_ && discards_ == discardsBefore) discards_ = midiclients::discards();
  }
  void reset() {
    const auto lock = midiclients::lock();
    if (get()) object_.reset();
  }

 private:
  std::unique_ptr<Object> object_;
  std::uint64_t discards_ = 0;
  bool lost_ = false;
};
