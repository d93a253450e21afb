// PNG through libpng's simplified reader, which keeps its error handling to itself and never exits.
#include <png.h>

#include <cstring>
#include <new>

#include "platform/image/ImageReaders_local.h"

namespace floeplay::image::detail {

namespace {

// Deflate expands at most about 1032 times; a file can never hold more raw image data than that.
constexpr uint64_t kMaxDeflateRatio = 1032;

uint32_t bigEndian32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// Bits per pixel of a PNG colour type and depth; 0 for combinations the format does not have.
uint32_t bitsPerPixel(uint8_t colorType, uint8_t depth) {
  switch (colorType) {
    case 0:
      return depth;  // grey
    case 2:
      return depth * 3u;  // RGB
    case 3:
      return depth;  // palette
    case 4:
      return depth * 2u;  // grey + alpha
    case 6:
      return depth * 4u;  // RGBA
    default:
      return 0;
  }
}

}  // namespace

bool readPng(const uint8_t* data, size_t size, int maxSize, Image* out, std::string* error) {
  // The IHDR chunk must come first: length 13, "IHDR", width, height, depth, colour type.
  if (size < 8 + 8 + 13 + 4 || std::memcmp(data + 12, "IHDR", 4) != 0) return fail(error, "PNG without a header");
  const uint32_t headerWidth = bigEndian32(data + 16);
  const uint32_t headerHeight = bigEndian32(data + 20);
  if (headerWidth == 0 || headerHeight == 0 || headerWidth > uint32_t(maxSize) || headerHeight > uint32_t(maxSize)) {
    return fail(error, "PNG size out of range");
  }
  const uint32_t bpp = bitsPerPixel(data[25], data[24]);
  if (bpp == 0) return fail(error, "PNG colour type or depth not valid");
  const uint64_t rawBytes = uint64_t(headerHeight) * (1 + (uint64_t(headerWidth) * bpp + 7) / 8);
  if (rawBytes > uint64_t(size) * kMaxDeflateRatio) return fail(error, "PNG too short for its size");

  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, data, size)) {
    if (error) *error = std::string("PNG: ") + png.message;
    png_image_free(&png);
    return false;
  }
  if (png.width != headerWidth || png.height != headerHeight) {
    png_image_free(&png);
    return fail(error, "PNG size out of range");
  }
  const bool alpha = (png.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  png.format = PNG_FORMAT_RGBA;
  Image image;
  image.width = static_cast<int>(png.width);
  image.height = static_cast<int>(png.height);
  image.hasAlpha = alpha;
  try {
    image.pixels.resize(size_t(image.width) * image.height * 4);
  } catch (const std::bad_alloc&) {
    png_image_free(&png);
    return fail(error, "out of memory");
  }
  if (!png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr)) {
    if (error) *error = std::string("PNG: ") + png.message;
    png_image_free(&png);
    return false;
  }
  png_image_free(&png);
  *out = std::move(image);
  return true;
}

}  // namespace floeplay::image::detail
