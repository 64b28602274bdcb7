// Message building, encodings, checksums and reply reading, byte by byte.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/device/Base64.h"
#include "core/device/DeviceReplies.h"
#include "core/device/FirmwareFile.h"
#include "core/device/SlotLabel.h"
#include "core/device/SysexMessage.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The request that writes "abc" as chunk 0 of user slot 0.
SysexMessage writeAbcChunk() {
  // Fields go in as type, kind, slot, then the chunk index as two 7-bit bytes, low first. The
  // checksum covers what has been appended so far, so it must come after the text and before
  // terminate().
  SysexMessage m;
  m.append(kCmdWriteData);
  m.append(kSlotKindUser);
  m.append(0);
  m.append14(0);
  char text[4];
  const int n = base64Encode("abc", 3, text);
  m.appendBytes(text, static_cast<std::size_t>(n));
  m.appendXorChecksum();
  m.terminate();
  return m;
}

// The module's answer for the same chunk: type 0x22, the four echoed fields, the text "YWJj", the
// checksum 0x41 at index 13, then F7.
const Bytes kAbcDataReply = {0xF0, 0x3E, 0x1A, 0x7F, 0x22, 0x01, 0x00, 0x00, 0x00, 0x59, 0x57, 0x4A, 0x6A, 0x41, 0xF7};

TEST(SysexMessage, WorkedWriteMessage) {
  // The checksum 0x67 is the XOR of all bytes between F0 and itself: the header 3E, 1A, 7F gives
  // 0x5B, the command and the kind turn that into 0x49, and the four text characters into 0x67.
  EXPECT_EQ(writeAbcChunk().bytes,
            (Bytes{0xF0, 0x3E, 0x1A, 0x7F, 0x13, 0x01, 0x00, 0x00, 0x00, 0x59, 0x57, 0x4A, 0x6A, 0x67, 0xF7}));
}

TEST(SysexMessage, MasksEveryBodyByte) {
  SysexMessage m(0xF0, kProductId, kDeviceId);
  // Header bytes pass through the same 7-bit mask, so 0xF0 arrives as 0x70.
  EXPECT_EQ(m.bytes[1], 0x70);
  m.append(0x80);
  m.append(0xFF);
  // 300 is 2 * 128 + 44, hence 0x2C followed by 0x02.
  m.append14(300);
  m.append14(0x3FFF);
  m.append14(0x4000 | 5);  // bit 14 is dropped
  const std::uint8_t raw[] = {0xF7, 0x90};
  m.appendBytes(raw, 2);
  EXPECT_EQ(Bytes(m.bytes.begin() + 4, m.bytes.end()),
            (Bytes{0x00, 0x7F, 0x2C, 0x02, 0x7F, 0x7F, 0x05, 0x00, 0x77, 0x10}));
}

TEST(SysexMessage, TerminateAndXorChecksumEdges) {
  SysexMessage m;
  m.terminate();
  // A second terminate() must add nothing, since the message already ends in F7.
  m.terminate();
  EXPECT_EQ(m.bytes, (Bytes{0xF0, 0x3E, 0x1A, 0x7F, 0xF7}));

  // With only the F0 there is nothing to XOR, and the checksum is 0. In the "abc" message below,
  // 0x61 ^ 0x62 ^ 0x63 gives 0x60, which shows that F0 stays out of the sum.
  SysexMessage lone;
  lone.bytes = {0xF0};
  lone.appendXorChecksum();
  EXPECT_EQ(lone.bytes, (Bytes{0xF0, 0x00}));

  SysexMessage abc;
  abc.bytes = {0xF0, 'a', 'b', 'c'};
  abc.appendXorChecksum();
  EXPECT_EQ(abc.bytes.back(), 0x60);
}

TEST(SysexMessage, LongestMessagesHaveTheirFixedSizes) {
  std::uint8_t chunk[kChunkSize];
  for (int i = 0; i < kChunkSize; ++i) chunk[i] = static_cast<std::uint8_t>(i * 37);
  char text[172];
  SysexMessage m;
  m.append(kCmdWriteData);
  m.append(1);
  m.append(9);
  m.append14(2047);
  m.appendBytes(text, static_cast<std::size_t>(base64Encode(chunk, kChunkSize, text)));
  m.appendXorChecksum();
  m.terminate();
  // Nine bytes up to the chunk index, 172 of text, one checksum and F7 make 183. The text is 43
  // groups of four, and its closing '=' shows that the chunk length is no multiple of three.
  EXPECT_EQ(m.size(), 183u);
  EXPECT_EQ(text[171], '=');
}

