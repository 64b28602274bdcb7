#pragma once
#include <string>
#include <vector>

// One subcommand of zt3-tool. Each command lives in its own file and
// registers itself with a static CommandRegistration.
struct ToolCommand {
  const char* name;     // first word on the command line
  const char* summary;  // one line for the command list
  const char* usage;    // the text of `zt3-tool NAME --help`
  // Runs with the arguments after the name; returns the exit status.
  int (*run)(const std::vector<std::string>& args);
};

struct CommandRegistration {
  explicit CommandRegistration(const ToolCommand& command);
};

const std::vector<ToolCommand>& registeredCommands();

// Exit statuses shared by every command.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

// A whole argument as a base-10 integer; false for anything else.
bool parseInt(const std::string& text, int& value);

// Prints "zt3-tool NAME: message" on stderr and returns kExitFailure.
int fail(const char* command, const std::string& message);
// Prints the usage error and the command's usage on stderr; returns kExitUsage.
int usageError(const ToolCommand& command, const std::string& message);
