#pragma once
#include <rtmidi/RtMidi.h>

#include <string>
#include <vector>

// The MIDI interface every port object of the process uses: the first
// compiled interface whose objects can be created, chosen once. RtMidi's own
// default tries ALSA first and throws where the machine has no sequencer;
// JACK then still works.
RtMidi::Api midiApi();

// The client name of the editor's own port objects. Our own open ports show
// up in the port lists of JACK and ALSA; the wrappers leave them out, so that
// opening the module's ports does not change the counts that poll watches
// and a search never talks to itself.
inline constexpr const char* kEditorClientName = "ZT3 Editor";
bool isOwnPort(const std::string& name);

// The names of the ports of other programs that `library` lists, in its
// order, and the library's own index of the index-th of them (-1 when there
// is none). Library errors are the caller's to catch.
std::vector<std::string> foreignPortNames(RtMidi& library);
int libraryPortIndex(RtMidi& library, int index);

// What the wrappers' static getPortCount and getPortName give, from the
// process-wide lister of their direction (null when none could be created).
// Library errors are printed on standard output.
int listedPortCount(RtMidi* lister);
// At most 128 characters; "None" for a negative index, empty when the
// library cannot name the port.
std::string listedPortName(RtMidi* lister, int index);
