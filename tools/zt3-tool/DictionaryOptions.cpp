/*
 * Handles the dictionary choice in two steps: the options are first taken out of the argument
 * list, then the chosen file is loaded into the caller's dictionary. DictionaryOptions carries the
 * choice between them. A file named by the user must load, while trouble with the default one
 * leaves the command running.
 */
#include "tools/zt3-tool/DictionaryOptions.h"

#include <cstdio>
#include <filesystem>

#include "core/shell/UserPronunciations.h"
#include "tools/zt3-tool/ToolCommand.h"

bool takeDictionaryOptions(std::vector<std::string>& args, DictionaryOptions& options, std::string& error) {
  std::vector<std::string> rest;
  bool named = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--no-user-dictionary") {
      options.ignore = true;
    } else if (args[i] == "--dictionary") {
      if (i + 1 >= args.size()) {
        error = "--dictionary needs a FILE";
        return false;
      }
      // The next argument is taken as the file name whatever it looks like, even with leading
      // dashes.
      options.file = args[++i];
      named = true;
    } else {
      rest.push_back(args[i]);
    }
  }
  // Tested after the loop, so the order of the two options doesn't matter.
  if (named && options.ignore) {
    error = "--dictionary and --no-user-dictionary exclude each other";
    return false;
  }
  // The caller's args stay untouched on failure.
  args = std::move(rest);
  return true;
}

int loadDictionary(const char* command, const DictionaryOptions& options, UserDictionary& dictionary) {
  // Cleared first, so the early returns below leave an empty dictionary.
  dictionary.clear();
  if (options.ignore) return kExitOk;
  const bool named = !options.file.empty();
  const std::string path = named ? options.file : UserPronunciations::defaultPath();
  if (path.empty()) return kExitOk;
  std::error_code ignored;
  if (named && !std::filesystem::exists(path, ignored)) return fail(command, path + ": no such dictionary file");
  const UserDictionary::LoadReport report = dictionary.load(path);
  if (!report.error.empty()) {
    if (named) return fail(command, report.error);
    std::fprintf(stderr, "zt3-tool %s: warning: %s; the letter rules alone apply\n", command, report.error.c_str());
    return kExitOk;
  }
  for (const auto& problem : report.problems)
    std::fprintf(stderr, "zt3-tool %s: warning: %s:%d: %s (line skipped)\n", command, path.c_str(), problem.line,
                 problem.message.c_str());
  return kExitOk;
}
