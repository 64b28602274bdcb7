// The device link and the whole-slot transfers against the simulated module
// in memory: discovery, every fault the module can show, hostile replies and
// cancellation, on a clock that moves only while the link waits.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "core/device/DeviceLink.h"
#include "core/device/ProtocolConstants.h"
#include "core/device/SimulatedTransport.h"
#include "core/device/WavetableTransfer.h"
#include "core/model/Wavetable.h"
#include "tests/core/RecordingSink.h"
#include "tests/core/TableFixtures.h"
#include "tests/core/TempDir.h"

namespace {

// A link to a simulated module with the given faults, behind `silent` ports
// of other programs, searched for once.
struct Module {
  explicit Module(SimOptions options = {}, int silent = 2) : midi(std::move(options), silent) {
    link.setSink(&sink);
    link.poll(true);
  }
  // A table of `waves` waves of 256 samples with random bytes.
  static std::unique_ptr<Wavetable> randomTable(int waves, unsigned seed) {
    auto t = std::make_unique<Wavetable>();
    t->setName("Random");
    t->header.waveCount = static_cast<std::uint16_t>(waves);
    t->header.waveLength = 256;
    EXPECT_EQ(t->reserve(), 0);
    t->length = static_cast<unsigned>(t->dataSize());
    const auto bytes = randomBytes(t->length, seed);
    std::memcpy(t->data(), bytes.data(), t->length);
    return t;
  }

