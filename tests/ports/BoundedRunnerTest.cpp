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

  std::promise<void> release;
  auto held = std::make_shared<int>(0);
  std::weak_ptr<int> watch = held;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(runner.run([wait = release.get_future().share(), held = std::move(held)] { wait.wait(); }, 50ms));
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  EXPECT_TRUE(runner.stuck());
  // A stuck runner runs nothing more.
  EXPECT_FALSE(runner.run([&] { ++calls; }, 1000ms));
  EXPECT_EQ(calls, 2);
  // What the overrunning call holds lives until that call ends.
  EXPECT_FALSE(watch.expired());
  release.set_value();
  for (int i = 0; i < 500 && !watch.expired(); ++i) std::this_thread::sleep_for(10ms);
  EXPECT_TRUE(watch.expired());
}

TEST(BoundedRunner, ARunnerWhoseCallNeverEndsCanBeDestroyed) {
  auto forever = std::make_shared<std::promise<void>>();
  const auto start = std::chrono::steady_clock::now();
  {
    BoundedRunner runner;
    EXPECT_FALSE(runner.run([wait = forever->get_future().share()] { wait.wait(); }, 20ms));
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  // Let the left thread end before the test binary does.
  forever->set_value();
}

}  // namespace
