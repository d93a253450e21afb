// Feeds arbitrary bytes to the PNG reader, with the program's own size limit, and builds a short mip chain from
// whatever it accepts. Chunk checksums are mended first, so mutated chunks reach the decoder instead of stopping at
// the checksum test.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/image/Image.h"
#include "platform/image/ImageReaders_local.h"

namespace {

uint32_t bigEndian32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

void mendChecksums(std::vector<uint8_t>& png) {
  size_t at = 8;
  while (at + 12 <= png.size()) {
    const uint32_t length = bigEndian32(&png[at]);
    if (length > png.size() - at - 12) break;
    const uint32_t crc = static_cast<uint32_t>(crc32(0, &png[at + 4], length + 4));
    uint8_t* out = &png[at + 8 + length];
    out[0] = uint8_t(crc >> 24);
    out[1] = uint8_t(crc >> 16);
    out[2] = uint8_t(crc >> 8);
    out[3] = uint8_t(crc);
    at += 12 + length;
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace floeplay::image;
  std::vector<uint8_t> png(data, data + size);
  mendChecksums(png);
  Image image;
  std::string error;
  if (detail::readPng(png.data(), png.size(), kMaxImageSize, &image, &error)) {
    if (image.pixels.size() != size_t(image.width) * image.height * 4) __builtin_trap();
    MipChain chain = buildMipChain(image, 3);
    if (chain.levels.empty()) __builtin_trap();
  }
  return 0;
}
