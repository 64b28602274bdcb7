#include "ports/midi/RtMidiTransport.h"

#include "ports/midi/MidiInput.h"
#include "ports/midi/MidiOutput.h"

int RtMidiTransport::inputPortCount() { return MidiInput::getPortCount(); }
int RtMidiTransport::outputPortCount() { return MidiOutput::getPortCount(); }
std::string RtMidiTransport::inputPortName(int index) { return MidiInput::getPortName(index); }
std::string RtMidiTransport::outputPortName(int index) { return MidiOutput::getPortName(index); }
std::unique_ptr<MidiInPort> RtMidiTransport::createInput() { return std::make_unique<MidiInput>(); }
std::unique_ptr<MidiOutPort> RtMidiTransport::createOutput() { return std::make_unique<MidiOutput>(); }