TEST(RotatingChecksum, WorkedValues) {
  // XOR each byte into the sum, then rotate its 7 bits left by one: 'a' gives 0x43, 'b' and 'c'
  // each leave 0x42. F0 and the last two bytes, the checksum's own place and F7, are not counted,
  // so a three-byte message yields 0. Unlike the XOR checksum, this one depends on the order of
  // the bytes.
  EXPECT_EQ(rotatingChecksum({0xF0, 'a', 'b', 'c', 0x00, 0xF7}), 0x42);
  EXPECT_EQ(rotatingChecksum(kAbcDataReply), 0x41);
  EXPECT_EQ(rotatingChecksum({0xF0, 0x3E, 0xF7}), 0);
}

TEST(Base64, EncodeAndDecodeRules) {
  char text[64] = {};
  const std::uint8_t zeros[32] = {};
  // 32 bytes are ten full groups and one of two bytes, so 11 groups of four characters with a
  // single '=' at the end.
  ASSERT_EQ(base64Encode(zeros, 32, text), 44);
  EXPECT_EQ(std::string(text, 44), std::string(43, 'A') + "=");
  EXPECT_EQ(base64Encode("a", 1, text), 4);
  EXPECT_EQ(std::string(text, 4), "YQ==");

  struct Case {
    const char* text;
    // The count leaves out padding, but the decoder still writes three bytes for each whole group:
    // "YQ==" returns 1 and writes 'a', 0, 0. A destination therefore needs room for whole groups,
    // not just for the returned count.
    int returned;
    Bytes written;  // every byte the decoder writes, padding included
  } cases[] = {
      {"YWJj", 3, {'a', 'b', 'c'}},    {"YQ==", 1, {'a', 0, 0}}, {"YWI=", 2, {'a', 'b', 0}}, {"YWJ", 0, {}},
      {"YWJjZ", 3, {'a', 'b', 'c'}},    // a partial group is ignored
      {"*WJj", 3, {0x01, 0x62, 0x63}},  // outside the alphabet reads as "A"
  };
  for (const auto& c : cases) {
    std::uint8_t out[8];
    // 0xEE marks untouched bytes, so the byte right after the expected output reveals a write that
    // goes too far.
    std::memset(out, 0xEE, sizeof out);
    EXPECT_EQ(base64Decode(c.text, static_cast<int>(std::strlen(c.text)), out), c.returned) << c.text;
    EXPECT_EQ(Bytes(out, out + c.written.size()), c.written) << c.text;
    EXPECT_EQ(out[c.written.size()], 0xEE) << c.text << ": wrote beyond its whole groups";
  }

  // Every byte value survives the round trip, at every length modulo 3.
  std::uint8_t all[256], back[258];
  for (int i = 0; i < 256; ++i) all[i] = static_cast<std::uint8_t>(i);
  char big[344];
  // These lengths end in a group of two, three and one bytes. 256 bytes take 86 groups, which is
  // why the text buffer holds 344 characters and the decoded one 258 bytes.
  for (int n : {254, 255, 256}) {
    const int chars = base64Encode(all, n, big);
    ASSERT_EQ(base64Decode(big, chars, back), n);
    EXPECT_EQ(0, std::memcmp(all, back, static_cast<std::size_t>(n)));
  }
}

// A reply of the module: F0 3E 1A 7F type, fields, base64 of payload, checksum, F7.
Bytes reply(int type, Bytes fields, const Bytes& payload, bool validChecksum = true) {
  SysexMessage built;
  built.append(type);
  built.appendBytes(fields.data(), fields.size());
  Bytes m = built.bytes;
  std::string text(4 * ((payload.size() + 2) / 3), ' ');
  base64Encode(payload.data(), static_cast<int>(payload.size()), text.data());
  m.insert(m.end(), text.begin(), text.end());
  // A placeholder for the checksum and the F7 go in first, because rotatingChecksum() expects a
  // complete message and skips its last two bytes. Flipping bit 0 for an invalid reply guarantees
  // a mismatch and keeps the value within 7 bits.
  m.push_back(0);
  m.push_back(0xF7);
  m[m.size() - 2] = static_cast<std::uint8_t>(rotatingChecksum(m) ^ (validChecksum ? 0 : 1));
  return m;
}

