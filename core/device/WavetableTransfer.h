#pragma once
#include <cstdint>
#include <functional>

#include "core/model/WavetableHeader.h"

class DeviceLink;
class Wavetable;

// Whole-wavetable transfers over the device link: every chunk of a slot's
// data in order, with retries, progress and status on the link's sink, which
// may cancel between chunks. Each procedure tells its caller whether it
// succeeded, so that a failed or cancelled receive never becomes a file or
// the editor's table. Runs on the thread that owns the link.
class WavetableTransfer {
 public:
  explicit WavetableTransfer(DeviceLink& link) : link_(link) {}

  // Sends all chunks, each up to five times; stops at a chunk that fails
  // every attempt. True when every chunk was accepted.
  bool writeWavetableData(int kind, int slot, const std::uint8_t* data, unsigned length);
  bool writeWavetableMetadata(int kind, int slot, const WavetableHeader& header);
  // Up to five attempts.
  bool readWavetableMetadata(int kind, int slot, WavetableHeader& header);
  // Up to five attempts per chunk; stops at a chunk that fails five times.
  bool readWavetableData(int kind, int slot, std::uint8_t* buffer, unsigned length);

  // The whole sending sequence for a table made final by the caller (cropped
  // to the slot, levels prepared): its CRC into the header, data first,
  // metadata last, then the slot's header read back into `readBack`. When
  // the data does not all arrive no header is written, and the sink hears
  // that the slot is incomplete.
  bool sendWavetable(int kind, int slot, Wavetable& table, WavetableHeader& readBack);
  // The same sequence for bytes and a header taken as they are.
  bool sendSlot(int kind, int slot, const std::uint8_t* data, unsigned length, const WavetableHeader& header,
                WavetableHeader& readBack);
  // The slot's header, then its data into `table`. False, with the header in
  // `table`, when the slot is empty or anything failed.
  bool receiveWavetable(int kind, int slot, Wavetable& table);

  // The last procedure stopped because the sink asked it to.
  bool wasCancelled() const { return cancelled_; }
  // The link the transfers go over, for jobs that report through its sink.
  DeviceLink& link() { return link_; }

 private:
  // Tries one chunk, every attempt included; true once it went through.
  using ChunkMove = std::function<bool(int index, unsigned offset, int count)>;
  // Every chunk of `length` bytes in order, with the gauge and `status`
  // showing; stops at a chunk that failed, or before the next one when the
  // sink asks to cancel.
  bool moveChunks(const char* status, unsigned length, const ChunkMove& move);

  DeviceLink& link_;
  bool cancelled_ = false;
};
