// A conversion on its own thread: the same table as on the caller's thread,
// its progress, and a cancel at any moment leaving no table.
#include <gtest/gtest.h>

#include <cmath>
#include <condition_variable>
#include <mutex>
#include <numbers>
#include <vector>

#include "core/dsp/BackgroundConversion.h"
#include "core/dsp/S2WRegistry.h"
#include "core/dsp/S2WTrace.h"
#include "core/model/Sample.h"
#include "core/model/Wavetable.h"
#include "tests/core/TempDir.h"

namespace {

constexpr int kRate = 44100;

// Builds a mono 16-bit sine of 196 Hz at 44100 frames a second, so tone(3) has 132300 frames. The
// peak of 15000 keeps the rounded values inside the 16-bit range, so the cast cannot change one.
std::unique_ptr<Sample> tone(int seconds) {
  auto s = std::make_unique<Sample>();
  s->format = Sample::kFormatInt16;
  s->channelCount = 1;
  s->length = seconds * kRate;
  EXPECT_EQ(s->allocate(), 0);
  for (int t = 0; t < s->length; ++t)
    s->channel16(0)[t] =
        static_cast<std::int16_t>(std::lround(15000 * std::sin(2 * std::numbers::pi * 196 * t / kRate)));
  return s;
}

// What a job's hooks heard, waited on from the test's thread.
struct Heard {
  // Guards percents and finished, which the worker's hooks write. The tests read percents without
  // it, but only once waitForFinish has returned or the job is destroyed.
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<int> percents;
  bool finished = false;

  // The hooks keep a pointer to this object, so a Heard has to outlive the job that calls them;
  // each test declares it before the job.
  BackgroundConversion::Hooks hooks(std::function<void(int)> alsoOnProgress = {}) {
    return {[this, alsoOnProgress](int percent) {
              {
                std::lock_guard lock(mutex);
                percents.push_back(percent);
              }
              // Called after the lock is released, so the extra callback can block on another
              // mutex without holding up a thread that wants this one.
              if (alsoOnProgress) alsoOnProgress(percent);
            },
            [this] {
              std::lock_guard lock(mutex);
              finished = true;
              changed.notify_all();
            }};
  }
  void waitForFinish() {
    std::unique_lock lock(mutex);
    // The flag is tested under the lock before sleeping, so a job that finished before the wait
    // began is not missed, and a spurious wake-up goes back to sleep.
    changed.wait(lock, [&] { return finished; });
  }
};

class BackgroundConversionTest : public ::testing::Test {
 protected:
  void SetUp() override { setTraceDirectory(dir_.path()); }
  S2WParams params(const Sample& s) const { return {0, s.length, 4096, 256, kRate}; }

  TempDir dir_;
  S2WRegistry registry_;
};

TEST_F(BackgroundConversionTest, GivesTheTableTheCallersThreadWouldWithRisingProgress) {
  const auto sample = tone(3);
  for (int algorithm = 0; algorithm < S2WRegistry::kSize; ++algorithm) {
    SCOPED_TRACE(S2WRegistry::name(algorithm));
    const auto expected = registry_.algorithm(algorithm).convert(*sample, params(*sample));
    ASSERT_NE(expected, nullptr);
    Heard heard;
    BackgroundConversion job(registry_.algorithm(algorithm), sample->clone(), params(*sample), heard.hooks());
    heard.waitForFinish();
    S2WCounts counts;
    const auto table = job.takeResult(&counts);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(counts.waves, expected->header.waveCount);
    ASSERT_EQ(table->dataSize(), expected->dataSize());
    EXPECT_TRUE(std::equal(table->data(), table->data() + table->dataSize() / 2, expected->data()));
    ASSERT_FALSE(heard.percents.empty());
    EXPECT_TRUE(std::is_sorted(heard.percents.begin(), heard.percents.end()));
    // Sorted with no equal neighbours means strictly rising: 2, 5, 5 passes the check above and
    // fails here.
    EXPECT_EQ(std::adjacent_find(heard.percents.begin(), heard.percents.end()), heard.percents.end())
        << "each share is told once";
    EXPECT_LE(heard.percents.back(), 100);
    EXPECT_EQ(job.takeResult(), nullptr) << "the table is handed over once";
  }
}

TEST_F(BackgroundConversionTest, ACancelledJobEndsEarlyAndGivesNoTable) {
  const auto sample = tone(20);
  for (int algorithm = 0; algorithm < S2WRegistry::kSize; ++algorithm) {
    SCOPED_TRACE(S2WRegistry::name(algorithm));
    Heard heard;
    BackgroundConversion* running = nullptr;
    // Held while the job is constructed: the worker may report 2 percent before running is set,
    // and then waits on this mutex until the pointer is in place.
    std::mutex started;
    started.lock();
    // Cancelled from the worker's own report, as a click arrives while it runs.
    BackgroundConversion job(registry_.algorithm(algorithm), sample->clone(), params(*sample),
                             heard.hooks([&](int percent) {
                               // Later reports pass this test too, so cancel may be called more
                               // than once, and on the worker's own thread, where waiting for that
                               // thread to end would never return.
                               if (percent >= 2) {
                                 std::lock_guard lock(started);
                                 running->cancel();
                               }
                             }));
    running = &job;
    started.unlock();
    heard.waitForFinish();
    EXPECT_TRUE(job.cancelled());
    EXPECT_EQ(job.takeResult(), nullptr);
    EXPECT_LT(heard.percents.back(), 10) << "it stopped soon after the cancel";
  }

  // Cancelled after the conversion ended, before the table was taken.
  Heard heard;
  auto second = tone(1);
  // Taken before the move, which leaves second empty.
  const S2WParams whole = params(*second);
  BackgroundConversion job(registry_.algorithm(0), std::move(second), whole, heard.hooks());
  heard.waitForFinish();
  job.cancel();
  EXPECT_EQ(job.takeResult(), nullptr);
}

TEST_F(BackgroundConversionTest, DestroyingARunningJobStopsIt) {
  Heard heard;
  { BackgroundConversion job(registry_.algorithm(0), tone(60), {0, 60 * kRate, 4096, 256, kRate}, heard.hooks()); }
  EXPECT_TRUE(heard.finished) << "the thread ended before the job was gone";
  // The job may be destroyed before its first report, and then 0 stands for the missing
  // percentage.
  EXPECT_LT(heard.percents.empty() ? 0 : heard.percents.back(), 100);
}

}  // namespace
