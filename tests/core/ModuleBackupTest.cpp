// Backup and restore of the whole module against the simulated module in
// memory: what reaches the folder and the module, what a lost reply, an
// existing file or a cancel leaves behind, and how the job shows its progress.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "core/device/DeviceLink.h"
#include "core/device/ModuleBackup.h"
#include "core/device/ProtocolConstants.h"
#include "core/device/SimulatedTransport.h"
#include "core/device/SlotImage.h"
#include "core/device/SlotLabel.h"
#include "core/device/WavetableTransfer.h"
#include "core/model/FileMessages.h"
#include "core/model/Wavetable.h"
#include "tests/core/RecordingSink.h"
#include "tests/core/TableFixtures.h"
#include "tests/core/TempDir.h"

namespace {

namespace fs = std::filesystem;

// A used slot of the original module.
struct UsedSlot {
  const char* label;
  int waves, length;
  std::uint8_t flags;
  std::size_t bytes;  // 0: the whole data size
};

// A full-wave table of user slot U0, a mirrored half-wave one in U5, one in U9
// whose samples survive the .wtrs file's floats, a full speech area in A0
// and a speech payload shorter than its area in D7.
constexpr UsedSlot kUsed[] = {
    {"U0", 16, 256, kQualitySmooth, 0}, {"U5", 32, 128, kFlagMirrorInvert, 0}, {"U9", 8, 64, 0, 0},
    {"A0", 8, 256, kFlagSpeech, 0},     {"D7", 8, 256, kFlagSpeech, 100},
};

// A simulated module with the link and transfer that talk to it and the sink that records their
// reports. link is built from midi and transfer from link; members are constructed in the order
// they are declared, so that order has to stay. Until fill is called the slots are empty, so a
// second Module can stand for a fresh one.
struct Module {
  SimulatedTransport midi{{}, 0};
  RecordingSink sink;
  DeviceLink link{midi};
  WavetableTransfer transfer{link};

  Module() {
    link.setSink(&sink);
    link.poll(true);
  }

  // Sends a table with known content into the slot. It returns void because ASSERT_ needs that; a
  // failed one leaves fill but not the caller, so SetUp goes on with the next slot.
  void fill(const UsedSlot& used) {
    int kind, slot;
    ASSERT_TRUE(parseSlotLabel(used.label, kind, slot));
    Wavetable t;
    t.setName(used.label);
    t.header.waveCount = static_cast<std::uint16_t>(used.waves);
    t.header.waveLength = static_cast<std::uint16_t>(used.length);
    t.header.flags = used.flags;
    ASSERT_EQ(t.reserve(), 0);
    // A nonzero count makes the payload shorter than the data size: D7 sends 100 bytes of its
    // area.
    t.length = used.bytes ? static_cast<unsigned>(used.bytes) : static_cast<unsigned>(t.dataSize());
    // The seed is made of kind and slot, so data that ends up in the wrong slot will not match.
    const auto bytes = randomBytes(t.length, static_cast<unsigned>(kind * 100 + slot));
    std::memcpy(t.data(), bytes.data(), t.length);
    // The range is 1000 to 30999, within a 16-bit sample: i = 0 gives 1000, i = 31 gives 30287 %
    // 30000 + 1000 = 1287.
    if (std::string(used.label) == "U9") {
      // Sample values whose trip through the file's floats is exact.
      for (unsigned i = 0; i < t.length / 2; ++i) t.samples()[i] = static_cast<std::int16_t>(i * 977 % 30000 + 1000);
    }
    WavetableHeader readBack{};
    ASSERT_TRUE(transfer.sendWavetable(kind, slot, t, readBack)) << used.label;
  }

  // Reads the slot back from the module, so that comparisons see what it holds and not what fill
  // built. It returns a value, so EXPECT_ is used where ASSERT_ would not compile.
  SlotImage image(const char* label) {
    int kind, slot;
    EXPECT_TRUE(parseSlotLabel(label, kind, slot));
    SlotImage image;
    EXPECT_TRUE(receiveSlotImage(transfer, kind, slot, image)) << label;
    return image;
  }
};

// The result refers into report.slots, so it is good while that report is neither destroyed nor
// assigned anew.
const SlotReport& reportOf(const ModuleJobReport& report, const std::string& label) {
  const auto at = std::find_if(report.slots.begin(), report.slots.end(),
                               [&](const SlotReport& slot) { return slot.label == label; });
  EXPECT_NE(at, report.slots.end()) << label;
  return *at;
}

// The labels of the slots in `report` with the given outcome, in order.
std::vector<std::string> labelsWith(const ModuleJobReport& report, SlotOutcome outcome) {
  std::vector<std::string> labels;
  for (const SlotReport& slot : report.slots)
    if (slot.outcome == outcome) labels.push_back(slot.label);
  return labels;
}

std::vector<std::string> filesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  // directory_iterator gives no fixed order. Plain string order puts capitals before small
  // letters, so notes.txt comes after U9.wtrs.
  std::sort(names.begin(), names.end());
  return names;
}