TEST(DeviceReplies, DataReply) {
  std::uint8_t chunk[kChunkSize + 8];
  // The last two arguments differ: the first limits how many bytes may be written to the chunk,
  // the second is how many the reply has to carry.
  EXPECT_EQ(readDataReply(kAbcDataReply, chunk, kChunkSize, 3), 3);
  EXPECT_EQ(0, std::memcmp(chunk, "abc", 3));

  Bytes bad = kAbcDataReply;
  // Index 13 is the checksum byte, so the payload itself stays intact and the reader must report
  // the checksum rather than a wrong reply.
  bad[13] = 0x42;
  EXPECT_EQ(readDataReply(bad, chunk, kChunkSize, 3), kBadChecksum);

  // More bytes than the chunk asked for: only the chunk is written.
  Bytes payload(kChunkSize, 0x5A);
  // Earlier reads have written into the chunk; clearing it lets byte 44 prove that nothing lands
  // beyond the 44 bytes asked for.
  std::memset(chunk, 0, sizeof chunk);
  EXPECT_EQ(readDataReply(reply(kReplyData, {1, 0, 0, 0}, payload), chunk, 44, kChunkSize), 44);
  EXPECT_EQ(chunk[43], 0x5A);
  EXPECT_EQ(chunk[44], 0);

  // A reply with fewer (or more) bytes than the module sends for the chunk
  // is wrong, however good its checksum: half a chunk never passes for one.
  for (const int carried : {64, kChunkSize - 1, kChunkSize + 3}) {
    EXPECT_EQ(readDataReply(reply(kReplyData, {1, 0, 0, 0}, Bytes(carried, 0x5A)), chunk, kChunkSize, kChunkSize), -1)
        << carried;
  }
  // What the module sends: whole chunks, the rest of the slot at its end.
  EXPECT_EQ(chunkBytes(kSlotKindUser, 0), kChunkSize);
  EXPECT_EQ(chunkBytes(kSlotKindUser, kUserSlotBytes / kChunkSize - 1), kChunkSize);
  // Chunks count from 0, so this index is the first one past the end of the speech data and has no
  // bytes left.
  EXPECT_EQ(chunkBytes(kSlotKindSpeech, kSpeechDataSize / kChunkSize), 0);

  // Too short for its fields, or of another type: a wrong reply, never a length.
  for (const Bytes& wrong : {Bytes{}, Bytes{0xF0, 0x3E, 0x1A, 0x7F, 0x22, 0xF7}, Bytes{0xF0, 0x3E, 0x1A, 0x7F, 0x22},
                             Bytes{0xF0, 0x3E, 0x1A, 0x7F, 0x22, 1, 0, 0, 0, 0xF7}, reply(kReplyResult, {0}, {})}) {
    EXPECT_EQ(readDataReply(wrong, chunk, kChunkSize, kChunkSize), -1) << wrong.size();
  }
}

