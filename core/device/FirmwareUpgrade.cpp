/*
 * Runs a firmware upgrade from file check to verdict. run() finishes its file checks before it
 * touches the module, then switches it to the bootloader if needed, sends the blocks and switches
 * it back. settleAndSearch() follows both switches, because the bootloader flag read next decides
 * how run() goes on.
 */
#include "core/device/FirmwareUpgrade.h"

#include "core/device/DeviceLink.h"
#include "core/device/FirmwareFile.h"

TransferSink& FirmwareUpgrade::sink() { return sink_ ? *sink_ : link_.sink(); }

void FirmwareUpgrade::settleAndSearch() {
  link_.sleepFor(settle_);
  link_.poll(true);
}

FirmwareUpgrade::Result FirmwareUpgrade::run(const std::string& path) {
  TransferSink& sink = this->sink();
  FirmwareFile file;
  if (!file.load(path)) {
    sink.setStatus("Error: cannot read the firmware file");
    return Result::BadFile;
  }
  if (file.blocks().empty()) {
    sink.setStatus("Error: the file holds no firmware block");
    return Result::BadFile;
  }
  if (const std::string problem = file.problem(link_.maxMessageBytes()); !problem.empty()) {
    sink.setStatus("Error: " + problem);
    return Result::BadFile;
  }
  // A module already in its bootloader, say after a run that ended in NotWritten, goes straight to
  // the transfer.
  if (!link_.isBootloaderActive()) {
    sink.setStatus("Activating bootloader");
    link_.enterBootloader();
    settleAndSearch();
  }
  if (!link_.isBootloaderActive()) {
    sink.setStatus("Error: could not enter bootloader");
    return Result::NoBootloader;
  }
  sink.setStatus("Transferring file");
  sendFirmwareFile(file);
  link_.leaveBootloader();
  settleAndSearch();
  if (link_.isBootloaderActive()) {
    sink.setStatus("Error: firmware was not written correctly");
    return Result::NotWritten;
  }
  sink.setStatus("Firmware upgrade finished successfully");
  return Result::Finished;
}

void FirmwareUpgrade::sendFirmwareFile(const FirmwareFile& file) {
  TransferSink& sink = this->sink();
  const std::size_t size = file.bytes().size();
  sink.setProgress(0);
  sink.showProgress(true);
  MidiBytes answer;
  for (const FirmwareBlock& block : file.blocks()) {
    link_.sendBytes(file.blockData(block), block.length);
    // The answer paces the transfer; its content is not examined.
    link_.receive(answer, kReplyTimeoutMs);
    // Taken from the index of the block's last byte: a block ending at byte 49 of 200 shows 24. A
    // listed block implies a size above zero.
    sink.setProgress(static_cast<int>((block.offset + block.length - 1) * 100ull / size));
  }
  sink.showProgress(false);
}
