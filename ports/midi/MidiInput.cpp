#include "ports/midi/MidiInput.h"

#include <cstdio>
#include <utility>

#include "ports/midi/MidiApi.h"

namespace {

constexpr unsigned kQueueLimit = 100;

std::unique_ptr<RtMidiIn> createLibraryInput() {
  try {
    return std::make_unique<RtMidiIn>(midiApi(), kEditorClientName, kQueueLimit);
  } catch (const RtMidiError& e) {
    std::printf("%s\n", e.what());
    return nullptr;
  }
}

std::unique_ptr<MidiClient<RtMidiIn>> createInput() {
  const auto lock = jackclients::lock();
  return std::make_unique<MidiClient<RtMidiIn>>(createLibraryInput());
}

// Counts and names ports for the whole process; never opens one. Made anew
// when its client was discarded. Called under jackclients::lock().
RtMidiIn* lister() {
  static std::unique_ptr<MidiClient<RtMidiIn>> input = createInput();
  if (input->lost()) input = createInput();
  return input->get();
}

}  // namespace

MidiInput::MidiInput() : port_(createInput()) { listen(); }

void MidiInput::listen() {
  // Every message comes through deliver: the library's own queue, when it
  // overflows, prints a line for every message it drops.
  try {
    if (RtMidiIn* port = library()) port->setCallback(&MidiInput::deliver, this);
  } catch (const RtMidiError& e) {
    std::printf("%s\n", e.what());
  }
}

RtMidiIn* MidiInput::library() const { return port_->get(); }

MidiInput::~MidiInput() {
  // The library's thread stops delivering once the port is closed.
  closePort();
}

void MidiInput::openPort(int index) {
  closePort();
  const auto lock = jackclients::lock();
  if (port_->lost()) {
    port_ = createInput();
    listen();
  }
  RtMidiIn* port = library();
  if (!port) return;
  const auto discardsBefore = jackclients::discards();
  try {
    const int libraryIndex = libraryPortIndex(*port, index);
    if (libraryIndex < 0) return;
    port->openPort(static_cast<unsigned>(libraryIndex));
    port_->keepAfterOpen(discardsBefore);
    port->ignoreTypes(false, true, true);
  } catch (const RtMidiError&) {
    // A port that cannot be opened (another program holds it) stays closed.
  }
}

void MidiInput::closePort() {
  try {
    const auto lock = jackclients::lock();
    RtMidiIn* port = library();
    if (port && port->isPortOpen()) port->closePort();
  } catch (const RtMidiError&) {
  }
  std::lock_guard lock(mutex_);
  queue_.clear();
  warned_ = false;
  dropped_ = 0;
}

std::size_t MidiInput::waitingMessages() const {
  std::lock_guard lock(mutex_);
  return queue_.size();
}

std::size_t MidiInput::droppedMessages() const {
  std::lock_guard lock(mutex_);
  return dropped_;
}

bool MidiInput::isOpen() const {
  const auto lock = jackclients::lock();
  RtMidiIn* port = library();
  return port && port->isPortOpen();
}

void MidiInput::getMessage(std::vector<std::uint8_t>& message) {
  if (!isOpen()) return;
  message.clear();
  std::lock_guard lock(mutex_);
  if (queue_.empty()) return;
  message = std::move(queue_.front());
  queue_.pop_front();
}

void MidiInput::setCallback(Callback callback, void* userData) {
  std::lock_guard lock(mutex_);
  callback_ = callback;
  userData_ = userData;
}

void MidiInput::deliver(double, std::vector<unsigned char>* message, void* self) {
  if (!message) return;
  auto* input = static_cast<MidiInput*>(self);
  Callback callback;
  void* userData;
  {
    std::lock_guard lock(input->mutex_);
    callback = input->callback_;
    userData = input->userData_;
    if (!callback) {
      if (input->queue_.size() < kQueueLimit) {
        input->queue_.emplace_back(message->begin(), message->end());
        input->warned_ = false;
      } else {
        ++input->dropped_;
        // A flood of messages that nobody reads: said once, not once for
        // every message dropped.
        if (!std::exchange(input->warned_, true))
          std::printf("MIDI input: more than %u messages waiting; later ones are dropped\n", kQueueLimit);
      }
      return;
    }
  }
  callback(message->data(), message->size(), userData);
}

int MidiInput::getPortCount() {
  const auto lock = jackclients::lock();
  return listedPortCount(lister());
}

std::string MidiInput::getPortName(int index) {
  const auto lock = jackclients::lock();
  return listedPortName(lister(), index);
}
