/*
 * Computes a CRC-32 one byte at a time from a 256-entry table built at compile time.
 */
#include "core/model/Crc32.h"

#include <array>

namespace {

constexpr std::array<std::uint32_t, 256> makeCrcTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t c = i;
    for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[i] = c;
  }
  return table;
}

constexpr auto kCrcTable = makeCrcTable();

}  // namespace

std::uint32_t crc32Update(std::uint32_t crc, const void* bytes, std::size_t count) {
  if (count == 0) return crc;
  const auto* p = static_cast<const std::uint8_t*>(bytes);
  // Undoes the inversion applied on return, so an earlier result can be passed in to continue the
  // sum.
  std::uint32_t c = ~crc;
  for (std::size_t i = 0; i < count; ++i) c = kCrcTable[(c ^ p[i]) & 0xFF] ^ (c >> 8);
  return ~c;
}
