// Hostile .syx files read from disk: the file's blocks as the scanner finds
// them, its verdict on whether the file may be flashed, and a whole upgrade
// of a simulated module from it. A file refused never takes the module into
// its bootloader; a file accepted reaches it block by block, each once.
#include <algorithm>
#include <chrono>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/device/DeviceLink.h"
#include "core/device/FirmwareFile.h"
#include "core/device/FirmwareUpgrade.h"
#include "core/device/ProtocolConstants.h"
#include "core/device/SimulatedTransport.h"
#include "tests/fuzz/FuzzTarget.h"

namespace {

constexpr std::size_t kUnlimited = std::numeric_limits<std::size_t>::max();
// An output that delivers short messages only, as some MIDI interfaces do.
constexpr std::size_t kShortMessages = 64;

// Each block runs from an F0 to the first F7 after it, with no other F0 or
// F7 inside, carries the firmware type byte, and follows the one before.
bool blocksWellFormed(const FirmwareFile& file) {
  const std::vector<std::uint8_t>& bytes = file.bytes();
  std::size_t next = 0;
  for (const FirmwareBlock& b : file.blocks()) {
    if (b.offset < next || b.length < 10 || b.offset + b.length > bytes.size()) return false;
    const std::uint8_t* block = file.blockData(b);
    if (block[0] != kSysexStart || block[b.length - 1] != kSysexEnd || block[4] != kFirmwareBlockType) return false;
    if (std::any_of(block + 1, block + b.length - 1, [](std::uint8_t x) { return x == kSysexStart || x == kSysexEnd; }))
      return false;
    next = b.offset + b.length;
  }
  return true;
}

// A file found fit sends only blocks that a MIDI output carries whole.
bool fitMeansSendable(const FirmwareFile& file, std::size_t maxMessageBytes) {
  if (!file.problem(maxMessageBytes).empty()) return true;
  return std::all_of(file.blocks().begin(), file.blocks().end(), [&](const FirmwareBlock& b) {
    const std::uint8_t* block = file.blockData(b);
    return b.length <= maxMessageBytes &&
           std::all_of(block + 1, block + b.length - 1, [](std::uint8_t x) { return x < 0x80; });
  });
}

// How many of the file's blocks are addressed to the module (F0 3E 1A 7F 77 ...).
int blocksForTheModule(const FirmwareFile& file) {
  return static_cast<int>(std::count_if(file.blocks().begin(), file.blocks().end(), [&](const FirmwareBlock& b) {
    const std::uint8_t* block = file.blockData(b);
    return block[1] == kManufacturerId && block[2] == kProductId && block[3] == kDeviceId;
  }));
}

// The simulated module, found on its ports. Setting one up takes megabytes
// of erased flash, most of the time of an input: one serves many files, and
// a fresh one keeps the log of what it received short.
struct ModuleOnLink {
  static constexpr int kUpgradesPerModule = 4;

  // How many requests of the three kinds an upgrade sends the module received.
  struct Heard {
    int enter, leave, blocks;
  };

  SimulatedTransport midi;
  DeviceLink link{midi};
  int upgrades = 0;

  ModuleOnLink() {
    // Blocks the module does not answer cost a whole time-out each: free on
    // the simulated clock, but not the polls in between.
    link.setWaitPolicy(std::chrono::milliseconds(0), std::chrono::milliseconds(50));
    link.poll(true);
    if (!link.isConnected()) __builtin_trap();
  }
  Heard heard() const {
    return {midi.received("F0 3E 1A 7F 70"), midi.received("F0 3E 1A 7F 78"), midi.received("F0 3E 1A 7F 77")};
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  writeFuzzInput(data, size);
  FirmwareFile file;
  if (!file.load(fuzzInputPath())) __builtin_trap();
  if (file.bytes().size() != size || !std::equal(file.bytes().begin(), file.bytes().end(), data)) __builtin_trap();
  if (!blocksWellFormed(file)) __builtin_trap();
  if (!fitMeansSendable(file, kUnlimited) || !fitMeansSendable(file, kShortMessages)) __builtin_trap();

  static std::unique_ptr<ModuleOnLink> module;
  if (!module) module = std::make_unique<ModuleOnLink>();
  const ModuleOnLink::Heard before = module->heard();
  FirmwareUpgrade upgrade(module->link);
  upgrade.setSettleTime(std::chrono::milliseconds(0));
  const FirmwareUpgrade::Result result = upgrade.run(fuzzInputPath());
  const ModuleOnLink::Heard after = module->heard();

  const bool fit = !file.blocks().empty() && file.problem(module->link.maxMessageBytes()).empty();
  const bool flashed = result == FirmwareUpgrade::Result::Finished;
  if (flashed != fit || (!fit && result != FirmwareUpgrade::Result::BadFile)) __builtin_trap();
  const int once = flashed ? 1 : 0;
  if (after.enter - before.enter != once || after.leave - before.leave != once ||
      after.blocks - before.blocks != (flashed ? blocksForTheModule(file) : 0))
    __builtin_trap();
  if (flashed && ++module->upgrades == ModuleOnLink::kUpgradesPerModule) module.reset();
  return 0;
}

std::vector<std::vector<std::uint8_t>> fuzzSeeds() {
  auto block = [](std::uint8_t first, std::size_t body) {
    std::vector<std::uint8_t> b = {kSysexStart, kManufacturerId, kProductId, kDeviceId, kFirmwareBlockType};
    for (std::size_t i = 0; i < body; ++i) b.push_back(static_cast<std::uint8_t>((first + i * 5) & 0x7F));
    b.push_back(kSysexEnd);
    return b;
  };
  auto join = [](std::initializer_list<std::vector<std::uint8_t>> parts) {
    std::vector<std::uint8_t> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
  };
  const std::vector<std::uint8_t> identity = {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7};
  const std::vector<std::uint8_t> otherMaker = {0xF0, 0x41, 0x10, 0x42, kFirmwareBlockType, 1, 2, 3, 4, 5, 0xF7};
  std::vector<std::uint8_t> cut = block(9, 20);
  cut.pop_back();
  return {
      join({block(1, 40), block(2, 80), block(3, 5)}),
      join({identity, {'x', 'y', kSysexEnd}, block(4, 100), otherMaker, block(5, 12)}),
      join({block(6, 30), cut}),
      join({block(7, 70), {0x90, 60, 100}, block(8, 7)}),
  };
}
