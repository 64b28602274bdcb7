#include "core/shell/UserDataDirectory.h"

#include <cstdlib>

namespace {
constexpr const char* kVendorFolder = "Korvane";

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}
}  // namespace

std::string userDataDirectory() {
  // Relative values of the variable are to be ignored, as every XDG-aware
  // program does, so that the directory does not move with the working one.
  std::string base = environment("XDG_CONFIG_HOME");
  if (base.empty() || base[0] != '/') {
    const std::string home = environment("HOME");
    if (home.empty()) return {};
    base = home + "/.config";
  }
  return base + "/" + kVendorFolder;
}
