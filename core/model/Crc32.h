#pragma once
#include <cstddef>
#include <cstdint>

// IEEE 802.3 CRC-32 (reflected, polynomial 0xEDB88320), as zlib computes it.
// Chainable: crc32Update(crc32Update(0, a, n), b, m) is the CRC of a followed by b.
// Protects a wavetable's data inside its header on the way to the module.
std::uint32_t crc32Update(std::uint32_t crc, const void* bytes, std::size_t count);
