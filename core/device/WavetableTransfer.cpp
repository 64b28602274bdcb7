#include "core/device/WavetableTransfer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/device/DeviceLink.h"
#include "core/device/SlotLabel.h"
#include "core/model/Wavetable.h"

namespace {

std::string format(const char* pattern, int a, int b = 0) {
  char text[96];
  std::snprintf(text, sizeof text, pattern, a, b);
  return text;
}

// A data transfer shows its gauge and status while data moves...
void showStart(TransferSink& sink, const char* status) {
  sink.setProgress(0);
  sink.showProgress(true);
  sink.setStatus(status);
  sink.setBusy(true);
}

// ...and hides the gauge on every way out.
void showEnd(TransferSink& sink, const char* status) {
  sink.showProgress(false);
  sink.setStatus(status);
  sink.setBusy(false);
}

}  // namespace

bool WavetableTransfer::moveChunks(const char* status, unsigned length, const ChunkMove& move) {
  TransferSink& sink = link_.sink();
  showStart(sink, status);
  cancelled_ = false;
  bool ok = true;
  for (unsigned offset = 0; ok && offset < length; offset += kChunkSize) {
    cancelled_ = sink.cancelRequested();
    const int index = static_cast<int>(offset / kChunkSize);
    ok = !cancelled_ && move(index, offset, static_cast<int>(std::min<unsigned>(kChunkSize, length - offset)));
    if (ok) sink.setProgress(static_cast<int>(100ull * offset / length));
  }
  showEnd(sink, ok ? "Ready" : cancelled_ ? "Cancelled" : "Error");
  return ok;
}

bool WavetableTransfer::writeWavetableData(int kind, int slot, const std::uint8_t* data, unsigned length) {
  // Errors are recorded under this function's name, not the lambda's.
  return moveChunks("Sending wavetable data", length, [&, function = __func__](int index, unsigned offset, int count) {
    // A write whose answer was lost may well have been stored; writing the
    // same chunk again is harmless, so writes are retried as reads are.
    int rc = -1;
    for (int attempt = 0; attempt < kWriteAttempts && rc != 0; ++attempt)
      rc = link_.writeWavetableData(kind, slot, index, data + offset, count);
    if (rc == 0) return true;
    // The slot cannot be complete now, whatever follows: a module that went
    // away would otherwise be waited on for every remaining chunk.
    link_.sink().logError(__FILE__, __LINE__, function,
                          rc < 0
                              ? format("Wavetable data chunk %i send error %i: the module stopped answering", index, rc)
                              : format("Wavetable data chunk %i send error %i", index, rc));
    return false;
  });
}

bool WavetableTransfer::writeWavetableMetadata(int kind, int slot, const WavetableHeader& header) {
  const int rc = link_.writeWavetableMetadata(kind, slot, header);
  if (rc != 0) ZT3_LOG_ERROR(link_.sink(), format("Wavetable metadata send error %i", rc));
  return rc == 0;
}

bool WavetableTransfer::readWavetableMetadata(int kind, int slot, WavetableHeader& header) {
  int rc = -1;
  for (int attempt = 0; attempt < kReadAttempts && rc != 0; ++attempt)
    rc = link_.readWavetableMetadata(kind, slot, header);
  if (rc == 0) return true;
  ZT3_LOG_ERROR(link_.sink(), format("Wavetable metadata receive error %i", rc));
  link_.sink().setStatus("Error");
  return false;
}

bool WavetableTransfer::readWavetableData(int kind, int slot, std::uint8_t* buffer, unsigned length) {
  return moveChunks(
      "Receiving wavetable data", length, [&, function = __func__](int index, unsigned offset, int count) {
        int rc = -1;
        for (int attempt = 0; attempt < kReadAttempts && rc <= 0; ++attempt)
          rc = link_.readWavetableData(kind, slot, index, buffer + offset, count);
        if (rc > 0) return true;
        link_.sink().logError(__FILE__, __LINE__, function, format("Wavetable data chunk %i receive error", index));
        return false;
      });
}

bool WavetableTransfer::sendWavetable(int kind, int slot, Wavetable& table, WavetableHeader& readBack) {
  table.updateCrc();
  return sendSlot(kind, slot, table.data(), table.length, table.header, readBack);
}

bool WavetableTransfer::sendSlot(int kind, int slot, const std::uint8_t* data, unsigned length,
                                 const WavetableHeader& header, WavetableHeader& readBack) {
  if (length > 0 && !writeWavetableData(kind, slot, data, length)) {
    // The slot holds part of the new data under its old header. No header
    // is written over it: it would name data that never arrived. Say which
    // slot it is, and that its old content is gone.
    const std::string label = slotLabel(kind, slot);
    ZT3_LOG_ERROR(link_.sink(), std::string(cancelled_ ? "Sending cancelled" : "Sending failed") + ": slot " + label +
                                    " is incomplete; its old content is no longer whole");
    link_.sink().setStatus("Slot " + label + " is incomplete");
    return false;
  }
  // The header goes last: it describes the slot only once the data is
  // there, and the module judges it by its CRC.
  const bool metadataSent = writeWavetableMetadata(kind, slot, header);
  const bool reread = readWavetableMetadata(kind, slot, readBack);
  return metadataSent && reread;
}

bool WavetableTransfer::receiveWavetable(int kind, int slot, Wavetable& table) {
  table.length = 0;
  if (!readWavetableMetadata(kind, slot, table.header) || !table.isValid()) return false;
  if (table.reserve() != 0) return false;
  const unsigned n = static_cast<unsigned>(table.dataSize());
  if (!readWavetableData(kind, slot, table.data(), n)) return false;
  table.length = n;
  return true;
}
