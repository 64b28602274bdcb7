#pragma once
#include <chrono>
#include <string>

class DeviceLink;
class FirmwareFile;
class TransferSink;

// Replaces the module's firmware with the blocks of a .syx file: into the
// bootloader, every block with a pause for the module's answer, out of the
// bootloader, and a verdict from the bootloader flag. Status texts and the
// progress go to the given sink (the link's when none is given); nothing
// yields in between.
class FirmwareUpgrade {
 public:
  enum class Result { Finished, NotWritten, NoBootloader, BadFile };

  explicit FirmwareUpgrade(DeviceLink& link, TransferSink* sink = nullptr) : link_(link), sink_(sink) {}

  // Reads and scans the file first: a file that cannot be read or holds no
  // firmware block is refused before the module is touched.
  Result run(const std::string& path);
  // Every block of the file, each followed by a wait of up to 500 ms for
  // any answer; the progress follows the file position.
  void sendFirmwareFile(const FirmwareFile& file);

  // How long the module gets to switch between firmware and bootloader,
  // by the transport's clock.
  void setSettleTime(std::chrono::milliseconds settle) { settle_ = settle; }

 private:
  void settleAndSearch();
  TransferSink& sink();

  DeviceLink& link_;
  TransferSink* sink_;
  std::chrono::milliseconds settle_{1000};
};
