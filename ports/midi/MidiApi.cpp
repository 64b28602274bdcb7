/*
 * Picks one MIDI interface for the process and maps between two port numberings: the library's,
 * and a list without the editor's own ports. foreignPortNames and libraryPortIndex skip the same
 * ports through isOwnPort, so their indexes agree while the ports stay unchanged.
 */
#include "ports/midi/MidiApi.h"

#include <cstdio>
#include <filesystem>

#include "ports/jack/JackClients.h"

RtMidi::Api midiApi() {
  static const RtMidi::Api api = [] {
    jackclients::watchLibrary();
    const auto lock = jackclients::lock();
    std::vector<RtMidi::Api> apis;
    RtMidi::getCompiledApi(apis);
    for (const RtMidi::Api candidate : apis) {
      // Without its sequencer device ALSA cannot work, and trying it only
      // prints the library's complaints on every start.
      if (candidate == RtMidi::LINUX_ALSA && !std::filesystem::exists("/dev/snd/seq")) continue;
      try {
        // Only construction matters: the probe is destroyed on return, still under the lock.
        RtMidiIn probe(candidate, kEditorClientName);
        return candidate;
      } catch (const RtMidiError&) {
        // Not usable here (an ALSA build without a sequencer): try the next.
      }
    }
    return RtMidi::UNSPECIFIED;
  }();
  return api;
}

// A prefix test, so "ZT3 Editor probe" counts as own too.
bool isOwnPort(const std::string& name) { return name.rfind(kEditorClientName, 0) == 0; }

std::vector<std::string> foreignPortNames(RtMidi& library) {
  std::vector<std::string> names;
  const unsigned count = library.getPortCount();
  for (unsigned i = 0; i < count; ++i) {
    std::string name = library.getPortName(i);
    if (!isOwnPort(name)) names.push_back(std::move(name));
  }
  return names;
}

int libraryPortIndex(RtMidi& library, int index) {
  if (index < 0) return -1;
  const unsigned count = library.getPortCount();
  int seen = 0;
  for (unsigned i = 0; i < count; ++i) {
    if (isOwnPort(library.getPortName(i))) continue;
    // With library ports own, A, own, B, index 1 passes A as 0 and returns 3 for B.
    if (seen++ == index) return static_cast<int>(i);
  }
  return -1;
}

int listedPortCount(RtMidi* lister) {
  if (!lister) return 0;
  try {
    return static_cast<int>(foreignPortNames(*lister).size());
  } catch (const RtMidiError& e) {
    std::printf("%s\n", e.what());
    return 0;
  }
}

std::string listedPortName(RtMidi* lister, int index) {
  constexpr std::size_t kMaxPortNameLength = 128;
  if (index < 0) return "None";
  if (!lister) return {};
  try {
    const auto names = foreignPortNames(*lister);
    // Ports may have gone since the caller counted them, so a stale index gives an empty name.
    if (static_cast<std::size_t>(index) >= names.size()) return {};
    return names[static_cast<std::size_t>(index)].substr(0, kMaxPortNameLength);
  } catch (const RtMidiError& e) {
    std::printf("%s\n", e.what());
    return {};
  }
}
