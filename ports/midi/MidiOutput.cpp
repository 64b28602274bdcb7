#include "ports/midi/MidiOutput.h"

#include <cstdio>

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

MidiOutput::~MidiOutput() = default;

void MidiOutput::openPort(int index) {
  closePort();
  if (!port_) return;
  try {
    const int libraryIndex = libraryPortIndex(*port_, index < 0 ? 0 : index);
    if (libraryIndex < 0) return;
    port_->openPort(static_cast<unsigned>(libraryIndex));
  } catch (const RtMidiError& e) {
    std::printf("%s\n", e.what());
  }
}

void MidiOutput::closePort() {
  try {
    if (port_ && port_->isPortOpen()) port_->closePort();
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