class ModuleBackup : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const UsedSlot& used : kUsed) original.fill(used);
    // Filling has left its own reports behind. Assigning over the sink clears them and keeps its
    // address, which the link was given.
    original.sink = RecordingSink{};
  }

  Module original;
  TempDir dir;
};

// Follows a backup into a new folder, then a restore from it into a second module. Four slots must
// come back byte for byte from their .slot images; U9 loses its image first and so takes the way
// through the .wtrs copy.
TEST_F(ModuleBackup, ARestoreIntoAFreshModuleGivesBackEverySlot) {
  const std::string folder = dir.file("backup");  // made by the backup
  std::vector<std::string> handed;
  const ModuleJobReport saved = backupModule(original.transfer, folder, false, [&](const SlotReport& slot) {
    handed.push_back(slot.label);
    if (slot.outcome == SlotOutcome::Saved)
      EXPECT_EQ(original.sink.statuses.back(), "Backing up " + slot.label) << "the status line names the slot";
  });
  ASSERT_TRUE(saved.error.empty()) << saved.error;
  EXPECT_TRUE(saved.succeeded());
  ASSERT_EQ(saved.slots.size(), 60u);
  std::vector<std::string> inOrder;
  for (const SlotReport& slot : saved.slots) inOrder.push_back(slot.label);
  EXPECT_EQ(handed, inOrder) << "each slot handed on once, as it is finished";
  EXPECT_EQ(inOrder.front(), "U0");
  EXPECT_EQ(inOrder.back(), "E9");
  EXPECT_EQ(labelsWith(saved, SlotOutcome::Saved), (std::vector<std::string>{"U0", "U5", "U9", "A0", "D7"}));
  EXPECT_EQ(reportOf(saved, "U0").text, "U0 -> " + folder + "/U0.slot (U0, 16384 bytes)");
  EXPECT_EQ(reportOf(saved, "U1").text, "U1 is empty");
  // A used slot leaves two files, the image and the editable copy; the 55 empty ones leave none.
  EXPECT_EQ(filesIn(folder), (std::vector<std::string>{"A0.slot", "A0.wtrs", "D7.slot", "D7.wtrs", "U0.slot", "U0.wtrs",
                                                       "U5.slot", "U5.wtrs", "U9.slot", "U9.wtrs"}));

  // One gauge over the whole job: it never falls back when a slot's
  // transfer starts, and the transfers' own texts stay inside.
  const auto& progress = original.sink.progress;
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  EXPECT_GE(progress.back(), 95);
  EXPECT_EQ(std::count(original.sink.statuses.begin(), original.sink.statuses.end(), "Receiving wavetable data"), 0);
  EXPECT_EQ(original.sink.statuses.back(), "Ready");
  EXPECT_FALSE(original.sink.progressShown);
  EXPECT_FALSE(original.sink.busy);
  EXPECT_EQ(&original.link.sink(), &original.sink) << "the link's sink is put back";

  // U9 comes back from its edited copy: levels prepared, as the editor sends it.
  fs::remove(folder + "/U9.slot");
  Module fresh;
  const ModuleJobReport restored = restoreModule(fresh.transfer, folder);
  EXPECT_TRUE(restored.succeeded());
  EXPECT_EQ(labelsWith(restored, SlotOutcome::Restored), (std::vector<std::string>{"U0", "U5", "U9", "A0", "D7"}));
  EXPECT_EQ(reportOf(restored, "D7").text, folder + "/D7.slot -> D7 (100 bytes, header and CRC checked)");
  EXPECT_EQ(fresh.sink.statuses.back(), "Ready");
  EXPECT_TRUE(std::is_sorted(fresh.sink.progress.begin(), fresh.sink.progress.end()));
  // U9 is left out: its levels were prepared anew on the way, so its payload need not equal the
  // original's.
  for (const char* label : {"U0", "U5", "A0", "D7"}) {
    const SlotImage before = original.image(label), after = fresh.image(label);
    EXPECT_EQ(std::memcmp(&after.header, &before.header, sizeof after.header), 0) << label;
    EXPECT_EQ(after.data, before.data) << label;
  }
  // U9 is compared as a file instead: received, written as .wtrs and matched with the backup's
  // copy. That works because fill gave it samples that floats carry exactly.
  Wavetable u9(dir.file("u9-restored.wtrs"));
  ASSERT_TRUE(fresh.transfer.receiveWavetable(kSlotKindUser, 9, u9));
  ASSERT_EQ(u9.writeWtrs(), kWtrsOk);
  EXPECT_EQ(readBytes(u9.path()), readBytes(folder + "/U9.wtrs"));
}

