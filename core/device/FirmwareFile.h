#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A .syx firmware file: concatenated SysEx messages, of which the firmware
// blocks (at least 10 bytes from F0 to the next F7, type byte 0x77 at offset
// 4) are sent to the bootloader unchanged, in file order. Everything else in
// the file is skipped; the blocks' content is never changed.
struct FirmwareBlock {
  std::size_t offset;  // of its F0
  std::size_t length;  // F0 .. F7 inclusive
};

class FirmwareFile {
 public:
  // Reads the whole file. False when it cannot be read or is no regular
  // file (a folder, a pipe).
  bool load(const std::string& path);
  // Takes the bytes as they are (tests, fuzzing).
  void assign(std::vector<std::uint8_t> bytes);

  const std::vector<std::uint8_t>& bytes() const { return bytes_; }
  const std::vector<FirmwareBlock>& blocks() const { return blocks_; }
  // What makes the file unfit to flash, naming the block; empty when it is
  // fit. A firmware block (type byte 0x77) cut off before its F7, one whose
  // body holds a byte of 0x80 or above (no MIDI data byte can), or one
  // longer than the output delivers would leave the module with part of a
  // firmware: such a file is refused before the bootloader is entered.
  std::string problem(std::size_t maxMessageBytes) const;
  const std::uint8_t* blockData(const FirmwareBlock& block) const { return bytes_.data() + block.offset; }

 private:
  void scan();

  std::vector<std::uint8_t> bytes_;
  std::vector<FirmwareBlock> blocks_;
};
