#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/model/WavetableHeader.h"

// Reading the module's replies. Replies are outside input: every reader here
// checks that the fields it reads are present and never writes past the
// room its caller gave it. Bytes 1 to 3 of a reply, and the request fields a
// reply repeats, are skipped by position and never compared.

using MidiBytes = std::vector<std::uint8_t>;

// Byte 4 of a reply, or -1 for a message too short to have one.
int replyType(const MidiBytes& message);

// A universal Identity Reply from the module: at least 15 bytes,
// F0 7E .. 06 02 3E 1A. Byte 2 (the device number) is not examined.
bool isIdentityReply(const MidiBytes& message);
// The four version bytes (indices 10 to 13) packed as four hexadecimal
// digits: b10*4096 + b11*256 + b12*16 + b13. Only for recognised replies.
int identityFirmwareVersion(const MidiBytes& message);
// "1.09" for 0x0109: the low three hexadecimal digits, each in decimal.
std::string firmwareVersionText(int version);

// The answer to a metadata read: 0 when a header arrived (and was copied),
// the result code of a result reply, -1 for anything else (no message, a
// message too short for its fields, another reply type). A header the module
// did not deliver in full (a result reply with code 0, a text that decodes to
// fewer than 32 bytes) is marked empty: all zero with 0xFF as first name byte.
int readMetadataReply(const MidiBytes& reply, WavetableHeader& header);

// The answer to a data chunk read: the number of bytes copied into
// chunk[0..count), -1 for no or a wrong reply, kBadChecksum when the
// rotating checksum does not match. The module sends a whole chunk, or the
// rest of the slot for its last one: `expected` bytes (chunkBytes). A reply
// that carries any other number is wrong, even with a good checksum: taken,
// it would leave part of the chunk as it was. Of a right reply only the
// first count bytes are copied.
inline constexpr int kBadChecksum = -2;
int readDataReply(const MidiBytes& reply, std::uint8_t* chunk, int count, int expected);

// The bytes the module sends for chunk `index` of a slot of `kind`.
int chunkBytes(int kind, int index);

// Whether a reply answers another read than `request`: the module echoes the
// kind and slot of a metadata read and the kind, slot and chunk index of a
// data read, so a reply that came too late for an earlier request can be told
// from the one awaited. Replies of any other type are not judged here.
bool answersAnotherRead(const MidiBytes& reply, const MidiBytes& request);

// The answer to a write: the result code of a result reply, -1 otherwise.
int readResultReply(const MidiBytes& reply);

// The status byte of a status reply, -1 for any other message.
int readStatusReply(const MidiBytes& reply);

// Marks a header as the header of an empty slot.
void markHeaderEmpty(WavetableHeader& header);
