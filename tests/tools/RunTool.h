#pragma once
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/core/TempDir.h"

struct ToolRun {
  int status = -1;
  std::string out, err;
};

inline std::string shellQuote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

inline std::string slurp(const std::string& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Runs a program of the build (zt3-tool, zt3-sim) with arguments and optional
// standard input; `launcher` (for example env or setpriv and their arguments)
// starts it when given.
inline ToolRun runProgram(const std::string& program, const std::vector<std::string>& args,
                          const std::string& input = {}, const std::vector<std::string>& launcher = {}) {
  TempDir io;
  std::string command;
  for (const auto& word : launcher) command += shellQuote(word) + " ";
  command += shellQuote(std::string(ZT3_BINARY_DIR) + "/" + program);
  for (const auto& a : args) command += " " + shellQuote(a);
  std::ofstream(io.file("in")) << input;
  command += " <" + io.file("in") + " >" + io.file("out") + " 2>" + io.file("err");
  ToolRun run;
  const int raw = std::system(command.c_str());
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.out = slurp(io.file("out"));
  run.err = slurp(io.file("err"));
  return run;
}

inline ToolRun runTool(const std::vector<std::string>& args, const std::string& input = {}) {
  return runProgram("zt3-tool", args, input);
}

// Points the per-user data directory of the programs this process runs at a
// fresh folder for the scope, so that the user's own files there (the
// pronunciation dictionary above all) never change what a test sees.
class ScopedConfigHome {
 public:
  ScopedConfigHome() {
    if (const char* old = std::getenv("XDG_CONFIG_HOME")) old_ = old;
    setenv("XDG_CONFIG_HOME", dir_.path().c_str(), 1);
  }
  ~ScopedConfigHome() {
    if (old_)
      setenv("XDG_CONFIG_HOME", old_->c_str(), 1);
    else
      unsetenv("XDG_CONFIG_HOME");
  }
  ScopedConfigHome(const ScopedConfigHome&) = delete;
  ScopedConfigHome& operator=(const ScopedConfigHome&) = delete;

  // The per-user data directory the programs see (not created).
  std::string dataDirectory() const { return dir_.file("Korvane"); }

 private:
  TempDir dir_;
  std::optional<std::string> old_;
};
