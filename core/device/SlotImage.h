#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/model/WavetableHeader.h"

class WavetableTransfer;

// A slot of the module exactly as it holds it: the 32-byte header and the
// data bytes, kept byte for byte. A backup made of these brings every slot
// back as it was, whatever its layout, flags or reserved word; a .wtrs file
// (samples as floats, levels rebuilt, speech payloads padded) cannot.
//
// File form ("U3.slot"): the header, then the data.
struct SlotImage {
  WavetableHeader header{};
  std::vector<std::uint8_t> data;

  // The data bytes the header's CRC covers: the shortest prefix whose CRC
  // is the header's (a speech payload of 100 bytes in a 4096-byte area),
  // else all of them.
  std::size_t coveredLength() const;

  // Result codes of core/model/FileMessages.h.
  int write(const std::string& path) const;
  int read(const std::string& path);
};

// The slot's header and all its data; false (with what the transfer
// logged) when anything failed or the slot is empty.
bool receiveSlotImage(WavetableTransfer& transfer, int kind, int slot, SlotImage& image);
// Writes the covered data, then the header as it is, then reads the header
// back into `readBack`. True when all of it was accepted and the header
// read back is the one written.
bool sendSlotImage(WavetableTransfer& transfer, int kind, int slot, const SlotImage& image, WavetableHeader& readBack);
