#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/device/ProtocolConstants.h"

// One outgoing SysEx message, built front to back and handed to the MIDI
// output whole. Every byte appended after the leading F0, except the closing
// F7, is masked to 7 bits, so a built message never carries a stray status
// byte in its body.
class SysexMessage {
 public:
  std::vector<std::uint8_t> bytes;

  // F0 followed by the three header bytes, each masked to 7 bits.
  SysexMessage(int manufacturer = kManufacturerId, int product = kProductId, int device = kDeviceId);

  void append(int value);
  void appendBytes(const void* data, std::size_t count);
  // A 14-bit value, low 7 bits first; bits above 13 are dropped.
  void append14(unsigned value);
  // XOR of every byte after index 0; 0 on a message shorter than two bytes.
  void appendXorChecksum();
  // Closes the message with F7 unless it already ends with one.
  void terminate();

  const std::uint8_t* data() const { return bytes.data(); }
  std::size_t size() const { return bytes.size(); }
};

// The checksum of a received data reply: a 7-bit rotate-and-XOR over indices
// 1 .. size-3 (everything between F0 and the checksum byte); 0 for a message
// of fewer than four bytes.
int rotatingChecksum(const std::vector<std::uint8_t>& message);
