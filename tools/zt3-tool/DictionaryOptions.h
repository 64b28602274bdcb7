#pragma once
#include <string>
#include <vector>

#include "core/speech/UserDictionary.h"

// The user dictionary options of the commands that turn text into phonemes.
// By default the user's own dictionary file in the per-user data directory
// applies, as in the editor.
struct DictionaryOptions {
  bool ignore = false;  // --no-user-dictionary
  std::string file;     // --dictionary FILE
};

// The usage lines of the two options, for the commands' help texts.
inline constexpr const char* kDictionaryOptionsUsage =
    "  --dictionary FILE      use the pronunciations in FILE instead of the user\n"
    "                         dictionary (~/.config/Korvane/ZT3 User Dictionary.txt,\n"
    "                         or under $XDG_CONFIG_HOME), which applies by default\n"
    "  --no-user-dictionary   the letter rules alone, as with an empty dictionary\n";

// Takes the two options out of args, wherever they stand. False, with the
// reason, for a missing FILE or both options at once.
bool takeDictionaryOptions(std::vector<std::string>& args, DictionaryOptions& options, std::string& error);

// Loads the chosen dictionary. Unusable lines are reported on standard error
// and skipped; a FILE that cannot be read fails the command (status 1), the
// default file only warns. Returns kExitOk or the status to exit with.
int loadDictionary(const char* command, const DictionaryOptions& options, UserDictionary& dictionary);
