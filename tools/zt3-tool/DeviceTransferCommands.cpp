// zt3-tool device receive / send / backup / restore.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "core/device/SlotLabel.h"
#include "core/model/FileMessages.h"
#include "core/model/Wavetable.h"
#include "tools/zt3-tool/DeviceSession.h"
#include "tools/zt3-tool/ToolCommand.h"
#include "tools/zt3-tool/WavetableLoading.h"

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

template <typename Visit>
void forEverySlot(Visit visit) {
  for (int slot = 0; slot < kUserSlotCount; ++slot) visit(kSlotKindUser, slot);
  for (int slot = 0; slot < kSpeechSlotCount; ++slot) visit(kSlotKindSpeech, slot);
}

}  // namespace

int deviceReceive(const std::vector<std::string>& args) {
  int kind, slot;
  if (!parseSlot(args[0], kind, slot)) return kExitUsage;
  DeviceSession session;
  if (!session.connect()) return kExitFailure;
  return receiveSlot(session, kind, slot, args[1]);
}

int deviceSend(const std::vector<std::string>& args) {
  int kind, slot;
  if (!parseSlot(args[1], kind, slot)) return kExitUsage;
  DeviceSession session;
  if (!session.connect()) return kExitFailure;
  return sendFile(session, args[0], kind, slot);
}

int deviceBackup(const std::vector<std::string>& args) {
  const std::filesystem::path dir = args[0];
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (!std::filesystem::is_directory(dir)) return fail("device", "cannot create the folder " + args[0]);
  DeviceSession session;
  if (!session.connect()) return kExitFailure;
  int status = kExitOk, saved = 0;
  forEverySlot([&](int kind, int slot) {
    WavetableHeader header{};
    if (!session.transfer.readWavetableMetadata(kind, slot, header)) {
      status = fail("device", "slot " + slotLabel(kind, slot) + " does not answer");
      return;
    }
    Wavetable probe;
    probe.header = header;
    if (!probe.isValid()) return;
    const std::string path = (dir / (slotLabel(kind, slot) + ".wtrs")).string();
    if (receiveSlot(session, kind, slot, path) != kExitOk)
      status = kExitFailure;
    else
      ++saved;
  });
  std::printf("%d used slots saved in %s\n", saved, args[0].c_str());
  return status;
}

int deviceRestore(const std::vector<std::string>& args) {
  const std::filesystem::path dir = args[0];
  if (!std::filesystem::is_directory(dir)) return fail("device", "no folder " + args[0]);
  DeviceSession session;
  if (!session.connect()) return kExitFailure;
  int status = kExitOk, restored = 0;
  forEverySlot([&](int kind, int slot) {
    const std::filesystem::path path = dir / (slotLabel(kind, slot) + ".wtrs");
    if (!std::filesystem::exists(path)) return;
    if (sendFile(session, path.string(), kind, slot) != kExitOk)
      status = kExitFailure;
    else
      ++restored;
  });
  std::printf("%d slots restored from %s\n", restored, args[0].c_str());
  return status;
}
