#include "ports/jack/JackClients.h"

#include <jack/jack.h>

#include <atomic>
#include <cstdio>
#include <cstring>

namespace jackclients {
namespace {

std::atomic<std::uint64_t> discardCount{0};
// Set while this thread opens the settling client, whose complaints (no
// server, on a machine that plays through another audio system) say
// nothing to the user. libjack reports on the thread that opens.
thread_local bool settling = false;

void onLibraryMessage(const char* message) {
  // libjack's words just before it closes and deletes the process's clients.
  if (std::strstr(message, "clients are still allocated")) ++discardCount;
  // As libjack's own default prints them.
  if (!settling) std::fprintf(stderr, "%s\n", message);
}

}  // namespace

void watchLibrary() { jack_set_error_function(&onLibraryMessage); }

void settlePendingDiscard() {
  watchLibrary();
  // libjack settles its table before it looks for a server, so the open
  // discards even when it then fails; it never starts a server.
  settling = true;
  if (jack_client_t* client = jack_client_open("ZT3 Editor probe", JackNoStartServer, nullptr))
    jack_client_close(client);
  settling = false;
}

std::unique_lock<std::recursive_mutex> lock() {
  static std::recursive_mutex mutex;
  return std::unique_lock(mutex);
}

std::uint64_t discards() { return discardCount.load(); }

}  // namespace jackclients
