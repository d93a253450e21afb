// CRC-32 as the options file uses it: polynomial 0x04C11DB7, initial value 0xFFFFFFFF, most significant bit first
// without reflection, final value complemented (the BZIP2 parameter set; zlib's CRC is the reflected one).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace floeplay {

uint32_t crc32Bzip2(std::span<const uint8_t> bytes);

}  // namespace floeplay
