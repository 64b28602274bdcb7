// zt3-tool: the editor's engines from the command line, one subcommand per capability.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "tools/zt3-tool/ToolCommand.h"

namespace {

std::vector<ToolCommand>& commandList() {
  // Created on the first call. Registrations run as static initialisers in other files, in no
  // fixed order between them, so a plain global might not be constructed yet when the first one
  // arrives.
  static std::vector<ToolCommand> commands;
  return commands;
}

void printOverview(std::FILE* out) {
  std::fprintf(out, "Usage: zt3-tool COMMAND [ARGS...]\n       zt3-tool COMMAND --help\n\nCommands:\n");
  for (const auto& c : registeredCommands()) std::fprintf(out, "  %-12s %s\n", c.name, c.summary);
}

}  // namespace

CommandRegistration::CommandRegistration(const ToolCommand& command) {
  auto& commands = commandList();
  // Copies the struct but not its texts, so the name, summary and usage strings must live as long
  // as the program.
  commands.push_back(command);
  // Sorting after each insertion keeps the list alphabetical whatever order the files are
  // initialised in.
  std::sort(commands.begin(), commands.end(),
            [](const ToolCommand& a, const ToolCommand& b) { return std::strcmp(a.name, b.name) < 0; });
}

const std::vector<ToolCommand>& registeredCommands() { return commandList(); }

bool parseInt(const std::string& text, int& value) {
  const char* end = text.data() + text.size();
  // Accepts "12" and "-3"; refuses "", " 12", "+5", "12x" and values outside int.
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && ptr == end;
}

int fail(const char* command, const std::string& message) {
  std::fprintf(stderr, "zt3-tool %s: %s\n", command, message.c_str());
  return kExitFailure;
}

int usageError(const ToolCommand& command, const std::string& message) {
  std::fprintf(stderr, "zt3-tool %s: %s\n\n%s", command.name, message.c_str(), command.usage);
  return kExitUsage;
}

int main(int argc, char** argv) {
  if (argc < 2) {
    printOverview(stderr);
    return kExitUsage;
  }
  const std::string name = argv[1];
  if (name == "--help" || name == "-h" || name == "help") {
    printOverview(stdout);
    return kExitOk;
  }
  // Already complete here, as the registrations ran before main.
  const auto& commands = registeredCommands();
  const auto it = std::find_if(commands.begin(), commands.end(), [&](const ToolCommand& c) { return name == c.name; });
  if (it == commands.end()) {
    std::fprintf(stderr, "zt3-tool: unknown command '%s'\n\n", name.c_str());
    printOverview(stderr);
    return kExitUsage;
  }
  std::vector<std::string> args(argv + 2, argv + argc);
  // Looked for anywhere among the arguments, before the command parses them, so help appears even
  // if the rest is incomplete.
  if (std::find(args.begin(), args.end(), "--help") != args.end()) {
    std::fputs(it->usage, stdout);
    return kExitOk;
  }
  return it->run(args);
}