TEST_F(ModuleBackup, ASlotWhoseRepliesAreLostFailsAloneAndLeavesNoFile) {
  // Drops the data reply for chunk 3 of U5 whenever it comes, so asking again would not help.
  // Bytes 4 to 7 are the reply type, kind, slot and chunk; the size test comes first so that short
  // replies are not read past their end.
  original.midi.setTamper([](MidiBytes& reply, bool& drop) {
    drop = reply.size() > 8 && reply[4] == kReplyData && reply[5] == kSlotKindUser && reply[6] == 5 && reply[7] == 3;
  });
  const ModuleJobReport report = backupModule(original.transfer, dir.path(), false);
  EXPECT_FALSE(report.succeeded());
  EXPECT_EQ(labelsWith(report, SlotOutcome::Failed), std::vector<std::string>{"U5"});
  EXPECT_EQ(reportOf(report, "U5").text, "slot U5 was not received completely; nothing written for it");
  EXPECT_EQ(labelsWith(report, SlotOutcome::Saved), (std::vector<std::string>{"U0", "U9", "A0", "D7"}));
  EXPECT_FALSE(fs::exists(dir.file("U5.slot")));
  EXPECT_FALSE(fs::exists(dir.file("U5.wtrs")));
  EXPECT_TRUE(original.sink.logged("Wavetable data chunk 3 receive error"));
  // One failed slot is enough for Error as the last status, though the slots after it were saved.
  EXPECT_EQ(original.sink.statuses.back(), "Error");
}

TEST_F(ModuleBackup, FilesAlreadyInTheFolderAreListedAndReplacedOnlyWhenAllowed) {
  const std::vector<std::uint8_t> older = {1, 2, 3};
  writeBytes(dir.file("U0.slot"), older);
  writeBytes(dir.file("E9.wtrs"), older);  // E9 is empty now
  writeBytes(dir.file("notes.txt"), older);
  // The list follows the module's order, U0 before E9, and leaves out notes.txt, which is not
  // named after a slot.
  EXPECT_EQ(backupFilesIn(dir.path()), (std::vector<std::string>{dir.file("U0.slot"), dir.file("E9.wtrs")}));

  ModuleJobReport report = backupModule(original.transfer, dir.path(), false);
  EXPECT_EQ(labelsWith(report, SlotOutcome::Failed), std::vector<std::string>{"U0"});
  EXPECT_EQ(reportOf(report, "U0").text, "U0 not saved: U0.slot would be replaced in " + dir.path());
  EXPECT_EQ(reportOf(report, "E9").outcome, SlotOutcome::Skipped);
  EXPECT_EQ(readBytes(dir.file("U0.slot")), older);
  EXPECT_EQ(readBytes(dir.file("E9.wtrs")), older);
  // One file in the way refuses the whole slot: U0.wtrs is not written next to the old U0.slot,
  // where the two would hold different content.
  EXPECT_FALSE(fs::exists(dir.file("U0.wtrs")));
  EXPECT_EQ(labelsWith(report, SlotOutcome::Saved), (std::vector<std::string>{"U5", "U9", "A0", "D7"}));

  // Allowed: the folder becomes the module as it is now, so that a restore
  // from it brings back no slot since emptied.
  report = backupModule(original.transfer, dir.path(), true);
  EXPECT_TRUE(report.succeeded());
  EXPECT_EQ(reportOf(report, "U0").outcome, SlotOutcome::Saved);
  // E9 is empty in the module, so its old file is deleted, which Cleared tells apart from Skipped.
  // notes.txt stays.
  EXPECT_EQ(reportOf(report, "E9").outcome, SlotOutcome::Cleared);
  SlotImage u0;
  ASSERT_EQ(u0.read(dir.file("U0.slot")), kWtrsOk);
  EXPECT_EQ(u0.data, original.image("U0").data);
  EXPECT_EQ(filesIn(dir.path()),
            (std::vector<std::string>{"A0.slot", "A0.wtrs", "D7.slot", "D7.wtrs", "U0.slot", "U0.wtrs", "U5.slot",
                                      "U5.wtrs", "U9.slot", "U9.wtrs", "notes.txt"}));
}

