#pragma once
#include <string>

// The per-user data directory: the user's configuration directory
// ($XDG_CONFIG_HOME, or ~/.config when that is unset or not absolute, where
// ~ is $HOME or else the home folder of the user's password entry) followed
// by the vendor folder. It holds the preferences file and the conversion
// traces. Empty when no home can be found: the caller then keeps nothing,
// rather than writing into the root folder.
std::string userDataDirectory();
