// Calls that may wait for ever, run with a bound.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>

#include "ports/midi/BoundedRunner.h"

namespace {

using namespace std::chrono_literals;

TEST(BoundedRunner, CallsThatEndInTimeRunInTurnAndACallThatOverrunsStopsTheRunner) {
  BoundedRunner runner;
  int calls = 0;
  EXPECT_TRUE(runner.run([&] { ++calls; }, 1000ms));
  EXPECT_TRUE(runner.run([&] { ++calls; }, 1000ms));
  EXPECT_EQ(calls, 2);
  EXPECT_FALSE(runner.stuck());

  // The call blocks until released, and says when it has ended; what it
  // holds says when it is let go. run() coming back while the call has not
  // ended is the bound, with no clock to read.
  std::promise<void> release;
  std::atomic<bool> ended{false};
  std::promise<void> dropped;
  auto held = std::shared_ptr<int>(new int(0), [&](int* p) {
    delete p;
    dropped.set_value();
  });
  const auto droppedSeen = dropped.get_future();
  EXPECT_FALSE(runner.run(
      [wait = release.get_future().share(), held = std::move(held), &ended] {
        wait.wait();
        ended = true;
      },
      50ms));
  EXPECT_FALSE(ended);
  EXPECT_TRUE(runner.stuck());
  // A stuck runner runs nothing more.
  EXPECT_FALSE(runner.run([&] { ++calls; }, 1000ms));
  EXPECT_EQ(calls, 2);
  // What the overrunning call holds lives until that call ends.
  EXPECT_EQ(droppedSeen.wait_for(0s), std::future_status::timeout);
  release.set_value();
  droppedSeen.wait();
  EXPECT_TRUE(ended);
}

TEST(BoundedRunner, ARunnerWhoseCallNeverEndsCanBeDestroyed) {
  auto forever = std::make_shared<std::promise<void>>();
  // Shared: the left thread may set it after the test has returned.
  auto ended = std::make_shared<std::atomic<bool>>(false);
  {
    BoundedRunner runner;
    EXPECT_FALSE(runner.run(
        [wait = forever->get_future().share(), ended] {
          wait.wait();
          *ended = true;
        },
        20ms));
  }
  // The runner is gone while its call still waits: destroying it did not wait for the call.
  EXPECT_FALSE(*ended);
  // Let the left thread end before the test binary does.
  forever->set_value();
}

}  // namespace
