#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/model/Wavetable.h"

// What the editor knows of the module's memory: for each of its 10 user and
// 50 text-to-speech slots the header last read, whether the module answered
// at all, and the slot's data once it has been moved in either direction
// ("held"). The library panel shows it; every transfer updates it.
// GUI thread only.
class LibrarySlots {
 public:
  enum class HeaderState {
    Unknown,   // not read since the panel was made
    NoAnswer,  // asked for, and the module never answered
    Read,
  };
  // Columns after the slot label: name, wave count, wave length, sections.
  using Columns = std::array<std::string, 4>;

  LibrarySlots();

  static int slotCount(int kind);

  // A header read from the module, or none when every attempt failed (the
  // slot's last known header stays, unshown).
  void setHeader(int kind, int slot, const WavetableHeader* header);
  HeaderState headerState(int kind, int slot) const { return entry(kind, slot).state; }
  // The slot's table: the header always, the data only while held.
  const Wavetable& table(int kind, int slot) const { return *entry(kind, slot).table; }
  // The slot holds these bytes now: they were sent or received in full.
  void hold(int kind, int slot, const WavetableHeader& header, const std::uint8_t* data, unsigned length);
  bool held(int kind, int slot) const { return entry(kind, slot).table->length != 0; }
  // Forgets every slot's data (the module may have changed behind our back).
  void dropHeld();

  // The row's texts: blank before the first read; "(no answer)" when the
  // module did not answer; "(empty)" for a header that names no wavetable.
  Columns columns(int kind, int slot) const;
  // "U3: Pad" as the Destination choices list the slots.
  std::string destinationLabel(int kind, int slot) const;

 private:
  struct Entry {
    std::unique_ptr<Wavetable> table = std::make_unique<Wavetable>();
    HeaderState state = HeaderState::Unknown;
  };
  Entry& entry(int kind, int slot);
  const Entry& entry(int kind, int slot) const;

  std::vector<Entry> user_;
  std::vector<Entry> speech_;
};
