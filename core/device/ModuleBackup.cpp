#include "core/device/ModuleBackup.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>

#include "core/device/JobProgressSink.h"
#include "core/device/ProtocolConstants.h"
#include "core/device/SlotImage.h"
#include "core/device/SlotLabel.h"
#include "core/device/WavetableTransfer.h"
#include "core/dsp/WavetableLoading.h"
#include "core/model/FileMessages.h"
#include "core/model/Wavetable.h"

namespace fs = std::filesystem;

namespace {

constexpr int kSlotCount = kUserSlotCount + kSpeechSlotCount;
constexpr const char* kRawExtension = ".slot";
constexpr const char* kTableExtension = ".wtrs";

// Slot `index` of the whole module, user slots first.
SlotReport slotAt(int index) {
  SlotReport report;
  const bool user = index < kUserSlotCount;
  report.kind = user ? kSlotKindUser : kSlotKindSpeech;
  report.slot = user ? index : index - kUserSlotCount;
  report.label = slotLabel(report.kind, report.slot);
  return report;
}

void settle(SlotReport& report, SlotOutcome outcome, std::string text) {
  report.outcome = outcome;
  report.text = std::move(text);
}

std::string fileMessage(const fs::path& path, int code, const char* fallback) {
  const char* message = wavetableErrorMessage(code);
  return path.string() + ": " + (message ? message : fallback);
}

// A name is taken when anything has it, a dangling link included: writing
// the file would replace that too.
bool taken(const fs::path& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

// The slot's backup files that are in the folder now.
std::vector<fs::path> filesOfSlot(const fs::path& folder, const std::string& label) {
  std::vector<fs::path> files;
  for (const char* extension : {kRawExtension, kTableExtension})
    if (fs::path path = folder / (label + extension); taken(path)) files.push_back(path);
  return files;
}

std::string fileNames(const std::vector<fs::path>& files) {
  std::string names;
  for (const fs::path& file : files) names += (names.empty() ? "" : " and ") + file.filename().string();
  return names;
}

// A transfer that failed because the user asked it to stop. The transfer's
// flag alone may be left from an earlier job when the slot failed before
// any chunk moved; the sink says whether the stop is wanted now.
bool stoppedByUser(WavetableTransfer& transfer, JobProgressSink& progress) {
  return transfer.wasCancelled() && progress.cancelRequested();
}

// Runs the slots in order and hands each report on as soon as it is made.
struct Job {
  ModuleJobReport& report;
  const SlotReportHandler& onSlot;

  void done(SlotReport slot) {
    report.slots.push_back(std::move(slot));
    if (onSlot) onSlot(report.slots.back());
  }
  // Before each slot: a cancel request turns it and all that follow into
  // slots not done.
  bool stopHere(JobProgressSink& progress) {
    if (!report.cancelled && progress.cancelRequested()) report.cancelled = true;
    return report.cancelled;
  }
  const char* finalStatus() const {
    if (report.cancelled) return "Cancelled";
    return report.count(SlotOutcome::Failed) > 0 ? "Error" : "Ready";
  }
};

// An empty slot: its files from an older backup would come back with a
// restore from this folder, so they go when the caller allowed replacing them.
void clearEmptySlot(const fs::path& folder, bool overwrite, SlotReport& slot) {
  const std::vector<fs::path> older = filesOfSlot(folder, slot.label);
  if (older.empty()) return settle(slot, SlotOutcome::Skipped, slot.label + " is empty");
  const std::string names = fileNames(older);
  if (!overwrite)
    return settle(slot, SlotOutcome::Skipped, slot.label + " is empty; kept its older " + names + " in the folder");
  for (const fs::path& file : older) {
    std::error_code ec;
    if (!fs::remove(file, ec) && ec)
      return settle(slot, SlotOutcome::Failed,
                    slot.label + " is empty, but the older " + file.string() + " cannot be removed: " + ec.message());
  }
  settle(slot, SlotOutcome::Cleared, slot.label + " is empty; removed its older " + names + " from the folder");
}

void backupSlot(WavetableTransfer& transfer, JobProgressSink& progress, const fs::path& folder, bool overwrite,
                SlotReport& slot, bool& cancelled) {
  Wavetable table;
  if (!transfer.readWavetableMetadata(slot.kind, slot.slot, table.header))
    return settle(slot, SlotOutcome::Failed, "slot " + slot.label + " does not answer");
  if (!table.isValid()) return clearEmptySlot(folder, overwrite, slot);
  // Found out before the transfer, which takes a while, not after it.
  if (const auto older = filesOfSlot(folder, slot.label); !older.empty() && !overwrite)
    return settle(slot, SlotOutcome::Failed,
                  slot.label + " not saved: " + fileNames(older) + " would be replaced in " + folder.string());

  progress.say("Backing up " + slot.label);
  // The slot byte for byte, to restore from, and a .wtrs copy to edit.
  SlotImage image;
  if (!receiveSlotImage(transfer, slot.kind, slot.slot, image)) {
    if (stoppedByUser(transfer, progress)) {
      cancelled = true;
      return settle(slot, SlotOutcome::NotDone, "backup of " + slot.label + " cancelled; nothing written for it");
    }
    return settle(slot, SlotOutcome::Failed,
                  "slot " + slot.label + " was not received completely; nothing written for it");
  }
  const fs::path raw = folder / (slot.label + kRawExtension);
  if (const int code = image.write(raw.string()); code != kWtrsOk)
    return settle(slot, SlotOutcome::Failed, fileMessage(raw, code, "cannot write the file"));

  Wavetable copy((folder / (slot.label + kTableExtension)).string());
  copy.header = image.header;
  int code = copy.reserve();
  if (code == kWtrsOk) {
    std::copy(image.data.begin(), image.data.end(), copy.data());
    copy.length = static_cast<unsigned>(image.data.size());
    code = copy.writeWtrs();
  }
  if (code != kWtrsOk)
    return settle(slot, SlotOutcome::Failed,
                  fileMessage(copy.path(), code, "cannot write the file") + " (" + raw.string() + " holds the slot)");
  settle(slot, SlotOutcome::Saved,
         slot.label + " -> " + raw.string() + " (" + copy.nameString() + ", " + std::to_string(image.data.size()) +
             " bytes)");
}

// The slot's own bytes go back as they were; its header read back must be
// the one saved.
void restoreImage(WavetableTransfer& transfer, JobProgressSink& progress, const fs::path& path, SlotReport& slot,
                  bool& cancelled) {
  SlotImage image;
  if (const int code = image.read(path.string()); code != kWtrsOk)
    return settle(slot, SlotOutcome::Failed, fileMessage(path, code, "cannot read the file"));
  WavetableHeader readBack{};
  if (!sendSlotImage(transfer, slot.kind, slot.slot, image, readBack)) {
    if (stoppedByUser(transfer, progress)) {
      cancelled = true;
      return settle(slot, SlotOutcome::Failed,
                    "restore of " + slot.label + " cancelled; the slot is incomplete, its old content no longer whole");
    }
    return settle(slot, SlotOutcome::Failed,
                  "slot " + slot.label + " differs from " + path.string() + " after the restore");
  }
  settle(slot, SlotOutcome::Restored,
         path.string() + " -> " + slot.label + " (" + std::to_string(image.coveredLength()) +
             " bytes, header and CRC checked)");
}

// An edited table goes in as the editor sends one: levels prepared, cropped
// to the slot, its header read back and compared.
void restoreTable(WavetableTransfer& transfer, JobProgressSink& progress, const fs::path& path, SlotReport& slot,
                  bool& cancelled) {
  std::string error;
  std::unique_ptr<Wavetable> table = loadWavetableFile(path.string(), error);
  if (!table) return settle(slot, SlotOutcome::Failed, path.string() + ": " + error);
  if (table->isSpeech() != (slot.kind == kSlotKindSpeech)) {
    return settle(slot, SlotOutcome::Failed,
                  path.string() + ": " +
                      (table->isSpeech() ? "a speech table goes into a text-to-speech slot (A0..E9)"
                                         : "a wavetable goes into a user slot (U0..U9)"));
  }
  std::string cropped;
  if (table->length > static_cast<unsigned>(kUserSlotBytes)) {
    table = table->cropped(kUserSlotBytes);
    cropped = ", cropped to fit the slot";
  }
  WavetableHeader readBack{};
  if (!transfer.sendWavetable(slot.kind, slot.slot, *table, readBack)) {
    if (stoppedByUser(transfer, progress)) {
      cancelled = true;
      return settle(slot, SlotOutcome::Failed,
                    "restore of " + slot.label + " cancelled; the slot is incomplete, its old content no longer whole");
    }
    return settle(slot, SlotOutcome::Failed, path.string() + " was not stored in slot " + slot.label);
  }
  if (std::memcmp(&readBack, &table->header, sizeof readBack) != 0)
    return settle(slot, SlotOutcome::Failed, path.string() + " was not stored in slot " + slot.label);
  settle(slot, SlotOutcome::Restored,
         path.string() + " -> " + slot.label + " (" + table->nameString() + ", " + std::to_string(table->length) +
             " bytes" + cropped + ")");
}

}  // namespace

int ModuleJobReport::count(SlotOutcome outcome) const {
  return static_cast<int>(
      std::count_if(slots.begin(), slots.end(), [&](const SlotReport& slot) { return slot.outcome == outcome; }));
}

bool ModuleJobReport::succeeded() const {
  return error.empty() && count(SlotOutcome::Failed) == 0 && count(SlotOutcome::NotDone) == 0;
}

std::vector<std::string> backupFilesIn(const std::string& folder) {
  std::vector<std::string> files;
  for (int index = 0; index < kSlotCount; ++index)
    for (const fs::path& file : filesOfSlot(folder, slotAt(index).label)) files.push_back(file.string());
  return files;
}

ModuleJobReport backupModule(WavetableTransfer& transfer, const std::string& folder, bool overwrite,
                             const SlotReportHandler& onSlot) {
  ModuleJobReport report;
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (!fs::is_directory(folder, ec)) {
    report.error = "cannot create the folder " + folder;
    return report;
  }
  Job job{report, onSlot};
  // Every slot takes an equal share of the gauge: which are used is known
  // only once each is asked.
  JobProgressSink progress(transfer.link(), kSlotCount);
  progress.say("Backing up the module");
  for (int index = 0; index < kSlotCount; ++index) {
    SlotReport slot = slotAt(index);
    progress.beginStep(index);
    if (job.stopHere(progress))
      settle(slot, SlotOutcome::NotDone, slot.label + " not backed up: the backup was cancelled");
    else
      backupSlot(transfer, progress, folder, overwrite, slot, report.cancelled);
    job.done(std::move(slot));
  }
  progress.finish(job.finalStatus());
  return report;
}

ModuleJobReport restoreModule(WavetableTransfer& transfer, const std::string& folder, const SlotReportHandler& onSlot) {
  ModuleJobReport report;
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) {
    report.error = "no folder " + folder;
    return report;
  }
  // The file each slot comes from; only slots with one take a share of the gauge.
  std::vector<fs::path> sources(kSlotCount);
  int steps = 0;
  for (int index = 0; index < kSlotCount; ++index) {
    const std::string label = slotAt(index).label;
    for (const char* extension : {kRawExtension, kTableExtension}) {
      const fs::path path = fs::path(folder) / (label + extension);
      // A .slot that cannot be read fails its slot rather than give way
      // to an older edited copy.
      if (taken(path)) {
        sources[static_cast<std::size_t>(index)] = path;
        ++steps;
        break;
      }
    }
  }

  Job job{report, onSlot};
  JobProgressSink progress(transfer.link(), steps);
  int step = 0;
  for (int index = 0; index < kSlotCount; ++index) {
    SlotReport slot = slotAt(index);
    const fs::path& source = sources[static_cast<std::size_t>(index)];
    if (source.empty()) {
      settle(slot, SlotOutcome::Skipped, "no file to restore " + slot.label + " from");
    } else {
      progress.beginStep(step++);
      if (job.stopHere(progress)) {
        settle(slot, SlotOutcome::NotDone, slot.label + " not restored: the restore was cancelled");
      } else {
        progress.say("Restoring " + slot.label);
        if (source.extension() == kRawExtension)
          restoreImage(transfer, progress, source, slot, report.cancelled);
        else
          restoreTable(transfer, progress, source, slot, report.cancelled);
      }
    }
    job.done(std::move(slot));
  }
  progress.finish(job.finalStatus());
  return report;
}
