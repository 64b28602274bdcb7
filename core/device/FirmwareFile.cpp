#include "core/device/FirmwareFile.h"

#include <fstream>
#include <iterator>

#include "core/device/ProtocolConstants.h"

namespace {
constexpr std::size_t kMinBlockLength = 10;
}

bool FirmwareFile::load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) return false;
  assign(std::move(bytes));
  return true;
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
      start = i;
      open = true;
    } else if (bytes_[i] == kSysexEnd && open) {
      open = false;
      const std::size_t length = i - start + 1;
      if (length >= kMinBlockLength && bytes_[start + 4] == kFirmwareBlockType) blocks_.push_back({start, length});
    }
  }
}
