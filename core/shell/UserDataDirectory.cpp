#include "core/shell/UserDataDirectory.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace {
constexpr const char* kVendorFolder = "Korvane";
constexpr std::size_t kPasswdRoom = 16384;

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// The home folder the password database gives the user; empty when it has
// no entry for them (a container started with a bare user id) or names no
// absolute folder.
std::string passwordDatabaseHome() {
  long room = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(room > 0 ? static_cast<std::size_t>(room) : kPasswdRoom);
  passwd entry{};
  passwd* found = nullptr;
  while (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE &&
         buffer.size() < 64 * kPasswdRoom)
    buffer.resize(buffer.size() * 2);
  if (!found || !found->pw_dir || found->pw_dir[0] != '/') return {};
  return found->pw_dir;
}
}  // namespace

std::string userDataDirectory() {
  // Relative values of the variable are to be ignored, as every XDG-aware
  // program does, so that the directory does not move with the working one.
  std::string base = environment("XDG_CONFIG_HOME");
  if (base.empty() || base[0] != '/') {
    // Services and cron jobs may run without HOME; the user still has a home.
    std::string home = environment("HOME");
    if (home.empty()) home = passwordDatabaseHome();
    if (home.empty()) return {};
    base = home + "/.config";
  }
  return base + "/" + kVendorFolder;
}
