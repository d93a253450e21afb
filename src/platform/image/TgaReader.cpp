// TGA of our own: uncompressed and run-length images of 24- or 32-bit colour, 8-bit grey, and 8-bit colour-mapped
// images with a 24- or 32-bit map, in either origin. Every read is checked against the bytes the file has.
#include <cstring>
#include <vector>

#include "platform/image/ImageReaders_local.h"

namespace floeplay::image::detail {

namespace {

constexpr size_t kHeaderBytes = 18;
// The count is the packet byte's low seven bits plus one, so 0x7f gives the maximum.
constexpr int kRunMax = 128;  // pixels in one run-length packet

// Each run-length type is its plain type plus 8; readTga relies on that to fold the two sets into
// one.
enum TgaType : uint8_t { kMapped = 1, kTrueColor = 2, kGrey = 3, kRleMapped = 9, kRleTrueColor = 10, kRleGrey = 11 };

uint16_t little16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// One file pixel (bytesPerPixel wide, little-endian BGR(A), grey or map index) to RGBA.
struct PixelDecoder {
  int bytesPerPixel = 0;
  bool grey = false;
  // Points into the caller's file bytes and owns nothing, so a decoder must not outlive that
  // buffer.
  const uint8_t* map = nullptr;  // colour map entries, mapBytes wide, or null
  int mapBytes = 0;
  int mapCount = 0;

  // False when a map index falls outside the map.
  bool decode(const uint8_t* src, uint8_t* rgba) const {
    // The map is tested first: with one set, the source byte is an index and not a colour. The
    // index comes straight from the file, hence the check against mapCount before any entry is
    // read.
    if (map) {
      const int index = src[0];
      if (index >= mapCount) return false;
      decodeColor(map + size_t(index) * mapBytes, mapBytes, rgba);
      return true;
    }
    if (grey) {
      rgba[0] = rgba[1] = rgba[2] = src[0];
      rgba[3] = 255;
      return true;
    }
    decodeColor(src, bytesPerPixel, rgba);
    return true;
  }

