#include "ports/midi/MidiClients.h"

#include <jack/jack.h>

#include <atomic>
#include <cstdio>
#include <cstring>

namespace midiclients {
namespace {

std::atomic<std::uint64_t> discardCount{0};

void onLibraryMessage(const char* message) {
  // libjack's words just before it closes and deletes the process's clients.
  if (std::strstr(message, "clients are still allocated")) ++discardCount;
  // As libjack's own default prints them.
  std::fprintf(stderr, "%s\n", message);
}

}  // namespace

void watchLibrary() {
  static std::once_flag once;
  std::call_once(once, [] { jack_set_error_function(&onLibraryMessage); });
}

std::unique_lock<std::recursive_mutex> lock() {
  static std::recursive_mutex mutex;
  return std::unique_lock(mutex);
}

std::uint64_t discards() { return discardCount.load(); }

}  // namespace midiclients
