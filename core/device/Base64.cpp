/*
 * Converts between bytes and base64 text, three bytes to four characters at a time, through one
 * alphabet and its inverse table. Both directions work on buffers the caller has sized and return
 * the length of the real content, so padding shows up only in the count.
 */
#include "core/device/Base64.h"

#include <array>
#include <cstdint>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The inverse of kAlphabet, with 256 entries so that whatever byte arrives is a valid index.
constexpr std::array<std::uint8_t, 256> makeDecodeTable() {
  std::array<std::uint8_t, 256> table{};  // everything else reads as "A"
  for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::uint8_t>(i);
  return table;
}

constexpr auto kDecodeTable = makeDecodeTable();

}  // namespace

int base64Encode(const void* bytes, int count, char* out) {
  const auto* p = static_cast<const std::uint8_t*>(bytes);
  int n = 0;
  for (int i = 0; i < count; i += 3) {
    const int left = count - i;
    // The tests on left keep the read inside the input. The single byte 0x4D gives 0x4D0000, which
    // becomes "TQ==".
    const unsigned v = (p[i] << 16) | (left > 1 ? p[i + 1] << 8 : 0) | (left > 2 ? p[i + 2] : 0);
    out[n++] = kAlphabet[(v >> 18) & 0x3F];
    out[n++] = kAlphabet[(v >> 12) & 0x3F];
    out[n++] = left > 1 ? kAlphabet[(v >> 6) & 0x3F] : '=';
    out[n++] = left > 2 ? kAlphabet[v & 0x3F] : '=';
  }
  return n;
}

int base64Decode(const char* chars, int count, void* out) {
  // Without a whole group, last below would point before the text.
  if (count < 4) return 0;
  auto* o = static_cast<std::uint8_t*>(out);
  const int groups = count / 4;
  for (int g = 0; g < groups; ++g) {
    const char* c = chars + 4 * g;
    const unsigned a = kDecodeTable[static_cast<unsigned char>(c[0])];
    const unsigned b = kDecodeTable[static_cast<unsigned char>(c[1])];
    const unsigned d2 = kDecodeTable[static_cast<unsigned char>(c[2])];
    const unsigned d3 = kDecodeTable[static_cast<unsigned char>(c[3])];
    // For "TQ==" a is 19 and b is 16: 19 << 2 | 1 gives back 0x4D, and the two padding characters
    // yield zero bytes that the returned count of 1 leaves out.
    o[3 * g] = static_cast<std::uint8_t>(a << 2 | b >> 4);
    o[3 * g + 1] = static_cast<std::uint8_t>((b & 0x0F) << 4 | d2 >> 2);
    o[3 * g + 2] = static_cast<std::uint8_t>((d2 & 0x03) << 6 | d3);
  }
  const char* last = chars + 4 * (groups - 1);
  int result = 3 * groups;
  if (last[2] == '=') --result;
  if (last[3] == '=') --result;
  return result;
}
