/*
 * Loads a firmware file into memory and finds in it the spans that can be sent to the bootloader.
 * load() hands the bytes to assign(), which stores them and has scan() rebuild the block list, so
 * offsets and bytes belong together. problem() walks the same bytes on its own, since it must also
 * see blocks that scan() drops, such as one without an end.
 */
#include "core/device/FirmwareFile.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/device/ProtocolConstants.h"

namespace {
constexpr std::size_t kMinBlockLength = 10;
}

bool FirmwareFile::load(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return false;
  try {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) return false;
    // Reached only after a complete read, so a failed load leaves the earlier bytes and blocks in
    // place.
    assign(std::move(bytes));
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

std::string FirmwareFile::problem(std::size_t maxMessageBytes) const {
  const auto at = [](std::size_t offset) { return " at byte " + std::to_string(offset); };
  int block = 0;
  for (std::size_t i = 0; i < bytes_.size(); ++i) {
    if (bytes_[i] != kSysexStart) continue;
    std::size_t end = i + 1;
    while (end < bytes_.size() && bytes_[end] != kSysexStart && bytes_[end] != kSysexEnd) ++end;
    // Only firmware blocks matter: their type byte lies inside the span.
    if (i + 4 >= end || bytes_[i + 4] != kFirmwareBlockType) continue;
    const std::string name = "firmware block " + std::to_string(++block) + at(i);
    if (end == bytes_.size() || bytes_[end] == kSysexStart) return name + " is cut off: it has no end (F7)";
    for (std::size_t k = i + 1; k < end; ++k) {
      if (bytes_[k] >= 0x80) {
        char value[8];
        std::snprintf(value, sizeof value, "0x%02X", bytes_[k]);
        return name + " holds the byte " + value + at(k) + ", which no MIDI message can carry";
      }
    }
    const std::size_t length = end - i + 1;
    if (length > maxMessageBytes)
      return name + " is " + std::to_string(length) + " bytes long; the MIDI output delivers at most " +
             std::to_string(maxMessageBytes);
    i = end;
  }
  return {};
}

void FirmwareFile::assign(std::vector<std::uint8_t> bytes) {
  bytes_ = std::move(bytes);
  scan();
}

void FirmwareFile::scan() {
  blocks_.clear();
  // A span runs from an F0 to the next F7. Once an F7 has closed it, a later
  // F7 opens nothing: it must not send the same block again, longer.
  std::size_t start = 0;
  bool open = false;
  for (std::size_t i = 0; i < bytes_.size(); ++i) {
    if (bytes_[i] == kSysexStart) {
      // An F0 inside an open span restarts it there, so the unfinished one is not listed.
      start = i;
      open = true;
    } else if (bytes_[i] == kSysexEnd && open) {
      open = false;
      const std::size_t length = i - start + 1;
      // The length test comes first: it keeps start + 4 inside the span. F0 at 20 and F7 at 29
      // give length 10, the shortest accepted.
      if (length >= kMinBlockLength && bytes_[start + 4] == kFirmwareBlockType) blocks_.push_back({start, length});
    }
  }
}