  SimulatedTransport midi;
  RecordingSink sink;
  DeviceLink link{midi};
  WavetableTransfer transfer{link};
};

TEST(DeviceLink, FindsTheModuleBehindSilentPortsAndSearchesAgainOnlyWhenAskedOrPortsChange) {
  Module m;
  ASSERT_TRUE(m.link.isConnected());
  EXPECT_EQ(m.link.inputPort(), 2);
  EXPECT_EQ(m.link.outputPort(), 2);
  EXPECT_EQ(m.link.portNames().second, "ZT3 Simulator:MIDI in");
  EXPECT_EQ(m.link.firmwareVersion(), 0x0109);
  const std::string identity = "F0 7E 7F 06 01 F7";
  EXPECT_EQ(m.midi.received(identity), 1) << "the silent outputs heard it, the first that answered wins";

  // Unplugged: the port count changes and the next poll notices.
  m.midi.setModulePresent(false);
  m.link.poll(false);
  EXPECT_FALSE(m.link.isConnected());

  // A module on ports of the same number as before is not searched for...
  m.midi.addSilentPorts(-1);
  m.midi.setModulePresent(true);
  m.link.poll(false);
  EXPECT_FALSE(m.link.isConnected());
  EXPECT_EQ(m.midi.received(identity), 1);
  // ...until a scan asks for it.
  m.link.poll(true);
  EXPECT_TRUE(m.link.isConnected());
  EXPECT_EQ(m.link.inputPort(), 1);
}

// The module's state folder with user slot 3 holding `table`.
void storeSlot(const TempDir& dir, const Wavetable& table) {
  std::vector<std::uint8_t> file(sizeof table.header + kUserSlotBytes, 0xFF);
  std::memcpy(file.data(), &table.header, sizeof table.header);
  std::memcpy(file.data() + sizeof table.header, table.data(), table.length);
  writeBytes(dir.file("U3.slot"), file);
}

TEST(DeviceLink, EveryFaultOfTheModuleStillGivesTheSlotByteForByte) {
  struct Case {
    const char* what;
    SimOptions options;
  } cases[] = {
      {"no fault", {}},
      {"every reply 120 ms late",
       [] {
         SimOptions o;
         o.delayMs = 120;
         return o;
       }()},
      {"every 3rd request unanswered",
       [] {
         SimOptions o;
         o.dropEvery = 3;
         return o;
       }()},
      {"every 4th data reply with a wrong checksum",
       [] {
         SimOptions o;
         o.corruptEvery = 4;
         return o;
       }()},
      // A reply after the time-out arrives while the next chunk is awaited:
      // it must not pass for that chunk.
      {"every 5th reply 600 ms late",
       [] {
         SimOptions o;
         o.lateEvery = 5;
         o.lateMs = 600;
         return o;
       }()},
  };
  const auto table = Module::randomTable(16, 7);
  table->updateCrc();
  for (Case& c : cases) {
    TempDir state;
    storeSlot(state, *table);
    c.options.stateDir = state.path();
    Module m(c.options);
    ASSERT_TRUE(m.link.isConnected()) << c.what;
    Wavetable received;
    ASSERT_TRUE(m.transfer.receiveWavetable(kSlotKindUser, 3, received)) << c.what;
    EXPECT_EQ(received.length, table->length) << c.what;
    EXPECT_EQ(std::memcmp(received.data(), table->data(), table->length), 0) << c.what;
    EXPECT_EQ(std::memcmp(&received.header, &table->header, sizeof table->header), 0) << c.what;
  }
}

TEST(DeviceLink, LostOrRefusedChunksFailTheTransferAndSaySo) {
  const auto table = Module::randomTable(16, 3);
  {
    // A send whose writes go unanswered is never reported as done.
    SimOptions o;
    o.dropEvery = 3;
    Module m(o);
    WavetableHeader readBack{};
    EXPECT_FALSE(m.transfer.sendWavetable(kSlotKindUser, 1, *table, readBack));
    EXPECT_TRUE(m.sink.logged("send error -1"));
  }
  {
    SimOptions o;
    o.failChunk = 2;
    o.failCode = 6;
    Module m(o);
    WavetableHeader readBack{};
    EXPECT_FALSE(m.transfer.sendWavetable(kSlotKindUser, 1, *table, readBack));
    EXPECT_TRUE(m.sink.logged("Wavetable data chunk 2 send error 6"));
  }
  {
    // A chunk that never comes back is asked for five times, then the
    // receive gives up with no table.
    TempDir state;
    table->updateCrc();
    storeSlot(state, *table);
    SimOptions o;
    o.stateDir = state.path();
    Module m(o);
    m.midi.setTamper([](MidiBytes& reply, bool& drop) {
      drop = reply.size() > 8 && reply[4] == kReplyData && reply[7] == 5 && reply[8] == 0;
    });
    Wavetable received;
    EXPECT_FALSE(m.transfer.receiveWavetable(kSlotKindUser, 3, received));
    EXPECT_EQ(received.length, 0u);
    EXPECT_TRUE(m.sink.logged("Wavetable data chunk 5 receive error"));
    EXPECT_EQ(m.midi.received("F0 3E 1A 7F 12 01 03 05 00"), kReadAttempts);
    EXPECT_EQ(m.sink.statuses.back(), "Error");
  }
}

TEST(DeviceLink, GarbledRepliesAreRetriedAndNeverTakenForData) {
  // Every reply of the peer loses a byte, gains one, or has one flipped:
  // nothing it says is ever right, and the receive must end in failure,
  // never in a table.
  std::mt19937 rng(11);
  Module m;
  const auto table = Module::randomTable(8, 5);
  Wavetable& sent = *table;
  WavetableHeader readBack{};
  ASSERT_TRUE(m.transfer.sendWavetable(kSlotKindUser, 4, sent, readBack));
  m.midi.setTamper([&](MidiBytes& reply, bool&) {
    if (reply.size() < 8) return;
    const std::size_t at = 5 + rng() % (reply.size() - 7);
    switch (rng() % 3) {
      case 0:
        reply.erase(reply.begin() + static_cast<long>(at));
        break;
      case 1:
        reply.insert(reply.begin() + static_cast<long>(at), static_cast<std::uint8_t>('A' + rng() % 26));
        break;
      default:
        reply[at] ^= static_cast<std::uint8_t>(1 + rng() % 0x3F);
        break;
    }
  });
  Wavetable received;
  EXPECT_FALSE(m.transfer.receiveWavetable(kSlotKindUser, 4, received));
  EXPECT_EQ(received.length, 0u);
  // The same peer, honest again: the link recovers.
  m.midi.setTamper(nullptr);
  EXPECT_TRUE(m.transfer.receiveWavetable(kSlotKindUser, 4, received));
}

TEST(DeviceLink, CancelStopsBetweenChunksAndSaysWhatIsLeft) {
  Module m;
  const auto table = Module::randomTable(16, 9);
  Wavetable& sent = *table;
  int checks = 0;
  m.sink.onCancelCheck = [&] { return ++checks > 3; };
  WavetableHeader readBack{};
  EXPECT_FALSE(m.transfer.sendWavetable(kSlotKindUser, 3, sent, readBack));
  EXPECT_TRUE(m.transfer.wasCancelled());
  EXPECT_EQ(m.midi.received("F0 3E 1A 7F 13"), 3) << "three chunks, then no more";
  EXPECT_EQ(m.midi.received("F0 3E 1A 7F 11"), 0) << "no header describes data that never arrived";
  EXPECT_EQ(m.sink.statuses.back(), "Slot U3 is incomplete");
  EXPECT_FALSE(m.sink.progressShown);

  m.sink.onCancelCheck = nullptr;
  ASSERT_TRUE(m.transfer.sendWavetable(kSlotKindUser, 3, sent, readBack));
  checks = 0;
  m.sink.onCancelCheck = [&] { return ++checks > 5; };
  Wavetable received;
  EXPECT_FALSE(m.transfer.receiveWavetable(kSlotKindUser, 3, received));
  EXPECT_TRUE(m.transfer.wasCancelled());
  EXPECT_EQ(received.length, 0u) << "a cancelled receive leaves no table";
  EXPECT_EQ(m.sink.statuses.back(), "Cancelled");
}

}  // namespace
