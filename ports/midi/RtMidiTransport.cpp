#include "ports/midi/RtMidiTransport.h"

#include "ports/midi/MidiApi.h"
#include "ports/midi/MidiInput.h"
#include "ports/midi/MidiOutput.h"

int RtMidiTransport::inputPortCount() { return MidiInput::getPortCount(); }
int RtMidiTransport::outputPortCount() { return MidiOutput::getPortCount(); }
std::string RtMidiTransport::inputPortName(int index) { return MidiInput::getPortName(index); }
std::string RtMidiTransport::outputPortName(int index) { return MidiOutput::getPortName(index); }
std::unique_ptr<MidiInPort> RtMidiTransport::createInput() { return std::make_unique<MidiInput>(); }
std::unique_ptr<MidiOutPort> RtMidiTransport::createOutput() { return std::make_unique<MidiOutput>(); }

std::size_t RtMidiTransport::maxMessageBytes() {
  // The library's JACK output queues a message with its 4-byte length in a
  // ring buffer of 16384 bytes, of which one byte always stays free; a
  // longer message never arrives. Its ALSA output takes any length.
  constexpr std::size_t kJackRingBytes = 16384;
  return midiApi() == RtMidi::UNIX_JACK ? kJackRingBytes - 1 - sizeof(int) : MidiTransport::maxMessageBytes();
}
