#pragma once
#include <string>
#include <vector>

class Preferences;

// The audio outputs and MIDI inputs the editor can use right now, by name,
// in list order: positions in these lists are the indices that the
// preferences and the device objects share.
std::vector<std::string> audioOutputNames();  // refreshes the audio list first
std::vector<std::string> midiInputNames();

// Resolves the stored device names against the current lists.
void resolveDevices(Preferences& preferences);
