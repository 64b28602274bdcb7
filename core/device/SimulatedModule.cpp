/*
 * Answers the module's requests from memory. handle() filters a message, applies the configured
 * faults, and routes it by command to a reply builder or a slot write. Data chunks change the slot
 * in memory and mark it dirty; the header that follows is checked against them and, once accepted,
 * saves the slot to its file. Chunks without an accepted header reach the disk through
 * saveChanged(). The constructor leaves the slots erased until load() fills them. Nothing here
 * locks, so calls from several threads must be serialized by the caller.
 */
#include "core/device/SimulatedModule.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/device/Base64.h"
#include "core/device/ProtocolConstants.h"
#include "core/device/SlotLabel.h"
#include "core/device/SysexMessage.h"
#include "core/model/Crc32.h"

namespace {

// Flash reads as 0xFF until written: an empty slot's header has 0xFF as its
// first name byte, like everything else.
void erase(WavetableHeader& header) { std::memset(&header, 0xFF, sizeof header); }

// The checksum is the second last byte and covers everything from index 1 up to it. The message
// must hold at least two bytes; both write handlers test the size first.
bool xorChecksumMatches(const SimulatedModule::Bytes& m) {
  std::uint8_t x = 0;
  for (std::size_t i = 1; i + 2 < m.size(); ++i) x ^= m[i];
  return x == m[m.size() - 2];
}

// The message is left open: F0 and three header bytes come from the constructor, the type lands at
// index 4, and the caller adds the payload and the closing F7.
SimulatedModule::Bytes moduleMessage(int type) {
  SysexMessage m;
  m.append(type);
  return m.bytes;
}

}  // namespace

SimulatedModule::SimulatedModule(SimOptions options) : options_(std::move(options)) {
  // The data areas get their full size here and keep it; load() and the chunk bounds checks rely
  // on data.size().
  for (Slot& s : user_) {
    erase(s.header);
    s.data.assign(kUserSlotBytes, 0xFF);
  }
  for (Slot& s : speech_) {
    erase(s.header);
    s.data.assign(kSpeechDataSize, 0xFF);
  }
}

// User slot 3 with the state folder "state" gives "state/U3.slot".
std::string SimulatedModule::slotPath(int kind, int slot) const {
  return options_.stateDir + "/" + slotLabel(kind, slot) + ".slot";
}

void SimulatedModule::load() {
  if (options_.stateDir.empty()) return;
  std::error_code ignored;
  // A failure here needs no handling: the files then fail to open and their slots stay erased.
  std::filesystem::create_directories(options_.stateDir, ignored);
  auto loadOne = [&](int kind, int index, Slot& s) {
    std::ifstream in(slotPath(kind, index), std::ios::binary);
    if (!in) return;
    Bytes bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (bytes.size() != sizeof s.header + s.data.size()) return;  // not one of ours: the slot stays empty
    std::memcpy(&s.header, bytes.data(), sizeof s.header);
    std::copy(bytes.begin() + sizeof s.header, bytes.end(), s.data.begin());
  };
  for (int i = 0; i < kUserSlotCount; ++i) loadOne(kSlotKindUser, i, user_[static_cast<std::size_t>(i)]);
  for (int i = 0; i < kSpeechSlotCount; ++i) loadOne(kSlotKindSpeech, i, speech_[static_cast<std::size_t>(i)]);
}

void SimulatedModule::save(int kind, int index) {
  Slot& s = kind == kSlotKindUser ? user_[static_cast<std::size_t>(index)] : speech_[static_cast<std::size_t>(index)];
  s.dirty = false;
  if (options_.stateDir.empty()) return;
  const std::string path = slotPath(kind, index);
  // The slot goes to a temporary file that replaces the real one only when complete, so a failed
  // write leaves the previous file in place.
  std::ofstream out(path + ".tmp", std::ios::binary);
  out.write(reinterpret_cast<const char*>(&s.header), sizeof s.header);
  out.write(reinterpret_cast<const char*>(s.data.data()), static_cast<std::streamsize>(s.data.size()));
  // Closing flushes the buffer, so a late write error shows in the stream state tested before the
  // rename.
  out.close();
  if (out) std::rename((path + ".tmp").c_str(), path.c_str());
}

void SimulatedModule::saveChanged() {
  for (int i = 0; i < kUserSlotCount; ++i)
    if (user_[static_cast<std::size_t>(i)].dirty) save(kSlotKindUser, i);
  for (int i = 0; i < kSpeechSlotCount; ++i)
    if (speech_[static_cast<std::size_t>(i)].dirty) save(kSlotKindSpeech, i);
}

