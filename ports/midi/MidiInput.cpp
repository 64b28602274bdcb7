#include "ports/midi/MidiInput.h"

#include <cstdio>

#include "ports/midi/MidiApi.h"

namespace {

constexpr unsigned kQueueLimit = 100;

std::unique_ptr<RtMidiIn> createInput() {
  try {
    return std::make_unique<RtMidiIn>(midiApi(), kEditorClientName, kQueueLimit);
  } catch (const RtMidiError& e) {
    std::printf("%s\n", e.what());
    return nullptr;
  }
}

// Counts and names ports for the whole process; never opens one.
RtMidiIn* lister() {
  static const std::unique_ptr<RtMidiIn> input = createInput();
  return input.get();
}

}  // namespace

MidiInput::MidiInput() : port_(createInput()) {
  if (port_) {
    port_->setErrorCallback(
        [](RtMidiError::Type type, const std::string& text, void* self) { report(type, text, self); }, this);
  }
}

void MidiInput::report(int type, const std::string& text, void* self) {
  // A flood of messages makes the library warn once for every one it drops
  // ("message queue limit reached"): one line says it.
  const bool warning = type == RtMidiError::WARNING || type == RtMidiError::DEBUG_WARNING;
  if (warning && static_cast<MidiInput*>(self)->warned_.exchange(true)) return;
  std::printf("%s\n", text.c_str());
}

MidiInput::~MidiInput() = default;

void MidiInput::openPort(int index) {
  closePort();
  if (!port_) return;
  warned_ = false;
  try {
    const int libraryIndex = libraryPortIndex(*port_, index);
    if (libraryIndex < 0) return;
    port_->openPort(static_cast<unsigned>(libraryIndex));
    port_->ignoreTypes(false, true, true);
  } catch (const RtMidiError&) {
    // A port that cannot be opened (another program holds it) stays closed.
  }
}

void MidiInput::closePort() {
  try {
    if (port_ && port_->isPortOpen()) port_->closePort();
  } catch (const RtMidiError&) {
  }
}

bool MidiInput::isOpen() const { return port_ && port_->isPortOpen(); }

void MidiInput::getMessage(std::vector<std::uint8_t>& message) {
  if (!isOpen()) return;
  try {
    port_->getMessage(&message);
  } catch (const RtMidiError& e) {
    std::printf("%s\n", e.what());
  }
}

void MidiInput::setCallback(Callback callback, void* userData) {
  callback_ = callback;
  userData_ = userData;
  if (!port_) return;
  try {
    // The library complains about cancelling a callback it was never given.
    if (delivering_) port_->cancelCallback();
    delivering_ = false;
    if (callback_) {
      port_->setCallback(&MidiInput::deliver, this);
      delivering_ = true;
    }
  } catch (const RtMidiError& e) {
    std::printf("%s\n", e.what());
  }
}

void MidiInput::deliver(double, std::vector<unsigned char>* message, void* self) {
  const auto* input = static_cast<const MidiInput*>(self);
  if (input->callback_ && message) input->callback_(message->data(), message->size(), input->userData_);
}

int MidiInput::getPortCount() { return listedPortCount(lister()); }

std::string MidiInput::getPortName(int index) { return listedPortName(lister(), index); }
