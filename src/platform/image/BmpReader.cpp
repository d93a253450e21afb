// BMP through stb_image, built here with its BMP reader only. The header is checked first, so an image larger than
// the file could hold is refused before anything is allocated for it.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/image/ImageReaders_local.h"

// The library's own build switches; its dimension cap matches kMaxImageSize.
#define STBI_ONLY_BMP
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_MAX_DIMENSIONS 8192
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

namespace floeplay::image::detail {

static_assert(STBI_MAX_DIMENSIONS == kMaxImageSize);

namespace {

// Each byte is widened before its shift; as plain int, a top byte of 0x80 or more shifted by 24
// would not fit. Reading byte by byte also suits offsets that are not aligned, such as 14.
uint32_t little32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t little16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}

constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiBitfields = 3;
constexpr uint32_t kBiAlphaBitfields = 6;

}  // namespace

bool readBmp(const uint8_t* data, size_t size, int maxSize, Image* out, std::string* error) {
  // The shortest header pair is 14 + 12 = 26 bytes, which covers every read in the 12-byte branch
  // below. The upper limit is there because stb_image takes the length as an int.
  if (size < 26 || size > size_t(INT32_MAX)) return fail(error, "BMP without a header");
  const uint32_t headerSize = little32(data + 14);
  // 64 bits wide, so that negating a height of -2147483648 below cannot overflow.
  int64_t width, height;
  uint32_t bits, compression = kBiRgb;
  // This old header has unsigned 16-bit sizes and no compression field, so compression keeps its
  // kBiRgb default.
  if (headerSize == 12) {
    width = little16(data + 18);
    height = little16(data + 20);
    bits = little16(data + 24);
  } else if (headerSize >= 40 && size >= 14 + 40) {
    width = static_cast<int32_t>(little32(data + 18));
    height = static_cast<int32_t>(little32(data + 22));
    bits = little16(data + 28);
    compression = little32(data + 30);
  } else {
    return fail(error, "BMP header not supported");
  }
  if (height < 0) height = -height;  // top-down rows
  if (width <= 0 || height <= 0 || width > maxSize || height > maxSize) return fail(error, "BMP size out of range");
  if (compression != kBiRgb && compression != kBiBitfields && compression != kBiAlphaBitfields) {
    return fail(error, "BMP compression not supported");
  }
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) {
    return fail(error, "BMP depth not supported");
  }
  // Rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 =
  // 4 words, so 16 bytes.
  const uint64_t rowBytes = (uint64_t(width) * bits + 31) / 32 * 4;
  if (rowBytes * uint64_t(height) > size) return fail(error, "BMP truncated");

  int w = 0, h = 0, channels = 0;
  stbi_uc* pixels = stbi_load_from_memory(data, static_cast<int>(size), &w, &h, &channels, 4);
  if (!pixels) {
    if (error) *error = std::string("BMP: ") + stbi_failure_reason();
    return false;
  }
  // The library parses the header by itself; its result is used only if it agrees with the sizes
  // checked above.
  if (w != width || h != height) {
    stbi_image_free(pixels);
    return fail(error, "BMP size out of range");
  }
  Image image;
  image.width = w;
  image.height = h;
  image.hasAlpha = channels == 4;
  image.pixels.assign(pixels, pixels + size_t(w) * h * 4);
  stbi_image_free(pixels);
  *out = std::move(image);
  return true;
}

}  // namespace floeplay::image::detail