// Kind and slot number sit at indices 5 and 6. The pointer leads into the member arrays, and null
// stands for a slot that does not exist.
SimulatedModule::Slot* SimulatedModule::slotFor(const Bytes& m) {
  if (m.size() < 8) return nullptr;
  const int slot = m[6];
  if (m[5] == kSlotKindUser && slot < kUserSlotCount) return &user_[static_cast<std::size_t>(slot)];
  if (m[5] == kSlotKindSpeech && slot < kSpeechSlotCount) return &speech_[static_cast<std::size_t>(slot)];
  return nullptr;
}

SimulatedModule::Reply SimulatedModule::result(int code) const {
  Bytes b = moduleMessage(kReplyResult);
  // The mask keeps a configured failCode within a MIDI data byte: 133 goes out as 5.
  b.push_back(static_cast<std::uint8_t>(code & 0x7F));
  b.push_back(kSysexEnd);
  return {b};
}

SimulatedModule::Reply SimulatedModule::identityReply() const {
  const int v = options_.firmwareVersion;
  // Family 1A 00, member 00 00, then the version one hexadecimal digit per byte.
  Bytes b = {0xF0, 0x7E, 0x7F, 0x06, 0x02, kManufacturerId, kProductId, 0x00, 0x00, 0x00};
  // Version 0x0109 goes out as 00 01 00 09.
  for (int shift : {12, 8, 4, 0}) b.push_back(static_cast<std::uint8_t>((v >> shift) & 0xF));
  b.push_back(kSysexEnd);
  return {b};
}

SimulatedModule::Reply SimulatedModule::metadataReply(const Bytes& request, const Slot& slot) const {
  SysexMessage m;
  m.append(kReplyMetadata);
  m.append(request[5]);
  m.append(request[6]);
  char text[kMetadataTextLength];
  // The header's bytes may have their top bit set, which MIDI data bytes cannot, so they travel as
  // Base64 text.
  m.appendBytes(text, static_cast<std::size_t>(base64Encode(&slot.header, sizeof slot.header, text)));
  m.appendXorChecksum();
  m.terminate();
  return {m.bytes};
}

SimulatedModule::Reply SimulatedModule::dataReply(const Bytes& request, const Slot& slot, int index) {
  const std::size_t offset = static_cast<std::size_t>(index) * kChunkSize;
  if (offset >= slot.data.size()) return result(kSimBadAddress);
  // The last chunk is shorter when the data size is not a multiple of kChunkSize.
  const int count = static_cast<int>(std::min<std::size_t>(kChunkSize, slot.data.size() - offset));
  SysexMessage m;
  m.append(kReplyData);
  // Kind, slot and both index bytes are echoed, so the reply says which chunk it carries. handle()
  // has checked that the request is long enough.
  for (int i = 5; i < 9; ++i) m.append(request[static_cast<std::size_t>(i)]);
  char text[4 * ((kChunkSize + 2) / 3)];
  m.appendBytes(text, static_cast<std::size_t>(base64Encode(slot.data.data() + offset, count, text)));
  // A zero holds the checksum's place: rotatingChecksum() leaves out the last two bytes, so it
  // needs the message at its full length.
  m.bytes.push_back(0);
  m.bytes.push_back(kSysexEnd);
  int checksum = rotatingChecksum(m.bytes);
  // With corruptEvery at 3, data replies 3, 6 and 9 get a wrong checksum. Flipping the lowest bit
  // keeps it a 7-bit value.
  if (options_.corruptEvery > 0 && ++dataReplies_ % options_.corruptEvery == 0) checksum ^= 0x01;
  m.bytes[m.bytes.size() - 2] = static_cast<std::uint8_t>(checksum);
  return {m.bytes};
}

SimulatedModule::Reply SimulatedModule::writeMetadata(const Bytes& m, Slot& slot) {
  // Nine bytes surround the text: F0, three header bytes, type, kind, slot, checksum and F7.
  if (m.size() != 9 + kMetadataTextLength) return result(kSimBadAddress);
  if (!xorChecksumMatches(m)) return result(kSimBadChecksum);
  // Base64 decodes in groups of three bytes, and 32 bytes take eleven groups, hence room for 33.
  std::uint8_t decoded[33];
  if (base64Decode(reinterpret_cast<const char*>(m.data() + 7), kMetadataTextLength, decoded) != 32)
    return result(kSimBadAddress);
  WavetableHeader header;
  std::memcpy(&header, decoded, sizeof header);
  // Data written since the last header must be what the new header's CRC
  // describes; a header alone (a rename) is taken as it is.
  if (slot.writtenEnd > 0 && crc32Update(0, slot.data.data(), slot.writtenEnd) != header.crc) {
    slot.writtenEnd = 0;
    // The old header stays, but the old data does not: the chunks have already overwritten it.
    return result(kSimCrcMismatch);
  }
  slot.header = header;
  slot.writtenEnd = 0;
  save(m[5], m[6]);
  return result(0);
}

