/*
 * Carries a slot as raw bytes between the module, memory and a file. A received image keeps the
 * slot's whole data area, while sending passes on only the part that the header's CRC covers, so
 * that the module's check of data against header can succeed.
 */
#include "core/device/SlotImage.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/device/WavetableTransfer.h"
#include "core/model/Crc32.h"
#include "core/model/FileMessages.h"
#include "core/model/SafeFileWriter.h"
#include "core/model/Wavetable.h"

std::size_t SlotImage::coveredLength() const {
  std::uint32_t crc = 0;
  // Zero is the CRC of no bytes at all: nothing is covered, and sendSlot() then writes the header
  // alone.
  if (crc == header.crc) return 0;
  for (std::size_t n = 0; n < data.size(); ++n) {
    // The running CRC grows by one byte per step, so every prefix is tested in a single pass.
    crc = crc32Update(crc, &data[n], 1);
    if (crc == header.crc) return n + 1;
  }
  return data.size();
}

int SlotImage::write(const std::string& path) const {
  if (path.empty()) return kWtrsNoPath;
  SafeFileWriter out(path);
  if (!out.isOpen()) return kWtrsCannotOpen;
  out.write(&header, sizeof header);
  out.write(data.data(), data.size());
  return out.commit() ? kWtrsOk : kWtrsWriteFailed;
}

int SlotImage::read(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return kWtrsCannotOpen;
  std::ifstream in(path, std::ios::binary);
  if (!in) return kWtrsCannotOpen;
  std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) return kWtrsCannotOpen;
  // A slot holds at most a user slot's bytes after its header.
  if (bytes.size() < sizeof header || bytes.size() > sizeof header + kUserSlotBytes) return kWtrsBadFormat;
  // The image changes only after every check has passed; a failed read leaves it as it was.
  std::memcpy(&header, bytes.data(), sizeof header);
  data.assign(bytes.begin() + sizeof header, bytes.end());
  return kWtrsOk;
}

bool receiveSlotImage(WavetableTransfer& transfer, int kind, int slot, SlotImage& image) {
  Wavetable table;
  if (!transfer.receiveWavetable(kind, slot, table)) return false;
  // Filled only once the whole transfer has succeeded.
  image.header = table.header;
  image.data.assign(table.data(), table.data() + table.length);
  return true;
}

bool sendSlotImage(WavetableTransfer& transfer, int kind, int slot, const SlotImage& image, WavetableHeader& readBack) {
  const auto length = static_cast<unsigned>(image.coveredLength());
  // The headers are compared only after sendSlot() succeeded, since readBack need not be filled
  // before that.
  return transfer.sendSlot(kind, slot, image.data.data(), length, image.header, readBack) &&
         std::memcmp(&readBack, &image.header, sizeof readBack) == 0;
}
