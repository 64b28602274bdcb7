// Readers of outside input given a FIFO, a folder or a device: each refuses
// at once, with its message, and never waits for a writer.
#include <gtest/gtest.h>

#include "core/model/FileMessages.h"
#include "core/model/Sample.h"
#include "core/model/Wavetable.h"
#include "core/shell/Preferences.h"
#include "tests/core/LonelyFifo.h"
#include "tests/core/TempDir.h"

namespace {

constexpr std::chrono::seconds kDeadline{10};

TEST(NonRegularInput, IsRefusedWithoutWaiting) {
  TempDir dir;
  LonelyFifo fifo(dir.file("fifo"));
  ASSERT_TRUE(fifo.made());
  const struct {
    const char* what;
    int (*read)(const std::string& path);
    int refused;
  } readers[] = {
      {"wavetable", [](const std::string& p) { return Wavetable(p).readWtrs(); }, kWtrsNotRegular},
      {"wave", [](const std::string& p) { return Sample(p).readWav(); }, kWavNotRegular},
  };
  for (const auto& r : readers) {
    for (const std::string& path : {fifo.path(), dir.path(), std::string("/dev/null")}) {
      const auto outcome = fifo.readWithin(kDeadline, [&] { return r.read(path); });
      EXPECT_TRUE(outcome.inTime) << r.what << " reader waited on " << path;
      EXPECT_EQ(outcome.result, r.refused) << r.what << " " << path;
    }
  }
  EXPECT_STREQ(wavetableErrorMessage(kWtrsNotRegular), "This is not a regular file (a folder, a pipe or a device) !");
  EXPECT_STREQ(waveErrorMessage(kWavNotRegular), wavetableErrorMessage(kWtrsNotRegular));

  // The preferences file: the editor reads it before its window opens.
  TempDir home;
  Preferences prefs;
  prefs.setDirectory(home.path());
  LonelyFifo settings(prefs.filePath());
  ASSERT_TRUE(settings.made());
  const auto outcome = settings.readWithin(kDeadline, [&] {
    prefs.read();
    return 0;
  });
  EXPECT_TRUE(outcome.inTime) << "the preferences reader waited on a FIFO";
  EXPECT_EQ(prefs.audioOut, "None");
  EXPECT_FALSE(prefs.write());  // nothing is written into the pipe's place either
}

}  // namespace