TEST(DeviceReplies, AReadReplyIsMatchedToItsRequestByWhatItEchoes) {
  // Read chunk 129 (iL 1, iH 1) of user slot 3; read the metadata of that slot.
  const Bytes dataRead{0xF0, 0x3E, 0x1A, 0x7F, kCmdReadData, 1, 3, 1, 1, 0xF7};
  const Bytes metadataRead{0xF0, 0x3E, 0x1A, 0x7F, kCmdReadMetadata, 1, 3, 0xF7};
  const Bytes payload{1, 2, 3};
  const struct {
    Bytes reply;
    // A reference to one of the two requests above, which outlive this table.
    const Bytes& request;
    bool another;
  } cases[] = {
      {reply(kReplyData, {1, 3, 1, 1}, payload), dataRead, false},
      {reply(kReplyData, {1, 3, 1, 1}, payload, false), dataRead, false},  // its own, spoilt: the checksum's business
      {reply(kReplyData, {1, 3, 0, 1}, payload), dataRead, true},          // the chunk before
      {reply(kReplyData, {1, 3, 1, 0}, payload), dataRead, true},
      {reply(kReplyData, {1, 2, 1, 1}, payload), dataRead, true},  // another slot
      {reply(kReplyData, {2, 3, 1, 1}, payload), dataRead, true},  // another kind
      {reply(kReplyMetadata, {1, 3}, payload), metadataRead, false},
      {reply(kReplyMetadata, {1, 2}, payload), metadataRead, true},  // the slot listed before
      {reply(kReplyMetadata, {0, 3}, payload), metadataRead, true},
      // Another type, or too short to tell: read as before, by its own reader.
      {reply(kReplyMetadata, {1, 2}, payload), dataRead, false},
      {reply(kReplyData, {1, 3, 0, 0}, payload), metadataRead, false},
      {reply(kReplyResult, {0}, {}), dataRead, false},
      {Bytes{}, dataRead, false},
      {Bytes{0xF0, 0x3E, 0x1A, 0x7F, 0x22, 1, 3, 1}, dataRead, false},
  };
  // The answer is true only if the reply has the type that belongs to the request and carries all
  // its echoed fields, and one of them differs: kind, slot and both index bytes for data, kind and
  // slot for metadata. In the last row the high index byte is absent, so nothing can be decided
  // and the result is false.
  for (const auto& c : cases) EXPECT_EQ(answersAnotherRead(c.reply, c.request), c.another) << c.reply.size();
}

TEST(DeviceReplies, MetadataReply) {
  WavetableHeader sent{};
  std::memcpy(sent.name, "Strings", 7);
  sent.waveCount = 64;
  sent.waveLength = 256;
  sent.crc = 0xCAFEBABE;
  // The header travels as its 32 bytes in memory, so the payload is a plain copy of the struct and
  // memcmp can compare both ends.
  const Bytes raw(reinterpret_cast<const std::uint8_t*>(&sent), reinterpret_cast<const std::uint8_t*>(&sent) + 32);

  WavetableHeader h{};
  EXPECT_EQ(readMetadataReply(reply(kReplyMetadata, {1, 3}, raw), h), 0);
  EXPECT_EQ(0, std::memcmp(&h, &sent, 32));

  // A refusal leaves the header alone; a "success" without a header, or a
  // text too short for one, marks the slot empty.
  EXPECT_EQ(readMetadataReply(reply(kReplyResult, {7}, {}), h), 7);
  EXPECT_EQ(h.waveCount, 64);
  EXPECT_EQ(readMetadataReply(reply(kReplyResult, {0}, {}), h), 0);
  EXPECT_EQ(h.name[0], 0xFF);
  h = sent;
  // 30 bytes decode without error but cannot fill the 32-byte header. The call still returns 0, so
  // callers have to look at the header, where 0xFF in name[0] and a wave count of 0 mean an empty
  // slot.
  EXPECT_EQ(readMetadataReply(reply(kReplyMetadata, {1, 3}, Bytes(raw.begin(), raw.begin() + 30)), h), 0);
  EXPECT_EQ(h.name[0], 0xFF);
  EXPECT_EQ(h.waveCount, 0);

  h = sent;
  for (const Bytes& wrong : {Bytes{}, Bytes{0xF0, 0x3E, 0x1A, 0x7F, 0x20, 0x01, 0x02, 0xF7},
                             Bytes{0xF0, 0x3E, 0x1A, 0x7F, 0x30}, kAbcDataReply}) {
    EXPECT_EQ(readMetadataReply(wrong, h), -1) << wrong.size();
  }
  // None of the wrong replies may have touched the header: -1 leaves the caller's copy as it was.
  EXPECT_EQ(0, std::memcmp(&h, &sent, 32));
}

