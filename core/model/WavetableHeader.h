#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>

// The 32-byte metadata record of a wavetable. It is exchanged with the module
// byte for byte, so its layout is fixed: packed, little-endian.
#pragma pack(push, 1)
struct WavetableHeader {
  std::uint8_t name[16];     // unused bytes zero; 16 characters have no terminator; 0xFF first = empty slot
  std::uint16_t waveCount;   // number of waves
  std::uint16_t waveLength;  // samples per wave as the module plays it
  std::uint8_t sections;     // step-travel sections, 0 when not set
  std::uint8_t flags;        // see the k-constants below
  std::uint16_t auxValue;    // reference MIDI note of a user slot
  std::uint32_t crc;         // CRC-32 of the data bytes
  std::uint32_t reserved;    // zero when created, copied otherwise
};
#pragma pack(pop)

static_assert(std::endian::native == std::endian::little,
              "the header and the wave data are stored in host order, which must be little-endian");
static_assert(sizeof(WavetableHeader) == 32);
static_assert(offsetof(WavetableHeader, waveCount) == 16);
static_assert(offsetof(WavetableHeader, waveLength) == 18);
static_assert(offsetof(WavetableHeader, sections) == 20);
static_assert(offsetof(WavetableHeader, flags) == 21);
static_assert(offsetof(WavetableHeader, auxValue) == 22);
static_assert(offsetof(WavetableHeader, crc) == 24);
static_assert(offsetof(WavetableHeader, reserved) == 28);

// Half-wave storage: the second half of each wave is the first half reversed...
inline constexpr std::uint8_t kFlagMirror = 0x01;
// ...and negated; takes precedence over kFlagMirror.
inline constexpr std::uint8_t kFlagMirrorInvert = 0x02;
inline constexpr std::uint8_t kSymmetryMask = 0x03;
inline constexpr std::uint8_t kQualitySmooth = 0x10;
// Neither quality bit means Harsh; both read as Smooth.
inline constexpr std::uint8_t kQualityBrutal = 0x20;
inline constexpr std::uint8_t kQualityMask = 0x30;
// The data is a speech payload, not waves.
inline constexpr std::uint8_t kFlagSpeech = 0x40;

inline constexpr int kSpeechDataSize = 4096;
// The most data bytes one user slot of the module takes.
inline constexpr int kUserSlotBytes = 0x40000;

inline constexpr int kMinWaveCount = 8;
inline constexpr int kMaxWaveCount = 4096;
inline constexpr int kMinWaveLength = 32;
inline constexpr int kMaxWaveLength = 1024;
// The wave lengths that conversions and imports make: the powers of two
// from kMinWaveLength to kMaxWaveLength.
inline constexpr bool isPowerOfTwoWaveLength(int n) {
  return n >= kMinWaveLength && n <= kMaxWaveLength && (n & (n - 1)) == 0;
}

enum class Quality { Harsh, Smooth, Brutal };

inline Quality qualityOf(std::uint8_t flags) {
  if (flags & kQualitySmooth) return Quality::Smooth;
  if (flags & kQualityBrutal) return Quality::Brutal;
  return Quality::Harsh;
}

inline const char* qualityName(Quality q) {
  switch (q) {
    case Quality::Smooth: return "Smooth";
    case Quality::Brutal: return "Brutal";
    case Quality::Harsh: break;
  }
  return "Harsh";
}
