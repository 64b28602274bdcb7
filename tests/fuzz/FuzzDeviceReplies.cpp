// Hostile module replies and .syx files: every reply reader, the base64
// decoder and the firmware block scanner, with buffers exactly as large as
// their callers give, so that the sanitizers see every byte written too far.
#include <algorithm>
#include <cstring>
#include <memory>

#include "core/device/Base64.h"
#include "core/device/DeviceReplies.h"
#include "core/device/FirmwareFile.h"
#include "core/device/SysexMessage.h"
#include "tests/fuzz/FuzzTarget.h"

// Hands the input, less its first byte, to the reply readers, the base64 decoder and the block
// scanner in turn, and traps when a result leaves its range. The blocks found are checked against
// the message they were cut from. The seeds are well-formed messages, each behind a byte that sets
// the chunk size.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte chooses the chunk size the reader is asked for (1..128).
  const int count = 1 + data[0] % kChunkSize;
  const MidiBytes message(data + 1, data + size);

  auto chunk = std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(count));
  const int got = readDataReply(message, chunk.get(), count, kChunkSize);
  if (got > count || got < kBadChecksum) __builtin_trap();

  WavetableHeader header{};
  const int rc = readMetadataReply(message, header);
  if (rc < -1 || rc > 0xFF) __builtin_trap();
  if (readResultReply(message) > 0xFF || readStatusReply(message) > 0xFF) __builtin_trap();
  if (isIdentityReply(message) && identityFirmwareVersion(message) > 0xFF * 0x1111) __builtin_trap();
  rotatingChecksum(message);

  const int chars = static_cast<int>(message.size());
  // The decoder is told no capacity, so the size follows from the input: 10 characters give 3 * 2
  // + 1 = 7 bytes.
  auto decoded = std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(3 * (chars / 4)) + 1);
  if (base64Decode(reinterpret_cast<const char*>(message.data()), chars, decoded.get()) > 3 * (chars / 4))
    __builtin_trap();

  FirmwareFile file;
  file.assign(message);
  for (const FirmwareBlock& b : file.blocks()) {
    // This test comes first because block[4] and block[b.length - 1] below are in bounds only once
    // it has passed.
    if (b.offset + b.length > message.size() || b.length < 10) __builtin_trap();
    const std::uint8_t* block = file.blockData(b);
    if (block[0] != 0xF0 || block[b.length - 1] != 0xF7 || block[4] != kFirmwareBlockType) __builtin_trap();
  }
  return 0;
}

std::vector<std::vector<std::uint8_t>> fuzzSeeds() {
  std::vector<std::vector<std::uint8_t>> seeds;
  auto add = [&](std::uint8_t count, const SysexMessage& m) {
    std::vector<std::uint8_t> seed = {count};
    seed.insert(seed.end(), m.bytes.begin(), m.bytes.end());
    seeds.push_back(std::move(seed));
  };
  std::uint8_t payload[kChunkSize];
  for (int i = 0; i < kChunkSize; ++i) payload[i] = static_cast<std::uint8_t>(i * 7);
  // Room for a full chunk in base64 without a terminator: 128 bytes make 43 groups of 4
  // characters, 172 in all.
  char text[172];

  SysexMessage dataReply;
  dataReply.append(kReplyData);
  for (int field : {1, 0, 3, 0}) dataReply.append(field);
  dataReply.appendBytes(text, static_cast<std::size_t>(base64Encode(payload, kChunkSize, text)));
  // Holds the checksum's place: the sum is taken with F7 appended and this slot still zero, then
  // stored at size() - 2.
  dataReply.bytes.push_back(0);
  dataReply.bytes.push_back(0xF7);
  dataReply.bytes[dataReply.size() - 2] = static_cast<std::uint8_t>(rotatingChecksum(dataReply.bytes));
  // 1 + 127 % 128 asks for the whole chunk of 128; the next seed asks for 44 bytes, fewer than the
  // payload holds.
  add(kChunkSize - 1, dataReply);
  add(43, dataReply);

  SysexMessage metadataReply;
  metadataReply.append(kReplyMetadata);
  metadataReply.append(1);
  metadataReply.append(2);
  metadataReply.appendBytes(text, static_cast<std::size_t>(base64Encode(payload, 32, text)));
  metadataReply.appendXorChecksum();
  metadataReply.terminate();
  add(0, metadataReply);

  SysexMessage result;
  result.append(kReplyResult);
  result.append(5);
  result.terminate();
  add(0, result);

  SysexMessage identity(0x7E, 0x7F, 0x06);
  for (int b : {0x02, 0x3E, 0x1A, 0, 0, 0, 1, 0, 0, 9}) identity.append(b);
  identity.terminate();
  add(0, identity);

  SysexMessage block;
  block.append(kFirmwareBlockType);
  // These 40 bytes run 0, 7, ... 245, 252, 3, 10, 17, so neither 0xF0 nor 0xF7 turns up inside the
  // block.
  block.appendBytes(payload, 40);
  block.terminate();
  SysexMessage firmware = block;
  // An F7 with no F0 before it separates two whole blocks.
  firmware.bytes.insert(firmware.bytes.end(), {'x', 'y', 0xF7});
  firmware.bytes.insert(firmware.bytes.end(), block.bytes.begin(), block.bytes.end());
  add(0, firmware);
  return seeds;
}
