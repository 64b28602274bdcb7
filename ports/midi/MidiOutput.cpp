#include "ports/midi/MidiOutput.h"

#include <cstdio>
#include <thread>

#include "ports/midi/MidiApi.h"

namespace {

std::unique_ptr<RtMidiOut> createOutput() {
  try {
    return std::make_unique<RtMidiOut>(midiApi(), kEditorClientName);
  } catch (const RtMidiError& e) {
    std::printf("%s\n", e.what());
    return nullptr;
  }
}

RtMidiOut* lister() {
  static const std::unique_ptr<RtMidiOut> output = createOutput();
  return output.get();
}

}  // namespace

MidiOutput::MidiOutput() : port_(createOutput()) {}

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

void MidiOutput::openPort(int index) {
  closePort();
  if (!port_) return;
  try {
    const int libraryIndex = libraryPortIndex(*port_, index < 0 ? 0 : index);
    if (libraryIndex < 0) return;
    port_->openPort(static_cast<unsigned>(libraryIndex));
    everOpened_ = true;
  } catch (const RtMidiError& e) {
    std::printf("%s\n", e.what());
  }
}

void MidiOutput::closePort() {
  try {
    if (!port_ || !port_->isPortOpen()) return;
    port_->closePort();
    closedAt_ = std::chrono::steady_clock::now();
  } catch (const RtMidiError& e) {
    std::printf("%s\n", e.what());
  }
}

bool MidiOutput::isOpen() const { return port_ && port_->isPortOpen(); }

void MidiOutput::sendMessage(const std::vector<std::uint8_t>& message) { sendMessage(message.data(), message.size()); }

void MidiOutput::sendMessage(const std::uint8_t* bytes, std::size_t count) {
  if (!isOpen() || count == 0) return;
  try {
    port_->sendMessage(bytes, count);
  } catch (const RtMidiError& e) {
    std::printf("%s\n", e.what());
  }
}

int MidiOutput::getPortCount() { return listedPortCount(lister()); }

std::string MidiOutput::getPortName(int index) { return listedPortName(lister(), index); }
