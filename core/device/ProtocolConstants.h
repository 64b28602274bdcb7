#pragma once
#include <cstdint>

// The bytes, limits and time-outs of the module's MIDI protocol.

// Every message of the module's own protocol starts F0 3E 1A 7F, then a
// command byte (requests) or a reply type byte (replies) at index 4.
inline constexpr int kManufacturerId = 0x3E;
inline constexpr int kProductId = 0x1A;
inline constexpr int kDeviceId = 0x7F;  // the editor always addresses every device

inline constexpr std::uint8_t kSysexStart = 0xF0;
inline constexpr std::uint8_t kSysexEnd = 0xF7;

// Requests.
inline constexpr int kCmdReadMetadata = 0x10;
inline constexpr int kCmdWriteMetadata = 0x11;
inline constexpr int kCmdReadData = 0x12;
inline constexpr int kCmdWriteData = 0x13;
inline constexpr int kCmdEnterBootloader = 0x70;
inline constexpr int kCmdStatus = 0x72;
inline constexpr int kCmdLeaveBootloader = 0x78;

// Replies (byte 4).
inline constexpr int kReplyMetadata = 0x20;
inline constexpr int kReplyData = 0x22;
inline constexpr int kReplyResult = 0x30;  // byte 5: result code, 0 = success
inline constexpr int kReplyStatus = 0x62;  // byte 5: status byte

// Status bit: the module runs its bootloader.
inline constexpr int kStatusBootloader = 0x40;
// The whole calibration command: the system-common Tune Request, unframed.
inline constexpr std::uint8_t kCalibrateByte = 0xF6;
// Type byte (index 4) of the firmware blocks of a .syx file.
inline constexpr int kFirmwareBlockType = 0x77;

// Slot kinds and their sizes.
inline constexpr int kSlotKindUser = 1;
inline constexpr int kSlotKindSpeech = 2;
inline constexpr int kUserSlotCount = 10;
inline constexpr int kSpeechSlotCount = 50;

// Data travels in chunks of this many bytes (172 base64 characters).
inline constexpr int kChunkSize = 128;
// Every header-sized payload is 44 base64 characters.
inline constexpr int kMetadataTextLength = 44;

inline constexpr int kReplyTimeoutMs = 500;
inline constexpr int kIdentityTimeoutMs = 1000;
// Attempts of one metadata read or one data chunk read before giving up.
inline constexpr int kReadAttempts = 5;
// Attempts of one data chunk write: as many.
inline constexpr int kWriteAttempts = kReadAttempts;

// Universal Identity Request, sent on every output port during a search.
inline constexpr std::uint8_t kIdentityRequest[] = {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7};
// The shortest identity reply that carries the four version bytes.
inline constexpr int kIdentityReplyMinLength = 15;
