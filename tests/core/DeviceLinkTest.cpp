// The device link and the whole-slot transfers against the simulated module
// in memory: discovery, every fault the module can show, hostile replies and
// cancellation, on a clock that moves only while the link waits.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "core/device/Base64.h"
#include "core/device/DeviceLink.h"
#include "core/device/FirmwareUpgrade.h"
#include "core/device/ProtocolConstants.h"
#include "core/device/SimulatedTransport.h"
#include "core/device/SlotImage.h"
#include "core/device/SlotLabel.h"
#include "core/device/SysexMessage.h"
#include "core/device/WavetableTransfer.h"
#include "core/model/FileMessages.h"
#include "core/model/Wavetable.h"
#include "tests/core/RecordingSink.h"
#include "tests/core/TableFixtures.h"
#include "tests/core/TempDir.h"

namespace {

// A link to a simulated module with the given faults, behind `silent` ports
// of other programs, searched for once.
struct Module {
  // The sink is set before the first poll so that it hears the search. That poll asks for a scan,
  // so a test normally starts with the link connected and one search already counted in the
  // simulator.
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

  // Members are built in this order and destroyed in reverse: the link refers to the transport and
  // the transfer to the link, so each must be declared after what it uses. The sink comes before
  // the link too, which is handed its address.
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
  // Unplugging left two ports. Taking one silent port away and bringing the module back makes two
  // again, so the count the last poll saw is unchanged, and the module now sits at index 1.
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
  // The file has a fixed size: the header, then the whole slot area. Bytes past the table's length
  // stay 0xFF, and the table must not be longer than kUserSlotBytes, or the last copy would run
  // past the buffer.
  std::vector<std::uint8_t> file(sizeof table.header + kUserSlotBytes, 0xFF);
  std::memcpy(file.data(), &table.header, sizeof table.header);
  std::memcpy(file.data() + sizeof table.header, table.data(), table.length);
  writeBytes(dir.file("U3.slot"), file);
}

// A module with the given faults whose user slot 3 holds `table` from the start.
struct ModuleWithSlot3 {
  // Declared before the module, so the folder object outlives the module that was given its path.
  TempDir state;
  std::unique_ptr<Module> module;
  explicit ModuleWithSlot3(Wavetable& table, SimOptions options = {}) {
    // The checksum in the header is brought up to date before the slot is stored, and the slot is
    // stored before the module is built with the folder. This changes the caller's table, so a
    // later comparison with its header includes the same checksum.
    table.updateCrc();
    storeSlot(state, table);
    options.stateDir = state.path();
    module = std::make_unique<Module>(std::move(options));
  }
};

TEST(DeviceLink, ACancelledSearchEndsEarlyAndTheNextPollSearchesAgain) {
  // Silent outputs first: each costs a second's wait for an identity reply.
  SimulatedTransport midi({}, 3);
  RecordingSink sink;
  DeviceLink link(midi);
  link.setSink(&sink);
  int checks = 0;
  // The first ten checks let the search go on and the eleventh cancels it. Three silent outputs
  // waited out in full would take about three seconds of simulated time, so the limit of 500 ms
  // below shows that the cancel cut into the first wait.
  sink.onCancelCheck = [&] { return ++checks > 10; };
  const auto start = midi.now();
  link.poll(true);
  EXPECT_FALSE(link.isConnected());
  EXPECT_LT(midi.now() - start, std::chrono::milliseconds(500)) << "not a second per silent output";
  sink.onCancelCheck = nullptr;
  link.poll(false);
  EXPECT_TRUE(link.isConnected()) << "an unfinished search leaves the ports to search again";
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
  for (const Case& c : cases) {
    // Each case has its own module and folder, so a fault of one case and its late replies cannot
    // reach the next.
    ModuleWithSlot3 holding(*table, c.options);
    Module& m = *holding.module;
    ASSERT_TRUE(m.link.isConnected()) << c.what;
    Wavetable received;
    ASSERT_TRUE(m.transfer.receiveWavetable(kSlotKindUser, 3, received)) << c.what;
    EXPECT_EQ(received.length, table->length) << c.what;
    EXPECT_EQ(std::memcmp(received.data(), table->data(), table->length), 0) << c.what;
    EXPECT_EQ(std::memcmp(&received.header, &table->header, sizeof table->header), 0) << c.what;
  }
}

TEST(DeviceLink, WritesWhoseAnswerIsLostAreRetriedAndTheSlotArrivesWhole) {
  // Every 3rd request goes unanswered, writes among them: a lost answer
  // is not a lost chunk.
  SimOptions o;
  o.dropEvery = 3;
  Module m(o);
  const auto table = Module::randomTable(16, 3);
  WavetableHeader readBack{};
  ASSERT_TRUE(m.transfer.sendWavetable(kSlotKindUser, 1, *table, readBack));
  EXPECT_EQ(std::memcmp(&readBack, &table->header, sizeof readBack), 0);
  Wavetable received;
  ASSERT_TRUE(m.transfer.receiveWavetable(kSlotKindUser, 1, received));
  EXPECT_EQ(std::memcmp(received.data(), table->data(), table->length), 0);
}

TEST(DeviceLink, AChunkThatFailsEveryAttemptStopsTheSendAndNoHeaderNamesIt) {
  struct Case {
    const char* what;
    SimOptions options;
    const char* logged;
  } cases[] = {
      {"the module refuses chunk 2",
       [] {
         SimOptions o;
         o.failChunk = 2;
         o.failCode = 6;
         return o;
       }(),
       "Wavetable data chunk 2 send error 6"},
      // The module went away at chunk 2: one clear message after five
      // attempts, not a wait of 500 ms for every chunk that remains.
      {"the module stops answering at chunk 2",
       [] {
         SimOptions o;
         o.silentChunk = 2;
         return o;
       }(),
       "Wavetable data chunk 2 send error -1: the module stopped answering"},
  };
  const auto table = Module::randomTable(64, 3);
  for (const Case& c : cases) {
    Module m(c.options);
    const auto start = m.midi.now();
    WavetableHeader readBack{};
    EXPECT_FALSE(m.transfer.sendWavetable(kSlotKindUser, 1, *table, readBack)) << c.what;
    EXPECT_TRUE(m.sink.logged(c.logged)) << c.what;
    // The bytes after 13 are the slot kind, the slot and the chunk number with its low part first:
    // user slot 1, chunk 2. Each attempt sends the same message start, so the count is the number
    // of attempts.
    EXPECT_EQ(m.midi.received("F0 3E 1A 7F 13 01 01 02 00"), kWriteAttempts) << c.what;
    EXPECT_EQ(m.midi.received("F0 3E 1A 7F 13 01 01 03 00"), 0) << c.what << ": nothing after the failed chunk";
    EXPECT_EQ(m.midi.received("F0 3E 1A 7F 11"), 0) << c.what << ": no header over incomplete data";
    EXPECT_TRUE(m.sink.logged("slot U1 is incomplete; its old content is no longer whole")) << c.what;
    EXPECT_EQ(m.sink.statuses.back(), "Slot U1 is incomplete") << c.what;
    // Five attempts of 500 ms take 2.5 simulated seconds, which leaves half a second for the
    // chunks before.
    EXPECT_LE(m.midi.now() - start, std::chrono::seconds(3)) << c.what;
  }
}

TEST(DeviceLink, AChunkThatNeverComesBackFailsTheReceiveWithNoTable) {
  const auto table = Module::randomTable(16, 3);
  ModuleWithSlot3 holding(*table);
  Module& m = *holding.module;
  m.midi.setTamper([](MidiBytes& reply, bool& drop) {
    // In a data reply, byte 4 is the command and bytes 7 and 8 hold the chunk number, low part
    // first. The size test comes first because shorter replies have no byte 8. Only chunk 5 is
    // lost, each time it is asked for, until the attempts run out.
    drop = reply.size() > 8 && reply[4] == kReplyData && reply[7] == 5 && reply[8] == 0;
  });
  Wavetable received;
  EXPECT_FALSE(m.transfer.receiveWavetable(kSlotKindUser, 3, received));
  EXPECT_EQ(received.length, 0u);
  EXPECT_TRUE(m.sink.logged("Wavetable data chunk 5 receive error"));
  EXPECT_EQ(m.midi.received("F0 3E 1A 7F 12 01 03 05 00"), kReadAttempts);
  EXPECT_EQ(m.sink.statuses.back(), "Error");
}

TEST(DeviceLink, AShortDataReplyWithAGoodChecksumIsAskedForAgain) {
  const auto table = Module::randomTable(16, 4);
  ModuleWithSlot3 holding(*table);
  Module& m = *holding.module;
  // The first reply for chunk 5 carries 64 of its 128 bytes, well formed
  // and with a checksum that matches them.
  int shortened = 0;
  m.midi.setTamper([&](MidiBytes& reply, bool&) {
    // The counter is reached only by data replies for chunk 5, since the tests before it return
    // early. The first finds 0 and is shortened; the second finds 1, passes untouched and leaves
    // the counter at 2, which is checked below.
    if (reply.size() < 12 || reply[4] != kReplyData || reply[7] != 5 || shortened++ > 0) return;
    SysexMessage m64;
    m64.append(kReplyData);
    for (std::size_t i = 5; i < 9; ++i) m64.append(reply[i]);
    char text[4 * ((kChunkSize + 2) / 3)];
    // These are the chunk's true bytes, taken from offset 5 * 128 = 640, so only the length can
    // show that the reply is wrong. They encode to 88 characters, and text has room for the 172 of
    // a full chunk.
    m64.appendBytes(text, static_cast<std::size_t>(base64Encode(table->data() + 5 * kChunkSize, 64, text)));
    // The checksum is worked out over the complete message with a zero in its own place and the
    // end byte behind it, then written over that zero, which is the last byte but one.
    m64.bytes.push_back(0);
    m64.bytes.push_back(kSysexEnd);
    m64.bytes[m64.bytes.size() - 2] = static_cast<std::uint8_t>(rotatingChecksum(m64.bytes));
    reply = m64.bytes;
  });
  Wavetable received;
  ASSERT_TRUE(m.transfer.receiveWavetable(kSlotKindUser, 3, received));
  EXPECT_EQ(shortened, 2) << "the short reply came, and the chunk was asked for again";
  EXPECT_EQ(m.midi.received("F0 3E 1A 7F 12 01 03 05 00"), 2);
  EXPECT_EQ(std::memcmp(received.data(), table->data(), table->length), 0);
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
    // The position runs from 5 to size - 3, so the start of the message, the checksum and the end
    // byte are not picked. An 8-byte reply has only position 5, and shorter ones return above,
    // which also keeps the modulus above zero.
    const std::size_t at = 5 + rng() % (reply.size() - 7);
    switch (rng() % 3) {
      case 0:
        reply.erase(reply.begin() + static_cast<long>(at));
        break;
      case 1:
        reply.insert(reply.begin() + static_cast<long>(at), static_cast<std::uint8_t>('A' + rng() % 26));
        break;
      default:
        // The mask is 1 to 63, never 0, so the byte does change, and its top two bits stay as they
        // were: a data byte cannot turn into the end byte.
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
  // Checks one to three let the send go on and the fourth stops it. Three chunks sent by then
  // means one check before each chunk.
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
  // The counter still holds the checks of the cancelled send; started from zero, it lets the
  // receive make five checks before the sixth stops it.
  checks = 0;
  m.sink.onCancelCheck = [&] { return ++checks > 5; };
  Wavetable received;
  EXPECT_FALSE(m.transfer.receiveWavetable(kSlotKindUser, 3, received));
  EXPECT_TRUE(m.transfer.wasCancelled());
  EXPECT_EQ(received.length, 0u) << "a cancelled receive leaves no table";
  // A receive changes nothing on the module, so the status is a plain cancel and not an incomplete
  // slot as after the send.
  EXPECT_EQ(m.sink.statuses.back(), "Cancelled");
}

TEST(DeviceLink, AFirmwareFileUnfitToFlashNeverTakesTheModuleIntoItsBootloader) {
  TempDir files;
  const std::vector<std::uint8_t> block = {0xF0, 0x3E, 0x1A, 0x7F, 0x77, 1, 2, 3, 4, 0xF7};
  std::vector<std::uint8_t> cut = block;
  // The second block lacks its last two bytes, the end byte F7 among them. The first takes bytes 0
  // to 9, so the error names block 2 at byte 10.
  cut.insert(cut.end(), block.begin(), block.end() - 2);
  writeBytes(files.file("cut.syx"), cut);
  writeBytes(files.file("good.syx"), block);
  struct Case {
    std::string path;
    FirmwareUpgrade::Result result;
    std::string status;
  } cases[] = {
      {files.file("cut.syx"), FirmwareUpgrade::Result::BadFile,
       "Error: firmware block 2 at byte 10 is cut off: it has no end (F7)"},
      {files.path(), FirmwareUpgrade::Result::BadFile, "Error: cannot read the firmware file"},
      {files.file("good.syx"), FirmwareUpgrade::Result::Finished, "Firmware upgrade finished successfully"},
  };
  for (const Case& c : cases) {
    // A new module for each case starts the message counts afresh. The good file holds one block,
    // so it brings one bootloader request and one block; the bad ones must bring neither.
    Module m;
    FirmwareUpgrade upgrade(m.link);
    upgrade.setSettleTime(std::chrono::milliseconds(0));
    EXPECT_EQ(upgrade.run(c.path), c.result) << c.path;
    EXPECT_EQ(m.sink.statuses.back(), c.status);
    const bool flashed = c.result == FirmwareUpgrade::Result::Finished;
    EXPECT_EQ(m.midi.received("F0 3E 1A 7F 70"), flashed ? 1 : 0) << c.path << ": into the bootloader";
    EXPECT_EQ(m.midi.received("F0 3E 1A 7F 77"), flashed ? 1 : 0) << c.path;
  }
}

TEST(DeviceLink, SlotImagesBringEverySlotKindBackByteForByte) {
  // Slots as another editor may have left them: layouts, flags and words
  // this editor never writes itself, and a speech payload shorter than its area.
  struct Slot {
    const char* what;
    int kind, slot;
    int waves, length;
    std::uint8_t flags;
    std::uint32_t reserved;
    std::size_t bytes;  // 0: the whole data size
  } slots[] = {
      {"full-wave", kSlotKindUser, 0, 16, 256, kQualitySmooth, 0, 0},
      {"half-wave, mirrored and inverted", kSlotKindUser, 5, 32, 128, kFlagMirrorInvert, 0, 0},
      {"odd flags and a reserved word", kSlotKindUser, 9, 8, 64, 0x80 | 0x08 | 0x04 | kFlagMirror, 0xA5A5F00Du, 0},
      {"a speech payload of 100 bytes", kSlotKindSpeech, 37, 8, 256, kFlagSpeech, 7, 100},
  };
  Module original;
  std::vector<SlotImage> saved;
  TempDir backup;
  for (const Slot& s : slots) {
    Wavetable t;
    t.setName(s.what);
    t.header.waveCount = static_cast<std::uint16_t>(s.waves);
    t.header.waveLength = static_cast<std::uint16_t>(s.length);
    t.header.flags = s.flags;
    t.header.reserved = s.reserved;
    ASSERT_EQ(t.reserve(), 0);
    // The first three slots are filled completely. The speech slot sends 100 bytes although its
    // header describes more, so length and data size differ.
    const std::size_t bytes = s.bytes ? s.bytes : static_cast<std::size_t>(t.dataSize());
    // Seeding with the slot number gives each slot other bytes, so slots mixed up in the backup
    // would be noticed.
    const auto data = randomBytes(bytes, static_cast<unsigned>(s.slot));
    std::copy(data.begin(), data.end(), t.data());
    t.length = static_cast<unsigned>(bytes);
    WavetableHeader readBack{};
    ASSERT_TRUE(original.transfer.sendWavetable(s.kind, s.slot, t, readBack)) << s.what;

    SlotImage image;
    ASSERT_TRUE(receiveSlotImage(original.transfer, s.kind, s.slot, image)) << s.what;
    EXPECT_EQ(image.coveredLength(), bytes) << s.what;
    const std::string path = backup.file(slotLabel(s.kind, s.slot) + ".slot");
    ASSERT_EQ(image.write(path), kWtrsOk);
    saved.push_back(image);
  }

  Module fresh;
  for (std::size_t i = 0; i < std::size(slots); ++i) {
    const Slot& s = slots[i];
    SlotImage image;
    ASSERT_EQ(image.read(backup.file(slotLabel(s.kind, s.slot) + ".slot")), kWtrsOk);
    WavetableHeader readBack{};
    ASSERT_TRUE(sendSlotImage(fresh.transfer, s.kind, s.slot, image, readBack)) << s.what;
    SlotImage restored;
    ASSERT_TRUE(receiveSlotImage(fresh.transfer, s.kind, s.slot, restored)) << s.what;
    // Compared as raw bytes, so the odd flags and the reserved word have to come back too.
    EXPECT_EQ(std::memcmp(&restored.header, &saved[i].header, sizeof restored.header), 0) << s.what;
    EXPECT_EQ(restored.data, saved[i].data) << s.what;
  }
}

}  // namespace
