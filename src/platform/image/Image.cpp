#include "platform/image/Image.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "platform/file/OutsideFile.h"
#include "platform/image/ImageReaders_local.h"

namespace floeplay::image {

namespace {

// The largest image file read: an uncompressed 32-bit TGA of 4096 x 4096 with room for its header and footer. The
// show's images are a few hundred kilobytes; a larger image must come compressed (PNG or JPEG).
constexpr size_t kMaxImageFileBytes = size_t(4096) * 4096 * 4 + 65536;

bool decode(const uint8_t* data, size_t size, Image* out, std::string* error) {
  static constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (size >= 8 && std::memcmp(data, kPngSignature, 8) == 0) {
    return detail::readPng(data, size, kMaxImageSize, out, error);
  }
  if (size >= 3 && data[0] == 0xff && data[1] == 0xd8 && data[2] == 0xff) {
    return detail::readJpeg(data, size, kMaxImageSize, out, error);
  }
  if (size >= 2 && data[0] == 'B' && data[1] == 'M') return detail::readBmp(data, size, kMaxImageSize, out, error);
  // TGA has no signature; its header is checked field by field instead.
  return detail::readTga(data, size, kMaxImageSize, out, error);
}

}  // namespace

bool loadImage(const uint8_t* data, size_t size, Image* out, std::string* error) {
  *out = Image{};
  bool ok = false;
  try {
    ok = decode(data, size, out, error);
  } catch (const std::bad_alloc&) {
    ok = detail::fail(error, "out of memory");
  }
  if (!ok) *out = Image{};
  return ok;
}

bool loadImage(const std::string& path, Image* out, std::string* error) {
  *out = Image{};
  std::vector<uint8_t> bytes;
  const file::ReadStatus status = file::readWholeFile(path, kMaxImageFileBytes, bytes);
  if (status != file::ReadStatus::Ok) return detail::fail(error, file::describe(status));
  return loadImage(bytes.data(), bytes.size(), out, error);
}

int fullMipLevels(int width, int height) {
  int levels = 1;
  while (width > 1 || height > 1) {
    width = std::max(1, width / 2);
    height = std::max(1, height / 2);
    ++levels;
  }
  return levels;
}

namespace {

// Box filter: every destination pixel is the rounded mean of the source pixels its area covers, which for even
// sizes is a 2x2 block and for odd sizes takes the remaining row or column into the last pixel.
Image halve(const Image& src) {
  Image dst;
  dst.width = std::max(1, src.width / 2);
  dst.height = std::max(1, src.height / 2);
  dst.hasAlpha = src.hasAlpha;
  dst.pixels.resize(size_t(dst.width) * dst.height * 4);
  if (src.width == dst.width * 2 && src.height == dst.height * 2) {
    // Even sizes, the usual case: each 2x2 block, without the general case's divisions.
    const size_t row = size_t(src.width) * 4;
    uint8_t* d = dst.pixels.data();
    for (int y = 0; y < dst.height; ++y) {
      const uint8_t* p = &src.pixels[size_t(y) * 2 * row];
      const uint8_t* q = p + row;
      for (int x = 0; x < dst.width; ++x, p += 8, q += 8, d += 4)
        for (int c = 0; c < 4; ++c) d[c] = static_cast<uint8_t>((p[c] + p[c + 4] + q[c] + q[c + 4] + 2u) >> 2);
    }
    return dst;
  }
  for (int y = 0; y < dst.height; ++y) {
    const int y0 = y * src.height / dst.height;
    const int y1 = (y + 1) * src.height / dst.height;
    for (int x = 0; x < dst.width; ++x) {
      const int x0 = x * src.width / dst.width;
      const int x1 = (x + 1) * src.width / dst.width;
      uint32_t sum[4] = {0, 0, 0, 0};
      for (int sy = y0; sy < y1; ++sy) {
        const uint8_t* p = &src.pixels[(size_t(sy) * src.width + x0) * 4];
        for (int sx = x0; sx < x1; ++sx, p += 4) {
          for (int c = 0; c < 4; ++c) sum[c] += p[c];
        }
      }
      const uint32_t n = uint32_t(y1 - y0) * uint32_t(x1 - x0);
      uint8_t* d = &dst.pixels[(size_t(y) * dst.width + x) * 4];
      for (int c = 0; c < 4; ++c) d[c] = static_cast<uint8_t>((sum[c] + n / 2) / n);
    }
  }
  return dst;
}

}  // namespace

MipChain buildMipChain(Image image, int levelCount) {
  MipChain chain;
  if (image.width <= 0 || image.height <= 0 || image.pixels.size() != size_t(image.width) * image.height * 4) {
    return chain;
  }
  const int full = fullMipLevels(image.width, image.height);
  const int count = levelCount <= 0 ? full : std::min(levelCount, full);
  chain.images.reserve(count);
  chain.images.push_back(std::move(image));
  for (int i = 1; i < count; ++i) chain.images.push_back(halve(chain.images.back()));
  chain.levels.reserve(count);
  for (const Image& level : chain.images) chain.levels.push_back({level.width, level.height, level.pixels.data()});
  return chain;
}

}  // namespace floeplay::image