TEST_F(ModuleBackup, ACancelLeavesTheRestNotDoneAndNoFileOfTheSlotInHand) {
  // Cancel once U0 is saved, or in the middle of U5's chunks.
  struct Case {
    const char* what;
    bool duringU5;
    // U0 to U4 are finished before the second cancel, so 60 - 5 = 55 includes U5 itself: a
    // broken-off backup counts as not done, since nothing of it is kept.
    int notDone;
    const char* u5;
  } cases[] = {
      {"after the first slot", false, 59, "U5 not backed up: the backup was cancelled"},
      // U1..U4 are empty and done before U5 starts.
      {"inside a transfer", true, 55, "backup of U5 cancelled; nothing written for it"},
  };
  for (const Case& c : cases) {
    TempDir folder;
    // A new sink also drops the callback of the pass before, which refers to variables that no
    // longer exist.
    original.sink = RecordingSink{};
    bool firstSaved = false;
    int chunksOfU5 = 0;
    original.sink.onCancelCheck = [&] {
      if (!c.duringU5) return firstSaved;
      // The && keeps the counter still until U5 is in hand; the first three checks then let it go
      // on and the fourth cancels.
      return original.sink.statuses.back() == "Backing up U5" && ++chunksOfU5 > 3;
    };
    const ModuleJobReport report = backupModule(original.transfer, folder.path(), false, [&](const SlotReport& slot) {
      firstSaved = firstSaved || slot.outcome == SlotOutcome::Saved;
    });
    EXPECT_TRUE(report.cancelled) << c.what;
    EXPECT_EQ(labelsWith(report, SlotOutcome::Saved), std::vector<std::string>{"U0"}) << c.what;
    EXPECT_EQ(report.count(SlotOutcome::NotDone), c.notDone) << c.what;
    EXPECT_EQ(reportOf(report, "U5").text, c.u5) << c.what;
    EXPECT_EQ(reportOf(report, "E9").outcome, SlotOutcome::NotDone) << c.what;
    EXPECT_EQ(filesIn(folder.path()), (std::vector<std::string>{"U0.slot", "U0.wtrs"})) << c.what;
    EXPECT_EQ(original.sink.statuses.back(), "Cancelled") << c.what;
    EXPECT_FALSE(original.sink.progressShown) << c.what;
  }

  // A restore stopped inside a slot says that the slot is no longer whole.
  original.sink = RecordingSink{};
  // This backup must run to its end, so the sink was replaced first to get rid of the loop's
  // cancel callback.
  ASSERT_TRUE(backupModule(original.transfer, dir.path(), false).succeeded());
  Module fresh;
  int chunksOfU5 = 0;
  fresh.sink.onCancelCheck = [&] {
    return !fresh.sink.statuses.empty() && fresh.sink.statuses.back() == "Restoring U5" && ++chunksOfU5 > 3;
  };
  const ModuleJobReport report = restoreModule(fresh.transfer, dir.path());
  EXPECT_TRUE(report.cancelled);
  EXPECT_EQ(labelsWith(report, SlotOutcome::Restored), std::vector<std::string>{"U0"});
  // Unlike the backup, a broken-off restore has already overwritten part of the slot, so it counts
  // as Failed and not as NotDone.
  EXPECT_EQ(reportOf(report, "U5").outcome, SlotOutcome::Failed);
  EXPECT_EQ(reportOf(report, "U5").text,
            "restore of U5 cancelled; the slot is incomplete, its old content no longer whole");
  EXPECT_EQ(labelsWith(report, SlotOutcome::NotDone), (std::vector<std::string>{"U9", "A0", "D7"}));
  EXPECT_EQ(reportOf(report, "U1").outcome, SlotOutcome::Skipped) << "no file: nothing was to be done";
  WavetableHeader header{};
  // U9 had a file waiting. Its name still begins with 0xFF, as in an erased slot, so the restore
  // did not reach it.
  ASSERT_TRUE(fresh.transfer.readWavetableMetadata(kSlotKindUser, 9, header));
  EXPECT_EQ(header.name[0], 0xFF) << "nothing sent after the cancel";
}

}  // namespace
