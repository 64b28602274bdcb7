#include "ports/jack/JackClients.h"

#include <jack/jack.h>

#include <atomic>
#include <cstdio>
#include <cstring>

namespace jackclients {
namespace {

std::atomic<std::uint64_t> discardCount{0};

void onLibraryMessage(const char* message) {
  // libjack's words just before it closes and deletes the process's clients.
  if (std::strstr(message, "clients are still allocated")) ++discardCount;
  // As libjack's own default prints them.
  std::fprintf(stderr, "%s\n", message);
}

}  // namespace

void watchLibrary() { jack_set_error_function(&onLibraryMessage); }

void settlePendingDiscard() {
  watchLibrary();
  // libjack settles its table before it looks for a server, so the open
  // discards even when it then fails; it never starts a server.
  if (jack_client_t* client = jack_client_open("ZT3 Editor probe", JackNoStartServer, nullptr))
    jack_client_close(client);
}

std::unique_lock<std::recursive_mutex> lock() {
  static std::recursive_mutex mutex;
  return std::unique_lock(mutex);
}

std::uint64_t discards() { return discardCount.load(); }

}  // namespace jackclients
