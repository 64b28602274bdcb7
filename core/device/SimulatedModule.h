#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/model/WavetableHeader.h"

// What a simulated module does and how it misbehaves when asked to.
struct SimOptions {
  int firmwareVersion = 0x0109;  // four hexadecimal digits, one per version byte
  std::string stateDir;          // slots are kept here between runs; empty: none
  std::string clientName = "ZT3 Simulator";
  std::string logPath;  // every message in hex; "-" for stderr; empty: none
  // Faults for tests.
  int delayMs = 0;       // every reply this much later
  int dropEvery = 0;     // every Nth request goes unanswered
  int corruptEvery = 0;  // every Nth data reply carries a wrong checksum
  int lateEvery = 0;     // every Nth request is answered lateMs later
  int lateMs = 600;
  int failChunk = -1;            // a data write of this chunk index is refused...
  int failCode = 5;              // ...with this result code
  int silentChunk = -1;          // requests for this chunk index are never answered
  bool noIdentity = false;       // never answers discovery
  bool stuckBootloader = false;  // does not leave its bootloader
  bool noBootloader = false;     // does not enter its bootloader
};

// Result codes of the simulated module's refusals.
inline constexpr int kSimRefused = 1;      // not now (bootloader) or not a request it knows
inline constexpr int kSimBadChecksum = 2;  // XOR checksum of a write does not match
inline constexpr int kSimBadAddress = 3;   // no such slot or chunk, or a malformed request
inline constexpr int kSimCrcMismatch = 4;  // the header's CRC does not match the data written

// The module's memory and its answers to the protocol. Pure logic: the
// MIDI side and the timing of replies are the caller's.
class SimulatedModule {
 public:
  using Bytes = std::vector<std::uint8_t>;
  struct Reply {
    Bytes bytes;
    int extraDelayMs = 0;
  };

  explicit SimulatedModule(SimOptions options);

  // The replies to one received message (none, or one).
  std::vector<Reply> handle(const Bytes& message);

  // The state folder: one file per slot, its 32-byte header then its data.
  void load();
  // Writes the slots changed since they were last saved.
  void saveChanged();

  bool inBootloader() const { return bootloader_; }
  int firmwareBlocks() const { return firmwareBlocks_; }
  int calibrations() const { return calibrations_; }

 private:
  struct Slot {
    WavetableHeader header;
    Bytes data;
    std::size_t writtenEnd = 0;  // end of the data written since the last header
    bool dirty = false;
  };

  Slot* slotFor(const Bytes& m);
  Reply result(int code) const;
  Reply identityReply() const;
  Reply metadataReply(const Bytes& request, const Slot& slot) const;
  Reply dataReply(const Bytes& request, const Slot& slot, int index);
  Reply writeMetadata(const Bytes& m, Slot& slot);
  Reply writeData(const Bytes& m, Slot& slot, int index);
  std::string slotPath(int kind, int slot) const;
  void save(int kind, int slot);

  SimOptions options_;
  std::array<Slot, 10> user_;
  std::array<Slot, 50> speech_;
  bool bootloader_ = false;
  long requests_ = 0;
  long dataReplies_ = 0;
  int firmwareBlocks_ = 0;
  int calibrations_ = 0;
};
