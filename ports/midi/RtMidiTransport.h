#pragma once
#include "core/device/MidiTransport.h"

// The MIDI system of the machine, through RtMidi (ALSA or JACK), on the
// steady clock.
class RtMidiTransport : public MidiTransport {
 public:
  int inputPortCount() override;
  int outputPortCount() override;
  std::string inputPortName(int index) override;
  std::string outputPortName(int index) override;
  std::unique_ptr<MidiInPort> createInput() override;
  std::unique_ptr<MidiOutPort> createOutput() override;
  std::size_t maxMessageBytes() override;
};
