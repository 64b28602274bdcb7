/*
 * Caches what is known of each slot in two fixed-size lists, one per kind. Header reads and
 * transfers write into an entry, and the text methods derive the panel's strings from its state
 * and table. A slot counts as held while its table's length is nonzero, so that length is what
 * hold sets and dropHeld clears.
 */
#include "core/view/LibrarySlots.h"

#include <algorithm>
#include <cstring>

#include "core/device/ProtocolConstants.h"
#include "core/device/SlotLabel.h"

LibrarySlots::LibrarySlots() : user_(kUserSlotCount), speech_(kSpeechSlotCount) {}

int LibrarySlots::slotCount(int kind) { return kind == kSlotKindUser ? kUserSlotCount : kSpeechSlotCount; }

// Any kind other than kSlotKindUser selects the speech list. The slot is bounds-checked by at(),
// which throws std::out_of_range.
LibrarySlots::Entry& LibrarySlots::entry(int kind, int slot) {
  return (kind == kSlotKindUser ? user_ : speech_).at(static_cast<std::size_t>(slot));
}

const LibrarySlots::Entry& LibrarySlots::entry(int kind, int slot) const {
  return (kind == kSlotKindUser ? user_ : speech_).at(static_cast<std::size_t>(slot));
}

void LibrarySlots::setHeader(int kind, int slot, const WavetableHeader* header) {
  Entry& e = entry(kind, slot);
  if (!header) {
    e.state = HeaderState::NoAnswer;
    return;
  }
  e.state = HeaderState::Read;
  e.table->header = *header;
}

void LibrarySlots::hold(int kind, int slot, const WavetableHeader& header, const std::uint8_t* data,
                        unsigned length) {
  Entry& e = entry(kind, slot);
  e.table->header = header;
  e.state = HeaderState::Read;
  // Cleared before the early return below, so a slot given no data, or whose reserve fails, shows
  // the new header but does not count as held.
  e.table->length = 0;
  if (length == 0 || e.table->reserve() != 0) return;
  // Never more than the header calls for: that is all the slot keeps.
  const unsigned kept = std::min(length, static_cast<unsigned>(e.table->dataSize()));
  std::memcpy(e.table->data(), data, kept);
  e.table->length = kept;
}

void LibrarySlots::dropHeld() {
  for (Entry& e : user_) e.table->length = 0;
  for (Entry& e : speech_) e.table->length = 0;
}

LibrarySlots::Columns LibrarySlots::columns(int kind, int slot) const {
  const Entry& e = entry(kind, slot);
  switch (e.state) {
    case HeaderState::Unknown:
      return {};
    case HeaderState::NoAnswer:
      return {"(no answer)", "", "", ""};
    case HeaderState::Read:
      break;
  }
  if (!e.table->isValid()) return {"(empty)", "", "", ""};
  const WavetableHeader& h = e.table->header;
  return {e.table->nameString(), std::to_string(h.waveCount), std::to_string(h.waveLength),
          std::to_string(h.sections)};
}

// For a slot not yet read the name column is blank, so the text ends after the colon and space.
std::string LibrarySlots::destinationLabel(int kind, int slot) const {
  return slotLabel(kind, slot) + ": " + columns(kind, slot)[0];
}