TEST(DeviceReplies, ResultStatusAndIdentity) {
  EXPECT_EQ(readResultReply({0xF0, 0x3E, 0x1A, 0x7F, 0x30, 0x05, 0xF7}), 5);
  EXPECT_EQ(readResultReply({0xF0, 0x3E, 0x1A, 0x7F, 0x30}), -1);
  EXPECT_EQ(readResultReply({0xF0, 0x3E, 0x1A, 0x7F, 0x62, 0x05, 0xF7}), -1);
  EXPECT_EQ(readStatusReply({0xF0, 0x3E, 0x1A, 0x7F, 0x62, 0x40, 0xF7}), 0x40);
  EXPECT_EQ(readStatusReply({0xF0, 0x3E, 0x1A, 0x7F, 0x62}), -1);

  const Bytes identity = {0xF0, 0x7E, 0x7F, 0x06, 0x02, 0x3E, 0x1A, 0, 0, 0, 0x01, 0x02, 0x03, 0x04, 0xF7};
  ASSERT_TRUE(isIdentityReply(identity));
  // The four version bytes carry one hex digit each: 01 02 03 04 is packed into 0x1234.
  EXPECT_EQ(identityFirmwareVersion(identity), 0x1234);
  Bytes other = identity;
  other[2] = 0x10;  // any device number
  EXPECT_TRUE(isIdentityReply(other));
  EXPECT_FALSE(isIdentityReply(Bytes(identity.begin(), identity.begin() + 14)));
  // Index 2 is left out because the device number may be anything. Flipping one bit at each of the
  // other listed positions must break the match.
  for (int at : {0, 1, 3, 4, 5, 6}) {
    other = identity;
    other[static_cast<std::size_t>(at)] ^= 0x01;
    EXPECT_FALSE(isIdentityReply(other)) << "byte " << at;
  }
  EXPECT_EQ(firmwareVersionText(0x0109), "1.09");
  EXPECT_EQ(firmwareVersionText(0x0123), "1.23");
  // The text uses the lowest three hex digits as decimal ones and drops the top digit, so 0x1234
  // reads "2.34".
  EXPECT_EQ(firmwareVersionText(0x1234), "2.34");
}

TEST(FirmwareFile, FindsTheBlocksInFileOrder) {
  struct Case {
    Bytes file;
    // Offset of the F0 within the file and length including the F7. A block needs 0x77 at its
    // fifth byte and at least 10 bytes in all; the second block of the mixed file shows that the
    // three bytes after F0 are not compared.
    std::vector<FirmwareBlock> blocks;
  } cases[] = {
      {{0xF0, 0x3E, 0x1A, 0x7F, 0x77, 1, 2, 3, 4, 0xF7}, {{0, 10}}},
      {{0xF0, 0x3E, 0x1A, 0x7F, 0x77, 1, 2, 3, 0xF7}, {}},     // 9 bytes
      {{0xF0, 0x3E, 0x1A, 0x7F, 0x10, 1, 2, 3, 4, 0xF7}, {}},  // another message
      {{'h', 'i', 0x7F, 0x7F, 0x77, 1, 2, 3, 4, 0xF7}, {}},    // no F0 at all
      {{'x', 0xF0, 0x3E, 0x1A, 0x7F, 0x77, 1, 2, 3, 4, 0xF7, 'y', 0xF0, 0, 0, 0, 0x77, 9, 9, 9, 9, 9, 0xF7},
       {{1, 10}, {12, 11}}},
      // An F7 that closes nothing must not send the previous block again.
      {{0xF0, 0x3E, 0x1A, 0x7F, 0x77, 1, 2, 3, 4, 0xF7, 5, 6, 0xF7}, {{0, 10}}},
      // A new F0 before the F7 starts the span anew.
      {{0xF0, 0x3E, 0x1A, 0xF0, 0x3E, 0x1A, 0x7F, 0x77, 1, 2, 3, 4, 0xF7}, {{3, 10}}},
      {{}, {}},
  };
  for (const auto& c : cases) {
    FirmwareFile f;
    f.assign(c.file);
    // The sizes must agree before the loop below indexes both lists.
    ASSERT_EQ(f.blocks().size(), c.blocks.size());
    for (std::size_t i = 0; i < c.blocks.size(); ++i) {
      EXPECT_EQ(f.blocks()[i].offset, c.blocks[i].offset);
      EXPECT_EQ(f.blocks()[i].length, c.blocks[i].length);
    }
  }
  FirmwareFile missing;
  EXPECT_FALSE(missing.load("/nonexistent/zt3/firmware.syx"));
  EXPECT_FALSE(missing.load("/tmp")) << "a folder is no firmware file";
}

