/*
 * Recognises the module's replies by their type byte and takes headers, chunk data, result codes
 * and status out of them. Each reader first checks type and length, then decodes base64 text into
 * a temporary buffer, and copies to the caller only what fits. No state is kept between calls;
 * whether a reply belongs to a request is decided by comparing the two messages.
 */
#include "core/device/DeviceReplies.h"

#include <algorithm>
#include <cstring>

#include "core/device/Base64.h"
#include "core/device/ProtocolConstants.h"
#include "core/device/SysexMessage.h"

namespace {

// A metadata reply: F0 .. .. .. 20 kind slot TEXT .. F7.
constexpr std::size_t kMetadataTextStart = 7;
// A data reply: F0 .. .. .. 22 kind slot iL iH TEXT checksum F7.
constexpr std::size_t kDataTextStart = 9;
// Checksum (or an unchecked byte) and F7 follow the text.
constexpr std::size_t kTrailerLength = 2;

// Decodes message[start .. size-3] into a buffer of its own, so that the
// decoder's padding bytes and an over-long text never reach the caller.
std::vector<std::uint8_t> decodeText(const MidiBytes& message, std::size_t start) {
  // The subtraction is unsigned, so callers must have checked that the message holds at least
  // start + 2 bytes. A header reply of 53 bytes leaves 44 characters, which decode to 32 bytes.
  const int count = static_cast<int>(message.size() - start - kTrailerLength);
  std::vector<std::uint8_t> decoded(static_cast<std::size_t>(3 * (count / 4)));
  const int n = base64Decode(reinterpret_cast<const char*>(message.data() + start), count, decoded.data());
  decoded.resize(static_cast<std::size_t>(std::max(n, 0)));
  return decoded;
}

}  // namespace

int replyType(const MidiBytes& message) { return message.size() < 5 ? -1 : message[4]; }

bool isIdentityReply(const MidiBytes& message) {
  return message.size() >= kIdentityReplyMinLength && message[0] == 0xF0 && message[1] == 0x7E && message[3] == 0x06 &&
         message[4] == 0x02 && message[5] == kManufacturerId && message[6] == kProductId;
}

int identityFirmwareVersion(const MidiBytes& message) {
  // Call only after isIdentityReply has accepted the message, which guarantees these indices. A
  // byte above 15 would carry into the digit to its left.
  return message[10] * 4096 + message[11] * 256 + message[12] * 16 + message[13];
}

std::string firmwareVersionText(int version) {
  return std::to_string((version >> 8) & 0xF) + "." + std::to_string((version >> 4) & 0xF) +
         std::to_string(version & 0xF);
}

void markHeaderEmpty(WavetableHeader& header) {
  header = WavetableHeader{};
  header.name[0] = 0xFF;
}

int readMetadataReply(const MidiBytes& reply, WavetableHeader& header) {
  switch (replyType(reply)) {
    case kReplyMetadata: {
      if (reply.size() < kMetadataTextStart + kTrailerLength) return -1;
      const auto decoded = decodeText(reply, kMetadataTextStart);
      // Bytes beyond the header's size are ignored. A short text still returns 0, with the header
      // marked empty.
      if (decoded.size() < sizeof header) {
        markHeaderEmpty(header);
      } else {
        std::memcpy(&header, decoded.data(), sizeof header);
      }
      return 0;
    }
    case kReplyResult: {
      // On a non-zero code, or -1 for a reply too short to hold one, the header stays as the
      // caller passed it.
      const int code = readResultReply(reply);
      // Success without a header: the slot has nothing to describe.
      if (code == 0) markHeaderEmpty(header);
      return code;
    }
    default:
      return -1;
  }
}

int chunkBytes(int kind, int index) {
  const int slotBytes = kind == kSlotKindSpeech ? kSpeechDataSize : kUserSlotBytes;
  // With chunks of 128 bytes, a slot of 300 would give 128, 128, 44 and then 0 for each index past
  // its end.
  return std::clamp(slotBytes - index * kChunkSize, 0, kChunkSize);
}

int readDataReply(const MidiBytes& reply, std::uint8_t* chunk, int count, int expected) {
  // The length test must come first: the next line reads the byte before the last.
  if (replyType(reply) != kReplyData || reply.size() < kDataTextStart + kTrailerLength) return -1;
  if (reply[reply.size() - 2] != rotatingChecksum(reply)) return kBadChecksum;
  const auto decoded = decodeText(reply, kDataTextStart);
  // A full chunk of 128 bytes travels as 172 characters, whose padding brings the decoded 129
  // bytes down to 128.
  if (static_cast<int>(decoded.size()) != expected) return -1;
  // A negative count copies nothing.
  const int n = std::min(static_cast<int>(decoded.size()), std::max(count, 0));
  std::copy_n(decoded.begin(), n, chunk);
  return n;
}

bool answersAnotherRead(const MidiBytes& reply, const MidiBytes& request) {
  constexpr std::size_t kEchoStart = 5;  // kind, slot, then the chunk index of a data read
  std::size_t echoEnd = 0;
  // echoEnd is one past the last repeated byte and stays 0 when the types do not pair up. If chunk
  // 5 was requested and the reply repeats index 4, bytes 7 and 8 differ and the result is true.
  if (replyType(reply) == kReplyMetadata && replyType(request) == kCmdReadMetadata) echoEnd = 7;
  if (replyType(reply) == kReplyData && replyType(request) == kCmdReadData) echoEnd = 9;
  // A reply cut off before its repeated fields is not passed over; its reader then rejects it by
  // length.
  if (echoEnd == 0 || reply.size() < echoEnd || request.size() < echoEnd) return false;
  return !std::equal(reply.begin() + kEchoStart, reply.begin() + echoEnd, request.begin() + kEchoStart);
}

int readResultReply(const MidiBytes& reply) {
  if (replyType(reply) != kReplyResult || reply.size() < 6) return -1;
  return reply[5];
}

int readStatusReply(const MidiBytes& reply) {
  if (replyType(reply) != kReplyStatus || reply.size() < 6) return -1;
  return reply[5];
}
