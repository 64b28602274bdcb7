#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A .syx firmware file: concatenated SysEx messages, of which the firmware
// blocks (at least 10 bytes from F0 to the next F7, type byte 0x77 at offset
// 4) are sent to the bootloader unchanged, in file order. Everything else in
// the file is skipped; the blocks' content is neither checked nor changed.
struct FirmwareBlock {
  std::size_t offset;  // of its F0
  std::size_t length;  // F0 .. F7 inclusive
};

class FirmwareFile {
 public:
  // Reads the whole file. False when it cannot be read.
  bool load(const std::string& path);
  // Takes the bytes as they are (tests, fuzzing).
  void assign(std::vector<std::uint8_t> bytes);

  const std::vector<std::uint8_t>& bytes() const { return bytes_; }
  const std::vector<FirmwareBlock>& blocks() const { return blocks_; }
  const std::uint8_t* blockData(const FirmwareBlock& block) const { return bytes_.data() + block.offset; }

 private:
  void scan();

  std::vector<std::uint8_t> bytes_;
  std::vector<FirmwareBlock> blocks_;
};
