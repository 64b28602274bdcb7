#pragma once
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <string>

// A FIFO that no one writes to: the input that makes a careless reader wait
// for ever. readWithin runs a reader on it; a reader still waiting after the
// deadline is set free by opening and closing the writing side once (it then
// sees an empty stream), so a fault fails the test instead of hanging it.
class LonelyFifo {
 public:
  explicit LonelyFifo(std::string path) : path_(std::move(path)) { made_ = mkfifo(path_.c_str(), 0600) == 0; }
  bool made() const { return made_; }
  const std::string& path() const { return path_; }

  struct Outcome {
    bool inTime;
    int result;
  };

  // `read` returns an int (a result code or an exit status).
  template <class Reader>
  Outcome readWithin(std::chrono::seconds deadline, Reader read) const {
    auto done = std::async(std::launch::async, read);
    const bool inTime = done.wait_for(deadline) == std::future_status::ready;
    // The writer's open succeeds only once the reader has opened its side;
    // until then it is tried again at every short wait.
    while (done.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
      const int writer = open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (writer >= 0) close(writer);
    }
    return {inTime, done.get()};
  }

 private:
  std::string path_;
  bool made_ = false;
};
