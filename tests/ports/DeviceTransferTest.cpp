// Whole-slot transfers and their failures against zt3-sim over JACK.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <random>

#include "core/device/DeviceLink.h"
#include "core/device/WavetableTransfer.h"
#include "core/model/Wavetable.h"
#include "ports/midi/RtMidiTransport.h"
#include "tests/core/RecordingSink.h"
#include "tests/core/TableFixtures.h"
#include "tests/tools/SimProcess.h"

namespace {

// A module with the given faults, found and connected.
class ModuleFixture {
 public:
  // The sink is attached before the search so that it also catches what the search reports. If the
  // simulator did not start, the search is skipped and connected() is false, which is why each
  // test asserts it first.
  explicit ModuleFixture(std::vector<std::string> faults = {}) : sim(std::move(faults)) {
    link.setSink(&sink);
    if (sim.ready()) link.poll(true);
  }
  bool connected() const { return sim.ready() && link.isConnected(); }

  // The order of the members matters: the simulator has to be up before the transport and link
  // look for it, the link is built on the transport and the transfer on the link. Destruction runs
  // the other way, so the simulator and the sink outlive the link that uses them.
  SimProcess sim;
  RecordingSink sink;
  RtMidiTransport midi;
  DeviceLink link{midi};
  WavetableTransfer transfer{link};
};

// The read-data requests the module saw for one chunk of user slot 0.
std::string readChunkRequest(int index) {
  char text[32];
  // MIDI data bytes have seven bits, so the index is split in two with the low part first: chunk
  // 200 becomes 48 01. The text takes 29 characters and the terminator, which fits the 32 bytes.
  std::snprintf(text, sizeof text, "F0 3E 1A 7F 12 01 00 %02X %02X F7", index & 0x7F, (index >> 7) & 0x7F);
  return text;
}

TEST(DeviceTransfer, FullUserSlotRoundTripsByteForByte) {
  ModuleFixture m;
  ASSERT_TRUE(m.connected());
  Wavetable t;
  t.setName("Full slot");
  t.header.waveCount = 128;
  t.header.waveLength = 512;  // 128 blocks of 2 x 512 samples: 262144 bytes
  ASSERT_EQ(t.reserve(), 0);
  t.length = static_cast<unsigned>(t.dataSize());
  ASSERT_EQ(t.length, static_cast<unsigned>(kUserSlotBytes));
  const auto bytes = randomBytes(t.length, 1);
  std::memcpy(t.data(), bytes.data(), t.length);

  WavetableHeader readBack{};
  ASSERT_TRUE(m.transfer.sendWavetable(kSlotKindUser, 4, t, readBack)) << ::testing::PrintToString(m.sink.errors);
  EXPECT_EQ(0, std::memcmp(&readBack, &t.header, sizeof readBack));
  // 262144 bytes in chunks of 128 make 2048 messages, so an exact match also shows that no chunk
  // had to be sent twice.
  EXPECT_EQ(m.sim.received("F0 3E 1A 7F 13 01 04"), 2048);

  Wavetable back;
  ASSERT_TRUE(m.transfer.receiveWavetable(kSlotKindUser, 4, back));
  ASSERT_EQ(back.length, t.length);
  EXPECT_EQ(0, std::memcmp(back.data(), bytes.data(), bytes.size()));
  EXPECT_TRUE(m.sink.errors.empty()) << ::testing::PrintToString(m.sink.errors);
  EXPECT_EQ(m.sink.statuses.back(), "Ready");
  EXPECT_FALSE(m.sink.progressShown);
}

TEST(DeviceTransfer, SpeechSlotAndProgress) {
  ModuleFixture m;
  ASSERT_TRUE(m.connected());
  Wavetable t;
  t.setName("Hello");
  t.header.flags = kFlagSpeech;
  t.header.waveCount = 32;
  t.header.waveLength = 256;
  ASSERT_EQ(t.reserve(), 0);
  // The length is set to the fixed size of a speech slot and not taken from dataSize() as for a
  // user slot. It makes 32 chunks of 128 bytes, the number counted below.
  t.length = kSpeechDataSize;
  const auto bytes = randomBytes(t.length, 2);
  std::memcpy(t.data(), bytes.data(), t.length);
  WavetableHeader readBack{};
  ASSERT_TRUE(m.transfer.sendWavetable(kSlotKindSpeech, 37, t, readBack));
  // The last two bytes are the slot kind, 2 for speech, and slot 37 in hex.
  EXPECT_EQ(m.sim.received("F0 3E 1A 7F 13 02 25"), 32);
  EXPECT_EQ(m.sink.statuses.front(), "Sending wavetable data");
  Wavetable back;
  ASSERT_TRUE(m.transfer.receiveWavetable(kSlotKindSpeech, 37, back));
  EXPECT_TRUE(back.isSpeech());
  EXPECT_EQ(0, std::memcmp(back.data(), bytes.data(), bytes.size()));

  // 300 bytes: chunks of 128, 128 and 44 bytes; the gauge shows 0, 42, 85.
  m.sink.progress.clear();
  EXPECT_TRUE(m.transfer.writeWavetableData(kSlotKindUser, 1, bytes.data(), 300));
  // The first 0 opens the gauge. Each chunk then reports the offset at which it starts: 0, 128 *
  // 100 / 300 = 42 and 256 * 100 / 300 = 85, so 100 is never shown here.
  EXPECT_EQ(m.sink.progress, (std::vector<int>{0, 0, 42, 85}));
  const std::string log = m.sim.log();
  EXPECT_NE(log.find("<- F0 3E 1A 7F 13 01 01 02 00 "), std::string::npos);
  // The last chunk: 9 bytes, 60 characters, checksum, F7 in 3 bytes of hex each.
  const auto last = log.find("<- F0 3E 1A 7F 13 01 01 02 00 ");
  // The payload travels as four characters for every three bytes, so 44 bytes are padded up to 15
  // groups, or 60 characters. With the 3 characters of the arrow, 71 bytes at 3 characters each
  // and no space after the last one, the line is 215 long.
  EXPECT_EQ(log.find('\n', last) - last, 3 + 3 * (9 + 60 + 2) - 1);
}

TEST(DeviceTransfer, EmptySlotsReadAsEmpty) {
  ModuleFixture m;
  ASSERT_TRUE(m.connected());
  Wavetable t;
  EXPECT_FALSE(m.transfer.receiveWavetable(kSlotKindUser, 9, t));
  // An erased name, with 0xFF as its first byte, is what marks the slot as empty. The call returns
  // false, yet the header is still filled in.
  EXPECT_EQ(t.header.name[0], 0xFF);
  EXPECT_FALSE(t.isValid());
  EXPECT_EQ(t.length, 0u);
  EXPECT_EQ(m.sim.received("F0 3E 1A 7F 12"), 0) << "an empty slot has no data to read";
}

TEST(DeviceTransfer, ALateReplyIsTakenByTheNextRequest) {
  ModuleFixture m({"--late-every", "3", "--late-ms", "600"});  // the identity request is the first
  ASSERT_TRUE(m.connected());
  WavetableHeader h{};
  std::uint8_t chunk[kChunkSize] = {};
  EXPECT_EQ(m.link.readWavetableMetadata(kSlotKindUser, 0, h), 0);          // request 2
  EXPECT_EQ(m.link.readWavetableMetadata(kSlotKindUser, 0, h), -1);         // 3: late, times out
  EXPECT_EQ(m.link.writeWavetableData(kSlotKindUser, 0, 0, chunk, 8), -1);  // 4: gets the late metadata reply
  // This sends nothing and just takes the next reply. The 0 shows that the module had accepted the
  // write which the line above reported as failed.
  EXPECT_EQ(m.link.receiveResult(kReplyTimeoutMs), 0);                      // the result of 4, still queued
}

TEST(DeviceTransfer, ABadChecksumIsLoggedAndTheChunkReadAgain) {
  ModuleFixture m({"--corrupt-every", "4"});
  ASSERT_TRUE(m.connected());
  const auto bytes = randomBytes(kSpeechDataSize, 3);
  // Fills the slot first, so that the read has known bytes to be compared with.
  ASSERT_TRUE(m.transfer.writeWavetableData(kSlotKindSpeech, 2, bytes.data(), kSpeechDataSize));
  std::vector<std::uint8_t> back(kSpeechDataSize);
  ASSERT_TRUE(m.transfer.readWavetableData(kSlotKindSpeech, 2, back.data(), kSpeechDataSize));
  EXPECT_EQ(back, bytes);
  EXPECT_TRUE(m.sink.logged("readWavetableData: Invalid checksum received !"));
  // 32 chunks, every fourth reply spoilt: ten retries.
  EXPECT_EQ(m.sim.received("F0 3E 1A 7F 12"), 42);
}

TEST(DeviceTransfer, ALateChunkIsNeverTakenForTheNextOne) {
  const auto bytes = randomBytes(kSpeechDataSize, 5);
  TempDir state;
  {
    // This module has no faults, so the slot is filled without delays. It must be gone before the
    // second one starts, which picks up the stored slot from the same state directory.
    ModuleFixture m({"--state", state.path()});
    ASSERT_TRUE(m.connected());
    ASSERT_TRUE(m.transfer.writeWavetableData(kSlotKindSpeech, 1, bytes.data(), kSpeechDataSize));
  }
  // Every third reply comes after the time-out: the chunk is asked for again,
  // and the answer to the first request arrives while the second is awaited.
  ModuleFixture m({"--state", state.path(), "--late-every", "3", "--late-ms", "600"});
  ASSERT_TRUE(m.connected());
  std::vector<std::uint8_t> back(kSpeechDataSize);
  ASSERT_TRUE(m.transfer.readWavetableData(kSlotKindSpeech, 1, back.data(), kSpeechDataSize));
  // Comparing the contents is the real check: a late reply taken for the following chunk would
  // leave the read successful but put data in the wrong place.
  EXPECT_EQ(back, bytes);
}

TEST(DeviceTransfer, AChunkThatTimesOutFiveTimesEndsTheRead) {
  ModuleFixture m({"--silent-chunk", "7"});
  ASSERT_TRUE(m.connected());
  std::vector<std::uint8_t> buffer(16 * kChunkSize);
  EXPECT_FALSE(m.transfer.readWavetableData(kSlotKindUser, 0, buffer.data(), 16 * kChunkSize));
  // Five time-outs give a single error, logged when the read gives up and not at each attempt.
  EXPECT_EQ(m.sink.errors, (std::vector<std::string>{"readWavetableData: Wavetable data chunk 7 receive error"}));
  EXPECT_EQ(m.sink.statuses.back(), "Error");
  EXPECT_FALSE(m.sink.progressShown);
  // The attempts are counted per chunk: the one before is asked for once, the silent one five
  // times, and the one after it not at all, although the buffer has room for 16.
  EXPECT_EQ(m.sim.received(readChunkRequest(6)), 1);
  EXPECT_EQ(m.sim.received(readChunkRequest(7)), 5);
  EXPECT_EQ(m.sim.received(readChunkRequest(8)), 0);
}

TEST(DeviceTransfer, ARefusedChunkStopsTheSendBeforeAnyHeader) {
  // The fault is given as chunk and result code: chunk 3 is answered with error 5, the number that
  // shows up in the log below.
  ModuleFixture m({"--fail-chunk", "3:5"});
  ASSERT_TRUE(m.connected());
  Wavetable t;
  t.setName("Refused");
  t.header.waveCount = 8;
  t.header.waveLength = 64;  // 8 chunks
  ASSERT_EQ(t.reserve(), 0);
  t.length = static_cast<unsigned>(t.dataSize());
  WavetableHeader readBack{};
  EXPECT_FALSE(m.transfer.sendWavetable(kSlotKindUser, 2, t, readBack));
  EXPECT_TRUE(m.sink.logged("writeWavetableData: Wavetable data chunk 3 send error 5"));
  EXPECT_EQ(m.sim.received("F0 3E 1A 7F 13 01 02 03 00"), kWriteAttempts);
  EXPECT_EQ(m.sim.received("F0 3E 1A 7F 13 01 02 04 00"), 0) << "the slot cannot be whole: nothing more is sent";
  // No header names data that never arrived.
  EXPECT_EQ(m.sim.received("F0 3E 1A 7F 11 01 02"), 0);
  EXPECT_TRUE(m.sink.logged("slot U2 is incomplete"));
}

TEST(DeviceTransfer, StatusSkipsOtherMessagesAndMetadataReadsGiveUpAfterFive) {
  ModuleFixture m;
  ASSERT_TRUE(m.connected());
  // A data reply already on its way is skipped by the status request.
  SysexMessage read;
  read.append(kCmdReadData);
  read.append(kSlotKindUser);
  read.append(0);
  read.append14(0);
  read.terminate();
  // Sent by hand because the link's own read call would wait for the reply and use it up. The
  // pause that follows lets the reply arrive, so that it lies ahead of the answer to the status
  // request.
  m.link.sendMessage(read);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(m.link.requestStatus(), 0);
  EXPECT_FALSE(m.link.isBootloaderActive());

  // Without a module every metadata attempt times out.
  RtMidiTransport lonelyMidi;
  // This link is never polled, so it has no ports, and each attempt waits in vain.
  DeviceLink lonely{lonelyMidi};
  RecordingSink sink;
  lonely.setSink(&sink);
  WavetableTransfer transfer(lonely);
  WavetableHeader h{};
  EXPECT_FALSE(transfer.readWavetableMetadata(kSlotKindUser, 0, h));
  EXPECT_EQ(sink.errors, (std::vector<std::string>{"readWavetableMetadata: Wavetable metadata receive error -1"}));
  EXPECT_EQ(sink.statuses, (std::vector<std::string>{"Error"}));
}

TEST(DeviceTransfer, TheSimulatedModuleChecksWhatItIsSent) {
  ModuleFixture m;
  ASSERT_TRUE(m.connected());
  // A write whose XOR checksum is spoilt is refused with the module's code 2.
  SysexMessage write;
  write.append(kCmdWriteData);
  write.append(kSlotKindUser);
  write.append(5);
  write.append14(0);
  write.appendBytes("YWJj", 4);
  write.appendXorChecksum();
  // Has to come before terminate(): at this point the checksum is still the last byte. Flipping
  // the lowest bit is sure to change it and keeps it a valid seven-bit data byte.
  write.bytes.back() ^= 0x01;
  write.terminate();
  m.link.sendMessage(write);
  EXPECT_EQ(m.link.receiveResult(kReplyTimeoutMs), 2);
  // A header whose CRC does not describe the data written before it: code 4.
  const std::uint8_t abc[] = {'a', 'b', 'c'};
  // Valid data goes in first, so that the header is refused for its CRC and not for lack of data.
  EXPECT_EQ(m.link.writeWavetableData(kSlotKindUser, 5, 0, abc, 3), 0);
  WavetableHeader header{};
  header.waveCount = 8;
  header.waveLength = 32;
  header.crc = 0x12345678;
  EXPECT_EQ(m.link.writeWavetableMetadata(kSlotKindUser, 5, header), 4);
  // No such slot or chunk: code 3.
  std::uint8_t chunk[kChunkSize];
  // The read call turns the module's refusal into -1, whereas the metadata call at the end passes
  // the code 3 through.
  EXPECT_EQ(m.link.readWavetableData(kSlotKindUser, 10, 0, chunk, kChunkSize), -1);
  // With no time to wait this looks just at what has already arrived. An empty queue proves that
  // the -1 above came from the refusal and not from a time-out with the reply still to come.
  EXPECT_EQ(m.link.receiveResult(0), -1) << "the refusal was the answer";
  // A speech slot has 32 chunks numbered from 0, so 32 is the first one outside it.
  EXPECT_EQ(m.link.readWavetableData(kSlotKindSpeech, 0, 32, chunk, kChunkSize), -1);
  EXPECT_EQ(m.link.readWavetableMetadata(kSlotKindSpeech, 50, header), 3);
}

}  // namespace
