// zt3-tool device receive / send / backup / restore.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "core/device/ModuleBackup.h"
#include "core/device/SlotLabel.h"
#include "core/dsp/WavetableLoading.h"
#include "core/model/FileMessages.h"
#include "core/model/Wavetable.h"
#include "tools/zt3-tool/DeviceSession.h"
#include "tools/zt3-tool/ToolCommand.h"

namespace {

bool parseSlot(const std::string& text, int& kind, int& slot) {
  if (parseSlotLabel(text, kind, slot)) return true;
  std::fprintf(stderr, "zt3-tool device: '%s' is no slot (U0..U9 for wavetables, A0..E9 for text-to-speech)\n",
               text.c_str());
  return false;
}

// One slot into one file. Nothing is written unless every byte arrived.
int receiveSlot(DeviceSession& session, int kind, int slot, const std::string& path) {
  const std::string label = slotLabel(kind, slot);
  // A file that cannot be written is found out before the transfer, not after it.
  std::error_code ec;
  const std::filesystem::path folder = std::filesystem::absolute(path, ec).parent_path();
  if (!std::filesystem::is_directory(folder, ec))
    return fail("device", "no folder " + folder.string() + " to write " + path + " in");
  Wavetable table(path);
  if (!session.transfer.receiveWavetable(kind, slot, table)) {
    if (table.header.name[0] == 0xFF) return fail("device", "slot " + label + " is empty");
    return fail("device", "slot " + label + " was not received completely; no file written");
  }
  const int code = table.writeWtrs();
  if (code != kWtrsOk) {
    const char* message = wavetableErrorMessage(code);
    return fail("device", path + ": " + (message ? message : "cannot write the file"));
  }
  std::printf("%s -> %s (%s, %u bytes)\n", label.c_str(), path.c_str(), table.nameString(), table.length);
  return kExitOk;
}

// One file into one slot: the whole sending sequence, then the slot's header
// read back and compared with what was sent.
int sendFile(DeviceSession& session, const std::string& path, int kind, int slot) {
  const std::string label = slotLabel(kind, slot);
  std::string error;
  // Loading prepares the levels, so the table goes out as the editor sends it.
  std::unique_ptr<Wavetable> table = loadWavetableFile(path, error);
  if (!table) return fail("device", path + ": " + error);
  if (table->isSpeech() != (kind == kSlotKindSpeech)) {
    return fail("device", table->isSpeech() ? "a speech table goes into a text-to-speech slot (A0..E9)"
                                            : "a wavetable goes into a user slot (U0..U9)");
  }
  if (table->length > static_cast<unsigned>(kUserSlotBytes)) {
    std::fprintf(stderr, "Imported wavetable is too large and will be cropped!\n");
    table = table->cropped(kUserSlotBytes);
  }
  WavetableHeader readBack{};
  const bool sent = session.transfer.sendWavetable(kind, slot, *table, readBack);
  if (!sent || std::memcmp(&readBack, &table->header, sizeof readBack) != 0)
    return fail("device", path + " was not stored in slot " + label);
  std::printf("%s -> %s (%s, %u bytes)\n", path.c_str(), label.c_str(), table->nameString(), table->length);
  return kExitOk;
}

// The tool's side of a backup or restore: a line per slot as it is
// finished, on stdout when it went well and on stderr when not.
void printSlot(DeviceSession& session, const SlotReport& slot) {
  if (slot.outcome == SlotOutcome::Skipped) return;
  session.progress.breakLine();
  if (slot.outcome == SlotOutcome::Failed || slot.outcome == SlotOutcome::NotDone) {
    fail("device", slot.text);
    return;
  }
  std::printf("%s\n", slot.text.c_str());
  std::fflush(stdout);
}

}  // namespace

int deviceReceive(const std::vector<std::string>& args) {
  int kind, slot;
  if (!parseSlot(args[0], kind, slot)) return kExitUsage;
  DeviceSession session;
  if (!session.connectToFirmware()) return kExitFailure;
  return receiveSlot(session, kind, slot, args[1]);
}

int deviceSend(const std::vector<std::string>& args) {
  int kind, slot;
  if (!parseSlot(args[1], kind, slot)) return kExitUsage;
  DeviceSession session;
  if (!session.connectToFirmware()) return kExitFailure;
  return sendFile(session, args[0], kind, slot);
}

int deviceBackup(const std::vector<std::string>& args) {
  // The folder is made before the module is searched for: a backup with
  // nowhere to go never starts.
  std::error_code ec;
  std::filesystem::create_directories(args[0], ec);
  if (!std::filesystem::is_directory(args[0], ec)) return fail("device", "cannot create the folder " + args[0]);
  DeviceSession session;
  if (!session.connectToFirmware()) return kExitFailure;
  // The command line asks no questions: a backup replaces an older one.
  const ModuleJobReport report =
      backupModule(session.transfer, args[0], true, [&](const SlotReport& slot) { printSlot(session, slot); });
  if (!report.error.empty()) return fail("device", report.error);
  std::printf("%d used slots saved in %s\n", report.count(SlotOutcome::Saved), args[0].c_str());
  return report.succeeded() ? kExitOk : kExitFailure;
}

int deviceRestore(const std::vector<std::string>& args) {
  std::error_code ec;
  if (!std::filesystem::is_directory(args[0], ec)) return fail("device", "no folder " + args[0]);
  DeviceSession session;
  if (!session.connectToFirmware()) return kExitFailure;
  const ModuleJobReport report =
      restoreModule(session.transfer, args[0], [&](const SlotReport& slot) { printSlot(session, slot); });
  if (!report.error.empty()) return fail("device", report.error);
  std::printf("%d slots restored from %s\n", report.count(SlotOutcome::Restored), args[0].c_str());
  return report.succeeded() ? kExitOk : kExitFailure;
}
