// The editor's knowledge of the module's slots: what each row shows, and
// the data held after a transfer.
#include <gtest/gtest.h>

#include <cstring>

#include "core/device/ProtocolConstants.h"
#include "core/view/LibrarySlots.h"
#include "tests/core/TableFixtures.h"

namespace {

// Fills a header by way of a Wavetable, so that setName puts the name into its fixed field. The
// count is not checked here, which lets the 4097 case through.
WavetableHeader headerOf(const char* name, int count, int length, int sections) {
  Wavetable t;
  t.header.waveCount = static_cast<std::uint16_t>(count);
  t.header.waveLength = static_cast<std::uint16_t>(length);
  t.header.sections = static_cast<std::uint8_t>(sections);
  t.setName(name);
  return t.header;
}

TEST(LibrarySlots, RowsShowWhatTheModuleAnswered) {
  WavetableHeader unnamed = headerOf("Pad", 64, 256, 4);
  // A name of 0xFF bytes marks the slot as erased; the plausible 64 waves beside it do not make
  // the row a wavetable.
  std::memset(unnamed.name, 0xFF, sizeof unnamed.name);
  const WavetableHeader tooMany = headerOf("Big", 4097, 256, 1);
  const WavetableHeader pad = headerOf("Pad", 64, 256, 4);
  struct Case {
    const char* what;
    const WavetableHeader* header;  // null: no answer
    bool read;
    LibrarySlots::Columns expected;
  } cases[] = {
      {"before the first read", nullptr, false, {"", "", "", ""}},
      {"no answer", nullptr, true, {"(no answer)", "", "", ""}},
      {"erased name", &unnamed, true, {"(empty)", "", "", ""}},
      {"4097 waves", &tooMany, true, {"(empty)", "", "", ""}},
      {"a wavetable", &pad, true, {"Pad", "64", "256", "4"}},
  };
  for (const Case& c : cases) {
    LibrarySlots slots;
    // Skipping the call and passing null are two states: a row not yet read stays blank, a row
    // read without an answer says so.
    if (c.read) slots.setHeader(kSlotKindSpeech, 37, c.header);
    EXPECT_EQ(slots.columns(kSlotKindSpeech, 37), c.expected) << c.what;
  }
}

TEST(LibrarySlots, NoAnswerKeepsTheLastHeaderAndHeldDataFollowsTheHeader) {
  LibrarySlots slots;
  const WavetableHeader pad = headerOf("Pad", 8, 32, 1);
  slots.setHeader(kSlotKindUser, 9, &pad);
  EXPECT_EQ(slots.destinationLabel(kSlotKindUser, 9), "U9: Pad");
  slots.setHeader(kSlotKindUser, 9, nullptr);
  EXPECT_EQ(slots.destinationLabel(kSlotKindUser, 9), "U9: (no answer)");
  EXPECT_EQ(slots.table(kSlotKindUser, 9).header.waveCount, 8) << "the last header read stays";

  const auto bytes = randomBytes(5000, 1);  // more than 8 waves of 64 samples
  // hold brings a header of its own, which also ends the no-answer state set above: the name
  // column reads Pad again. Of the 5000 bytes 1024 are kept, 8 waves * 64 samples * 2 bytes,
  // though the header names a wave length of 32.
  slots.hold(kSlotKindUser, 9, pad, bytes.data(), static_cast<unsigned>(bytes.size()));
  ASSERT_TRUE(slots.held(kSlotKindUser, 9));
  const Wavetable& t = slots.table(kSlotKindUser, 9);
  EXPECT_EQ(t.length, 1024u) << "no more than the slot keeps";
  EXPECT_EQ(std::memcmp(t.data(), bytes.data(), t.length), 0);
  EXPECT_EQ(slots.columns(kSlotKindUser, 9)[0], "Pad");
  slots.dropHeld();
  EXPECT_FALSE(slots.held(kSlotKindUser, 9));
}

}  // namespace
