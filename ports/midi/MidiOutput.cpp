#include "ports/midi/MidiOutput.h"

#include <cstdio>
#include <thread>

#include "ports/midi/MidiApi.h"

namespace {

std::unique_ptr<RtMidiOut> createLibraryOutput() {
  try {
    return std::make_unique<RtMidiOut>(midiApi(), kEditorClientName);
  } catch (const RtMidiError& e) {
    std::printf("%s\n", e.what());
    return nullptr;
  }
}

std::shared_ptr<MidiClient<RtMidiOut>> createOutput() {
  const auto lock = jackclients::lock();
  return std::make_shared<MidiClient<RtMidiOut>>(createLibraryOutput());
}

// Counts and names ports for the whole process; never opens one. Made anew
// when its client was discarded. Called under jackclients::lock().
RtMidiOut* lister() {
  static std::shared_ptr<MidiClient<RtMidiOut>> output = createOutput();
  if (output->lost()) output = createOutput();
  return output->get();
}

}  // namespace

MidiOutput::MidiOutput() : port_(createOutput()), sender_(std::make_unique<BoundedRunner>()) {}

MidiOutput::~MidiOutput() {
  // The library's JACK output frees its message queue before it closes its
  // client, and a process cycle that began while the port was still open
  // may still be reading that queue: destroying the output right after its
  // port closed can crash the process. Closed first, it is left alone for
  // longer than a cycle of any usual period (4096 frames at 48 kHz) before
  // it goes. Outputs live as long as their link, so this is paid at exit.
  constexpr auto kLongestCycle = std::chrono::milliseconds(100);
  closePort();
  if (everOpened_ && midiApi() == RtMidi::UNIX_JACK) std::this_thread::sleep_until(closedAt_ + kLongestCycle);
}

RtMidiOut* MidiOutput::library() const { return port_ ? port_->get() : nullptr; }

void MidiOutput::openPort(int index) {
  closePort();
  const auto lock = jackclients::lock();
  if (!port_) {
    // Given up after a send that never ended: that send keeps the old
    // object and its stuck thread; the link may still find the module again.
    port_ = createOutput();
    sender_ = std::make_unique<BoundedRunner>();
  } else if (port_->lost()) {
    port_ = createOutput();
  }
  RtMidiOut* port = library();
  if (!port) return;
  const auto discardsBefore = jackclients::discards();
  try {
    const int libraryIndex = libraryPortIndex(*port, index < 0 ? 0 : index);
    if (libraryIndex < 0) return;
    port->openPort(static_cast<unsigned>(libraryIndex));
    port_->keepAfterOpen(discardsBefore);
    everOpened_ = true;
  } catch (const RtMidiError& e) {
    std::printf("%s\n", e.what());
  }
}

void MidiOutput::closePort() {
  const auto lock = jackclients::lock();
  try {
    RtMidiOut* port = library();
    if (!port || !port->isPortOpen()) return;
    port->closePort();
    closedAt_ = std::chrono::steady_clock::now();
  } catch (const RtMidiError& e) {
    std::printf("%s\n", e.what());
  }
}

bool MidiOutput::isOpen() const {
  const auto lock = jackclients::lock();
  RtMidiOut* port = library();
  return port && port->isPortOpen();
}

void MidiOutput::sendMessage(const std::vector<std::uint8_t>& message) { sendMessage(message.data(), message.size()); }

void MidiOutput::sendMessage(const std::uint8_t* bytes, std::size_t count) {
  if (!isOpen() || count == 0) return;
  // The library's JACK output waits, spinning, until its queue has room for
  // the message, and only a cycle of its client empties the queue: when
  // JACK stops running the client the wait never ends. It runs on the
  // sender's thread; one that overruns keeps the library object alive until
  // it ends and this output gives the port up.
  const bool sent = sender_->run(
      [port = port_, message = std::vector<std::uint8_t>(bytes, bytes + count)] {
        try {
          if (RtMidiOut* library = port->get()) library->sendMessage(message.data(), message.size());
        } catch (const RtMidiError& e) {
          std::printf("%s\n", e.what());
        }
      },
      kSendLimit);
  if (sent) return;
  std::printf("MIDI output: the MIDI system took no message for %lld ms; the port is closed\n",
              static_cast<long long>(kSendLimit.count()));
  port_.reset();
}

int MidiOutput::getPortCount() {
  const auto lock = jackclients::lock();
  return listedPortCount(lister());
}

std::string MidiOutput::getPortName(int index) {
  const auto lock = jackclients::lock();
  return listedPortName(lister(), index);
}