TEST(FirmwareFile, AFileThatWouldLeaveHalfAFirmwareIsRefusedNamingTheBlock) {
  const Bytes good = {0xF0, 0x3E, 0x1A, 0x7F, 0x77, 1, 2, 3, 4, 0xF7};
  struct Case {
    const char* what;
    Bytes file;
    // The longest message the output can deliver, inclusive: a 10-byte block passes with 10 and
    // fails with 9.
    std::size_t maxMessage;
    std::string problem;  // empty: fit to flash
  } cases[] = {
      {"two good blocks and text between",
       [&] {
         Bytes b = good;
         b.push_back('x');
         b.insert(b.end(), good.begin(), good.end());
         return b;
       }(),
       100, ""},
      {"the last block cut off",
       [&] {
         Bytes b = good;
         // Dropping three bytes leaves seven, F0 to the 2. That is too short to be listed as a
         // block, yet the 0x77 is there, so problem() must report it. Blocks are numbered from 1
         // and bytes from 0, hence block 2 at byte 10.
         b.insert(b.end(), good.begin(), good.end() - 3);
         return b;
       }(),
       100, "firmware block 2 at byte 10 is cut off: it has no end (F7)"},
      {"a block cut off by the next F0",
       {0xF0, 0x3E, 0x1A, 0x7F, 0x77, 1, 2, 0xF0, 0x3E, 0x1A, 0x7F, 0x77, 1, 2, 3, 4, 0xF7},
       100,
       "firmware block 1 at byte 0 is cut off: it has no end (F7)"},
      {"a body byte of 0x80",
       {0xF0, 0x3E, 0x1A, 0x7F, 0x77, 1, 0x80, 3, 4, 0xF7},
       100,
       "firmware block 1 at byte 0 holds the byte 0x80 at byte 6, which no MIDI message can carry"},
      {"a block longer than the output carries", good, 9,
       "firmware block 1 at byte 0 is 10 bytes long; the MIDI output delivers at most 9"},
      {"a block as long as the output carries", good, 10, ""},
      {"other messages may be cut off",
       {0xF0, 0x3E, 0x1A, 0x7F, 0x10, 1, 2, 0x90, 0xF0, 0x3E, 0x1A, 0x7F, 0x77, 1, 2, 3, 4, 0xF7},
       100,
       ""},
  };
  for (const Case& c : cases) {
    FirmwareFile f;
    f.assign(c.file);
    EXPECT_EQ(f.problem(c.maxMessage), c.problem) << c.what;
  }
}

TEST(SlotLabel, LabelsAndParsing) {
  EXPECT_EQ(slotLabel(kSlotKindUser, 9), "U9");
  // Speech slots run in tens under the letters A to E: 37 is the fourth letter and digit 7. User
  // slots are U and one digit.
  EXPECT_EQ(slotLabel(kSlotKindSpeech, 37), "D7");
  EXPECT_EQ(slotLabel(kSlotKindSpeech, 0), "A0");
  for (int kind : {kSlotKindUser, kSlotKindSpeech}) {
    for (int slot = 0; slot < (kind == kSlotKindUser ? kUserSlotCount : kSpeechSlotCount); ++slot) {
      // -1 is no slot number, so a parser that returned true without setting the slot would fail
      // the comparison.
      int k = 0, s = -1;
      ASSERT_TRUE(parseSlotLabel(slotLabel(kind, slot), k, s));
      EXPECT_EQ(k, kind);
      EXPECT_EQ(s, slot);
    }
  }
  int k, s;
  // Lower case is accepted, and E9 is slot 49, the highest speech slot label; F0 below is
  // therefore refused.
  EXPECT_TRUE(parseSlotLabel("e9", k, s));
  EXPECT_EQ(s, 49);
  for (const char* bad : {"", "U", "U10", "F0", "UA", "9U"}) EXPECT_FALSE(parseSlotLabel(bad, k, s)) << bad;
}

}  // namespace
