/*
 * Lists the current audio outputs and MIDI inputs by name and matches the stored preferences
 * against them.
 */
#include "app/DeviceLists.h"

#include "ports/audio/AudioOutput.h"
#include "core/shell/Preferences.h"
#include "ports/midi/MidiInput.h"

std::vector<std::string> audioOutputNames() {
  AudioOutput::scanDevices();
  std::vector<std::string> names;
  for (int i = 0; i < AudioOutput::deviceCount(); ++i) names.emplace_back(AudioOutput::deviceName(i));
  return names;
}

std::vector<std::string> midiInputNames() {
  std::vector<std::string> names;
  const int count = MidiInput::getPortCount();
  for (int i = 0; i < count; ++i) names.push_back(MidiInput::getPortName(i));
  return names;
}

void resolveDevices(Preferences& preferences) {
  // Kept as its own statement: the scan inside must precede defaultDevice(), and the evaluation
  // order of call arguments is unspecified.
  const std::vector<std::string> outputs = audioOutputNames();
  preferences.resolveDevices(outputs, AudioOutput::defaultDevice(), midiInputNames());
}
