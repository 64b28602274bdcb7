#pragma once
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "tests/tools/RunTool.h"

extern char** environ;

// A zt3-sim of the build, running for the lifetime of the object; stopped by
// its PID. Its hex log of every message is kept for the test to read.
class SimProcess {
 public:
  explicit SimProcess(std::vector<std::string> options = {}) {
    std::vector<std::string> args = {std::string(ZT3_BINARY_DIR) + "/zt3-sim", "--log", dir_.file("log")};
    args.insert(args.end(), options.begin(), options.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, dir_.file("out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    // Ready once it has opened its ports and said so.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (pid_ > 0 && slurp(dir_.file("out")).find("ready") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ready_ = pid_ > 0 && slurp(dir_.file("out")).find("ready") != std::string::npos;
    if (!ready_) {
      // Say why, so that a failure on a busy machine can be told from a fault.
      int raw = 0;
      const bool running = pid_ > 0 && waitpid(pid_, &raw, WNOHANG) == 0;
      if (!running) pid_ = -1;  // reaped (or never started): nothing left to stop
      std::fprintf(stderr, "zt3-sim did not get ready in 10 s (%s); its output: \"%s\"\n",
                   running ? "still running" : "not running", slurp(dir_.file("out")).c_str());
    }
  }
  ~SimProcess() { stop(); }
  SimProcess(const SimProcess&) = delete;
  SimProcess& operator=(const SimProcess&) = delete;

  bool ready() const { return ready_; }
  // Stops the simulator (it saves its state on the way out); its exit status.
  int stop() {
    if (pid_ <= 0) return status_;
    kill(pid_, SIGTERM);
    int raw = 0;
    waitpid(pid_, &raw, 0);
    pid_ = -1;
    status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return status_;
  }
  // Every message logged so far, one per line: "<- F0 ..." received, "-> F0 ..." sent.
  std::string log() const { return slurp(dir_.file("log")); }
  // How many received messages start with the given hex bytes ("F0 3E 1A 7F 12").
  int received(const std::string& prefix) const {
    int n = 0;
    const std::string text = log(), needle = "<- " + prefix;
    for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
      if (at == 0 || text[at - 1] == '\n') ++n;
    return n;
  }

 private:
  TempDir dir_;
  pid_t pid_ = -1;
  bool ready_ = false;
  int status_ = -1;
};