  // Swaps blue and red. The source and destination must not overlap, since rgba[0] is written
  // before src[0] is read.
  static void decodeColor(const uint8_t* src, int bytes, uint8_t* rgba) {
    rgba[0] = src[2];
    rgba[1] = src[1];
    rgba[2] = src[0];
    rgba[3] = bytes == 4 ? src[3] : 255;
  }
};

}  // namespace

bool readTga(const uint8_t* data, size_t size, int maxSize, Image* out, std::string* error) {
  // loadImage sends everything without a known signature here, so data that is no image at all is
  // also turned away by these header checks.
  if (size < kHeaderBytes) return fail(error, "not an image file");
  const uint8_t idLength = data[0];
  const uint8_t mapType = data[1];
  const uint8_t type = data[2];
  const uint16_t mapFirst = little16(data + 3);
  const uint16_t mapLength = little16(data + 5);
  const uint8_t mapEntryBits = data[7];
  const int width = little16(data + 12);
  const int height = little16(data + 14);
  const uint8_t pixelBits = data[16];
  const uint8_t descriptor = data[17];

  const bool rle = type == kRleMapped || type == kRleTrueColor || type == kRleGrey;
  // For example 10 becomes 2, kTrueColor. Type values outside the enum end in the default case
  // below.
  const uint8_t baseType = rle ? static_cast<uint8_t>(type - 8) : type;
  PixelDecoder decoder;
  bool alpha = false;
  switch (baseType) {
    case kTrueColor:
      if (pixelBits != 24 && pixelBits != 32) return fail(error, "TGA colour depth not supported");
      // A true-colour or grey file may still carry a map; it is not used for decoding, but its
      // bytes have to be skipped further down.
      if (mapType > 1) return fail(error, "not an image file");
      alpha = pixelBits == 32;
      break;
    case kGrey:
      if (pixelBits != 8) return fail(error, "TGA grey depth not supported");
      if (mapType > 1) return fail(error, "not an image file");
      decoder.grey = true;
      break;
    case kMapped:
      if (mapType != 1 || pixelBits != 8) return fail(error, "TGA colour map not supported");
      if (mapEntryBits != 24 && mapEntryBits != 32) return fail(error, "TGA colour map depth not supported");
      alpha = mapEntryBits == 32;
      break;
    default:
      return fail(error, "not an image file");
  }
  if (width <= 0 || height <= 0 || width > maxSize || height > maxSize) return fail(error, "TGA size out of range");
  // Gives 1, 3 or 4 after the depth checks above, so the divisions by bpp below never divide by
  // zero.
  decoder.bytesPerPixel = pixelBits / 8;

  // The optional ID field, up to 255 bytes, sits between the header and the colour map.
  size_t offset = kHeaderBytes + idLength;
  if (mapType == 1) {
    if (mapEntryBits == 0 || mapEntryBits % 8 != 0 || mapEntryBits > 32) {
      return fail(error, "TGA colour map depth not supported");
    }
    const size_t mapBytes = size_t(mapLength) * (mapEntryBits / 8);
    // The order matters: size - offset is unsigned and would wrap round if offset were already
    // past the end.
    if (offset > size || size - offset < mapBytes) return fail(error, "TGA truncated");
    if (baseType == kMapped) {
      // Indices count from mapFirst; entries below it do not exist.
      decoder.map = data + offset;
      decoder.mapBytes = mapEntryBits / 8;
      decoder.mapCount = mapLength;
      if (mapFirst != 0) {
        if (mapFirst >= mapLength) return fail(error, "TGA colour map not supported");
        decoder.map = data + offset + size_t(mapFirst) * decoder.mapBytes;
        decoder.mapCount = mapLength - mapFirst;
      }
    }
    offset += mapBytes;
  }
  if (offset > size) return fail(error, "TGA truncated");

  const size_t pixelCount = size_t(width) * height;
  const size_t bpp = decoder.bytesPerPixel;
  const size_t left = size - offset;
  // Checked before the pixels are allocated, so a tiny file cannot claim a huge image. For
  // run-length data the next check rounds the packet count up: 300 pixels need at least (300 +
  // 127) / 128 = 3 packets.
  if (!rle && left / bpp < pixelCount) return fail(error, "TGA truncated");
  // Every packet carries at most kRunMax pixels in at least 1 + bpp bytes.
  if (rle && left / (1 + bpp) < (pixelCount + kRunMax - 1) / kRunMax) return fail(error, "TGA truncated");

  Image image;
  image.width = width;
  image.height = height;
  image.hasAlpha = alpha;
  // May throw std::bad_alloc, which loadImage catches; nothing here needs freeing by hand.
  image.pixels.resize(pixelCount * 4);
  // Decode in file order, then put the rows and columns the right way round.
  uint8_t* dst = image.pixels.data();
  const uint8_t* src = data + offset;
  const uint8_t* end = data + size;
  size_t done = 0;
  // One packet per pass. An uncompressed file is handled as a single raw packet holding the whole
  // image, so both kinds share the code below. dst always stands done pixels into the image.
  while (done < pixelCount) {
    size_t run = 1;
    bool repeat = false;
    if (rle) {
      if (src >= end) return fail(error, "TGA truncated");
      const uint8_t packet = *src++;
      // 0x83 means one pixel repeated 4 times; 0x02 means 3 separate pixels follow.
      run = (packet & 0x7f) + 1u;
      repeat = (packet & 0x80) != 0;
      // Keeps dst inside the buffer. The limit is the whole image and not the row, so a packet may
      // run over the end of a row.
      if (run > pixelCount - done) return fail(error, "TGA run past the image");
    } else {
      run = pixelCount;
    }
    if (repeat) {
      if (size_t(end - src) < bpp) return fail(error, "TGA truncated");
      uint8_t rgba[4];
      if (!decoder.decode(src, rgba)) return fail(error, "TGA colour index outside the map");
      src += bpp;
      for (size_t i = 0; i < run; ++i, dst += 4) std::memcpy(dst, rgba, 4);
    } else {
      // Covers the whole run at once, so the loop needs no check per pixel; dividing avoids a
      // product that could overflow.
      if (size_t(end - src) / bpp < run) return fail(error, "TGA truncated");
      for (size_t i = 0; i < run; ++i, src += bpp, dst += 4) {
        if (!decoder.decode(src, dst)) return fail(error, "TGA colour index outside the map");
      }
    }
    done += run;
  }

  // Bit 5 set means the first stored row is the top one, bit 4 that each row starts at the right.
  const bool topOrigin = (descriptor & 0x20) != 0;
  const bool rightOrigin = (descriptor & 0x10) != 0;
  const size_t rowBytes = size_t(width) * 4;
  if (!topOrigin) {
    std::vector<uint8_t> row(rowBytes);
    // Swaps rows in pairs from the outside in. With a height of 5, rows 0 and 4 then 1 and 3
    // change places, and row 2 stays.
    for (int y = 0; y < height / 2; ++y) {
      uint8_t* a = &image.pixels[size_t(y) * rowBytes];
      uint8_t* b = &image.pixels[size_t(height - 1 - y) * rowBytes];
      std::memcpy(row.data(), a, rowBytes);
      std::memcpy(a, b, rowBytes);
      std::memcpy(b, row.data(), rowBytes);
    }
  }
  // Mirrors each row in place, whole pixels at a time so the channel order survives. It does not
  // depend on the row flip above; a file may need both.
  if (rightOrigin) {
    for (int y = 0; y < height; ++y) {
      uint8_t* r = &image.pixels[size_t(y) * rowBytes];
      for (int x = 0; x < width / 2; ++x) {
        uint8_t t[4];
        std::memcpy(t, r + x * 4, 4);
        std::memcpy(r + x * 4, r + (width - 1 - x) * 4, 4);
        std::memcpy(r + (width - 1 - x) * 4, t, 4);
      }
    }
  }
  *out = std::move(image);
  return true;
}

}  // namespace floeplay::image::detail
