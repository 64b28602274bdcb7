/*
 * Builds outgoing messages and computes the checksum of data replies. The payload comes first,
 * then the checksum, then terminate().
 */
#include "core/device/SysexMessage.h"

SysexMessage::SysexMessage(int manufacturer, int product, int device) {
  bytes.reserve(184);
  bytes.push_back(kSysexStart);
  append(manufacturer);
  append(product);
  append(device);
}

void SysexMessage::append(int value) { bytes.push_back(static_cast<std::uint8_t>(value & 0x7F)); }

void SysexMessage::appendBytes(const void* data, std::size_t count) {
  const auto* p = static_cast<const std::uint8_t*>(data);
  for (std::size_t i = 0; i < count; ++i) append(p[i]);
}

// 133 is appended as 05 01.
void SysexMessage::append14(unsigned value) {
  append(static_cast<int>(value & 0x7F));
  append(static_cast<int>((value >> 7) & 0x7F));
}

// Must run before terminate(), or the closing F7 would be covered too.
void SysexMessage::appendXorChecksum() {
  std::uint8_t x = 0;
  for (std::size_t i = 1; i < bytes.size(); ++i) x ^= bytes[i];
  // The covered bytes are 7-bit already, so is their XOR.
  bytes.push_back(x);
}

void SysexMessage::terminate() {
  if (bytes.empty() || bytes.back() != kSysexEnd) bytes.push_back(kSysexEnd);
}

int rotatingChecksum(const std::vector<std::uint8_t>& message) {
  if (message.size() < 4) return 0;
  unsigned acc = 0;
  for (std::size_t i = 1; i + 2 < message.size(); ++i) {
    const unsigned x = (acc ^ message[i]) & 0x7F;
    // Rotates left within seven bits: 0x41 becomes 0x03. Unlike a plain XOR, the result depends on
    // the order of the bytes.
    acc = ((x << 1) | (x >> 6)) & 0x7F;
  }
  return static_cast<int>(acc);
}
