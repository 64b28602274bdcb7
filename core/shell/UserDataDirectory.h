#pragma once
#include <string>

// The per-user data directory: the user's configuration directory
// ($XDG_CONFIG_HOME, or ~/.config when that is unset or not absolute)
// followed by the vendor folder. It holds the preferences file and the
// conversion traces. Empty when neither variable names a home.
std::string userDataDirectory();