SimulatedModule::Reply SimulatedModule::writeData(const Bytes& m, Slot& slot, int index) {
  // Eleven bytes of framing, two of them the chunk index, and at least one character of text.
  if (m.size() < 12) return result(kSimBadAddress);
  if (!xorChecksumMatches(m)) return result(kSimBadChecksum);
  const int chars = static_cast<int>(m.size()) - 11;
  // The text is bounded before decoding, because the decoded bytes go into a fixed buffer.
  if (chars > 4 * ((kChunkSize + 2) / 3)) return result(kSimBadAddress);
  std::uint8_t decoded[kChunkSize + 3];
  const int count = base64Decode(reinterpret_cast<const char*>(m.data() + 9), chars, decoded);
  const std::size_t offset = static_cast<std::size_t>(index) * kChunkSize;
  if (count <= 0 || offset + static_cast<std::size_t>(count) > slot.data.size()) return result(kSimBadAddress);
  // The injected failure comes after the checks and before the copy, so it hits a write that would
  // have succeeded and leaves the slot unchanged.
  if (index == options_.failChunk) return result(options_.failCode);
  std::copy_n(decoded, count, slot.data.begin() + static_cast<long>(offset));
  // This is the furthest end reached, not a byte count, so resending an earlier chunk does not
  // shrink it. The header's CRC check runs from byte 0 up to here.
  slot.writtenEnd = std::max(slot.writtenEnd, offset + static_cast<std::size_t>(count));
  slot.dirty = true;
  return result(0);
}

std::vector<SimulatedModule::Reply> SimulatedModule::handle(const Bytes& m) {
  // Calibration is a single byte outside the SysEx framing; it is counted apart and does not
  // advance the fault counters.
  if (m.size() == 1 && m[0] == kCalibrateByte) {
    ++calibrations_;
    return {};
  }
  const bool identity = m.size() == 6 && m[0] == 0xF0 && m[1] == 0x7E && m[3] == 0x06 && m[4] == 0x01;
  const bool ours = m.size() >= 6 && m[0] == 0xF0 && m[1] == kManufacturerId && m[2] == kProductId;
  if (!identity && !ours) return {};

  // Counted after the filter, so foreign traffic does not shift which requests the faults hit.
  ++requests_;
  // A dropped request has no effect at all, as if it never arrived: with dropEvery at 3, a write
  // that comes as request 3 stores nothing.
  if (options_.dropEvery > 0 && requests_ % options_.dropEvery == 0) return {};
  const int extra = options_.lateEvery > 0 && requests_ % options_.lateEvery == 0 ? options_.lateMs : 0;
  auto answer = [extra](Reply r) {
    r.extraDelayMs = extra;
    return std::vector<Reply>{std::move(r)};
  };

  if (identity) return options_.noIdentity ? std::vector<Reply>{} : answer(identityReply());

  const int command = m[4];
  switch (command) {
    case kCmdStatus: {
      Bytes b = moduleMessage(kReplyStatus);
      b.push_back(bootloader_ ? kStatusBootloader : 0);
      b.push_back(kSysexEnd);
      return answer({b});
    }
    case kCmdEnterBootloader:
      if (!options_.noBootloader) bootloader_ = true;
      return {};
    case kCmdLeaveBootloader:
      if (!options_.stuckBootloader) bootloader_ = false;
      return {};
    case kFirmwareBlockType:
      if (!bootloader_) return answer(result(kSimRefused));
      // Firmware blocks are only counted; their content is neither checked nor kept.
      ++firmwareBlocks_;
      return answer(result(0));
    default:
      break;
  }
  // Status, the bootloader commands and firmware blocks have been dealt with above, so the
  // bootloader refuses everything that touches a slot.
  if (bootloader_) return answer(result(kSimRefused));

  Slot* slot = slotFor(m);
  const bool dataCommand = command == kCmdReadData || command == kCmdWriteData;
  // The index has 14 bits, low seven first: bytes 05 01 give 5 + 128 = 133.
  const int index = dataCommand && m.size() >= 10 ? m[7] | (m[8] << 7) : -1;
  if (dataCommand && index == options_.silentChunk) return {};
  if (!slot || (dataCommand && index < 0)) return answer(result(kSimBadAddress));
  switch (command) {
    case kCmdReadMetadata:
      return answer(metadataReply(m, *slot));
    case kCmdWriteMetadata:
      return answer(writeMetadata(m, *slot));
    case kCmdReadData:
      return answer(dataReply(m, *slot, index));
    case kCmdWriteData:
      return answer(writeData(m, *slot, index));
    default:
      return answer(result(kSimRefused));
  }
}
