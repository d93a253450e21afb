/*
 * Computes the checksum a byte at a time from a table built at compile time.
 */
#include "app/options/Crc32.h"

#include <array>

namespace floeplay {

namespace {

constexpr uint32_t kPolynomial = 0x04C11DB7u;

constexpr std::array<uint32_t, 256> makeTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i << 24;
    // For i = 1, seven shifts reach 0x80000000 and the eighth leaves the polynomial itself,
    // 0x04C11DB7.
    for (int bit = 0; bit < 8; ++bit) c = (c & 0x80000000u) ? (c << 1) ^ kPolynomial : (c << 1);
    table[i] = c;
  }
  return table;
}

constexpr std::array<uint32_t, 256> kTable = makeTable();

}  // namespace

// Empty input gives 0.
uint32_t crc32Bzip2(std::span<const uint8_t> bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  for (uint8_t b : bytes) crc = (crc << 8) ^ kTable[((crc >> 24) ^ b) & 0xFFu];
  return ~crc;
}

}  // namespace floeplay
