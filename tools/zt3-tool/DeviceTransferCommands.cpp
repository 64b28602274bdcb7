// zt3-tool device receive / send / backup / restore.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "core/device/SlotImage.h"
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
  const std::filesystem::path dir = args[0];
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (!std::filesystem::is_directory(dir)) return fail("device", "cannot create the folder " + args[0]);
  DeviceSession session;
  if (!session.connectToFirmware()) return kExitFailure;
  int status = kExitOk, saved = 0;
  forEverySlot([&](int kind, int slot) {
    const std::string label = slotLabel(kind, slot);
    WavetableHeader header{};
    if (!session.transfer.readWavetableMetadata(kind, slot, header)) {
      status = fail("device", "slot " + label + " does not answer");
      return;
    }
    Wavetable probe;
    probe.header = header;
    if (!probe.isValid()) return;
    // The slot byte for byte, to restore from, and a .wtrs copy to edit.
    SlotImage image;
    if (!receiveSlotImage(session.transfer, kind, slot, image)) {
      status = fail("device", "slot " + label + " was not received completely; nothing written for it");
      return;
    }
    const std::string raw = (dir / (label + ".slot")).string();
    if (const int code = image.write(raw); code != kWtrsOk) {
      const char* message = wavetableErrorMessage(code);
      status = fail("device", raw + ": " + (message ? message : "cannot write the file"));
      return;
    }
    Wavetable copy((dir / (label + ".wtrs")).string());
    copy.header = image.header;
    if (copy.reserve() == kWtrsOk) {
      std::copy(image.data.begin(), image.data.end(), copy.data());
      copy.length = static_cast<unsigned>(image.data.size());
      if (copy.writeWtrs() != kWtrsOk) status = fail("device", copy.path() + ": cannot write the file");
    }
    std::printf("%s -> %s (%s, %zu bytes)\n", label.c_str(), raw.c_str(), copy.nameString(), image.data.size());
    ++saved;
  });
  std::printf("%d used slots saved in %s\n", saved, args[0].c_str());
  return status;
}

int deviceRestore(const std::vector<std::string>& args) {
  const std::filesystem::path dir = args[0];
  if (!std::filesystem::is_directory(dir)) return fail("device", "no folder " + args[0]);
  DeviceSession session;
  if (!session.connectToFirmware()) return kExitFailure;
  int status = kExitOk, restored = 0;
  forEverySlot([&](int kind, int slot) {
    const std::string label = slotLabel(kind, slot);
    const std::filesystem::path raw = dir / (label + ".slot");
    const std::filesystem::path wtrs = dir / (label + ".wtrs");
    if (std::filesystem::exists(raw)) {
      // The slot's own bytes go back as they were; its header read back
      // must be the one saved.
      SlotImage image;
      if (const int code = image.read(raw.string()); code != kWtrsOk) {
        const char* message = wavetableErrorMessage(code);
        status = fail("device", raw.string() + ": " + (message ? message : "cannot read the file"));
        return;
      }
      WavetableHeader readBack{};
      if (!sendSlotImage(session.transfer, kind, slot, image, readBack)) {
        status = fail("device", "slot " + label + " differs from " + raw.string() + " after the restore");
        return;
      }
      std::printf("%s -> %s (%zu bytes, header and CRC checked)\n", raw.string().c_str(), label.c_str(),
                  image.coveredLength());
    } else if (std::filesystem::exists(wtrs)) {
      if (sendFile(session, wtrs.string(), kind, slot) != kExitOk) {
        status = kExitFailure;
        return;
      }
    } else {
      return;
    }
    ++restored;
  });
  std::printf("%d slots restored from %s\n", restored, args[0].c_str());
  return status;
}
