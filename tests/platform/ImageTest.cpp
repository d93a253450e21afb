/*
 * Checks image decoding and mip building against small pictures, mostly built in memory byte by
 * byte. Helpers write TGA and BMP headers or run libjpeg, operator+ joins headers to pixel data,
 * and load passes the result to loadImage. The decoded picture is then read back through rgbaAt as
 * top-row-first RGBA, whatever order the source bytes had. Malformed inputs must come back as
 * false rather than crash or exit. The mip test skips decoding and fills an Image by hand.
 */
#include "platform/image/Image.h"

#include <gtest/gtest.h>
#include <jpeglib.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace floeplay::image {
namespace {

using Bytes = std::vector<uint8_t>;

// Rows are tightly packed at 4 bytes a pixel, so (1, 1) in a 3-wide image starts at byte 16.
// Nothing is bounds-checked: assert the load or the size first.
std::vector<uint8_t> rgbaAt(const Image& image, int x, int y) {
  const uint8_t* p = &image.pixels[(size_t(y) * image.width + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

void put16(Bytes& b, int v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
void put32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

// Builds the 18-byte TGA header with little-endian fields. The id length is 0, so the colour map,
// or else the pixels, must follow directly. In the descriptor, 0x20 means the top row comes first
// and the low bits count alpha bits, so 8 goes with 32-bit pixels.
Bytes tgaHeader(uint8_t type, int w, int h, uint8_t bits, uint8_t descriptor, int mapLength = 0, uint8_t mapBits = 0) {
  Bytes b = {0, uint8_t(mapLength ? 1 : 0), type};
  put16(b, 0);
  put16(b, mapLength);
  b.push_back(mapBits);
  put16(b, 0);
  put16(b, 0);
  put16(b, w);
  put16(b, h);
  b.push_back(bits);
  b.push_back(descriptor);
  return b;
}

Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

bool load(const Bytes& b, Image* image) {
  return loadImage(b.data(), b.size(), image);
}

TEST(ImageTest, PngKeepsItsAlpha) {
  Image image;
  std::string error;
  ASSERT_TRUE(loadImage(FLOEPLAY_FIXTURES "/readers/alpha2x2.png", &image, &error)) << error;
  EXPECT_EQ(image.width, 2);
  EXPECT_EQ(image.height, 2);
  EXPECT_TRUE(image.hasAlpha);
  EXPECT_EQ(rgbaAt(image, 0, 0), (std::vector<uint8_t>{255, 0, 0, 255}));
  // Green stays 255 at alpha 128, and the next pixel keeps its blue at alpha 0: colour is not
  // premultiplied or cleared.
  EXPECT_EQ(rgbaAt(image, 1, 0), (std::vector<uint8_t>{0, 255, 0, 128}));
  EXPECT_EQ(rgbaAt(image, 0, 1), (std::vector<uint8_t>{0, 0, 255, 0}));
  EXPECT_EQ(rgbaAt(image, 1, 1), (std::vector<uint8_t>{255, 255, 255, 255}));
}

TEST(ImageTest, MissingFileAndGarbageFail) {
  Image image;
  std::string error;
  EXPECT_FALSE(loadImage(FLOEPLAY_FIXTURES "/readers/no_such_file.png", &image, &error));
  EXPECT_FALSE(error.empty());
  // The 100-byte case is longer than a TGA header. TGA has no leading signature, so such data has
  // to be refused by its field values.
  for (const Bytes& b : {Bytes{}, Bytes{1, 2, 3}, Bytes(100, 0x41)}) EXPECT_FALSE(load(b, &image));
  EXPECT_TRUE(image.pixels.empty());
}

TEST(ImageTest, PngErrorsAreFailuresNotExits) {
  std::FILE* f = std::fopen(FLOEPLAY_FIXTURES "/readers/alpha2x2.png", "rb");
  ASSERT_NE(f, nullptr);
  // The fixture has to fit in 4096 bytes; the resize then trims the buffer to what was read.
  Bytes png(4096);
  png.resize(std::fread(png.data(), 1, png.size(), f));
  std::fclose(f);
  Image image;
  // Truncated inside the image data, a corrupted chunk, and a header claiming a huge image.
  Bytes truncated(png.begin(), png.begin() + png.size() - 20);
  Bytes corrupt = png;
  // The signature and IHDR chunk take 33 bytes, so offset 40 is the last byte of the next chunk's
  // type.
  corrupt[40] ^= 0xff;
  Bytes huge = png;
  // Offset 16 is the high byte of the big-endian width, turning 2 into 0x7f000002.
  huge[16] = 0x7f;
  for (const Bytes& b : {truncated, corrupt, huge}) EXPECT_FALSE(load(b, &image));
}

// Returns a one-colour JPEG, so a test can predict any pixel without knowing the block layout.
Bytes encodeJpeg(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
  jpeg_compress_struct c;
  jpeg_error_mgr e;
  c.err = jpeg_std_error(&e);
  jpeg_create_compress(&c);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // With a null buffer libjpeg allocates the output itself. Pointer and size are final only after
  // jpeg_finish_compress, and the memory is ours to free.
  jpeg_mem_dest(&c, &buffer, &size);
  c.image_width = w;
  c.image_height = h;
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  // Needs in_color_space to be set already, since the defaults depend on it.
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 95, TRUE);
  jpeg_start_compress(&c, TRUE);
  std::vector<uint8_t> row(size_t(w) * 3);
  for (int x = 0; x < w; ++x) {
    row[x * 3] = r;
    row[x * 3 + 1] = g;
    row[x * 3 + 2] = b;
  }
  while (c.next_scanline < c.image_height) {
    JSAMPROW p = row.data();
    jpeg_write_scanlines(&c, &p, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  Bytes out(buffer, buffer + size);
  std::free(buffer);
  return out;
}

TEST(ImageTest, JpegDecodesOpaque) {
  Image image;
  ASSERT_TRUE(load(encodeJpeg(19, 7, 200, 100, 50), &image));
  EXPECT_EQ(image.width, 19);
  EXPECT_EQ(image.height, 7);
  EXPECT_FALSE(image.hasAlpha);
  // 19x7 is no multiple of the 8-pixel block, so the last pixel lies in a partly used block. The
  // tolerance of 3 allows for lossy coding.
  const auto p = rgbaAt(image, 18, 6);
  EXPECT_NEAR(p[0], 200, 3);
  EXPECT_NEAR(p[1], 100, 3);
  EXPECT_NEAR(p[2], 50, 3);
  EXPECT_EQ(p[3], 255);
}

// libjpeg's default error handler exits the process, and it merely warns when data ends early.
// Both kinds of trouble have to become a false result.
TEST(ImageTest, BadJpegFailsWithoutEndingTheProcess) {
  const Bytes good = encodeJpeg(64, 64, 10, 20, 30);
  Image image;
  Bytes truncated(good.begin(), good.begin() + good.size() / 2);
  Bytes header = {0xff, 0xd8, 0xff, 0xe0, 0, 0x10};
  Bytes scrambled = good;
  // The first 20 bytes, the start marker and the JFIF segment, stay intact, so the data is still
  // recognisable as JPEG.
  for (size_t i = 20; i < scrambled.size(); i += 7) scrambled[i] = uint8_t(i);
  for (const Bytes& b : {truncated, header, scrambled}) EXPECT_FALSE(load(b, &image));
}

// Pixels of a 3x2 test picture, top row first: red, green, blue / white, black, grey (BGR in the file).
const uint8_t kTop[3][3] = {{0, 0, 255}, {0, 255, 0}, {255, 0, 0}};
const uint8_t kBottom[3][3] = {{255, 255, 255}, {0, 0, 0}, {128, 128, 128}};

// Red and blue at the two ends of the top row expose swapped channels or mirroring, and grey below
// exposes a vertical flip. A failed ASSERT leaves just this helper, not the calling test.
void expectPicture(const Image& image) {
  ASSERT_EQ(image.width, 3);
  ASSERT_EQ(image.height, 2);
  EXPECT_EQ(rgbaAt(image, 0, 0), (std::vector<uint8_t>{255, 0, 0, 255}));
  EXPECT_EQ(rgbaAt(image, 2, 0), (std::vector<uint8_t>{0, 0, 255, 255}));
  EXPECT_EQ(rgbaAt(image, 2, 1), (std::vector<uint8_t>{128, 128, 128, 255}));
}

Bytes row24(const uint8_t (&row)[3][3]) {
  return {row[0][0], row[0][1], row[0][2], row[1][0], row[1][1], row[1][2], row[2][0], row[2][1], row[2][2]};
}

TEST(ImageTest, TgaOriginsAndRunLength) {
  Image image;
  // Uncompressed, bottom origin: the bottom row comes first.
  ASSERT_TRUE(load(tgaHeader(2, 3, 2, 24, 0) + row24(kBottom) + row24(kTop), &image));
  expectPicture(image);
  EXPECT_FALSE(image.hasAlpha);
  // Run-length, top origin: one raw packet of the top row, then the bottom row in a raw packet of 3.
  ASSERT_TRUE(load(tgaHeader(10, 3, 2, 24, 0x20) + Bytes{2} + row24(kTop) + Bytes{2} + row24(kBottom), &image));
  expectPicture(image);
  // A run packet that crosses from one row into the next, bottom origin, 32-bit with alpha.
  ASSERT_TRUE(load(tgaHeader(10, 2, 2, 32, 8) + Bytes{0x82, 1, 2, 3, 40, 0, 9, 8, 7, 200}, &image));
  // 0x82 is a run of 0x02 + 1 = 3 pixels: both of the bottom row, then the left one above. The 0
  // byte starts a raw packet of one pixel, which fills the top right.
  EXPECT_TRUE(image.hasAlpha);
  EXPECT_EQ(rgbaAt(image, 0, 1), (std::vector<uint8_t>{3, 2, 1, 40}));
  EXPECT_EQ(rgbaAt(image, 0, 0), (std::vector<uint8_t>{3, 2, 1, 40}));
  EXPECT_EQ(rgbaAt(image, 1, 0), (std::vector<uint8_t>{7, 8, 9, 200}));
}

TEST(ImageTest, TgaGreyAndColourMapped) {
  Image image;
  ASSERT_TRUE(load(tgaHeader(3, 2, 1, 8, 0) + Bytes{0, 200}, &image));
  EXPECT_EQ(rgbaAt(image, 1, 0), (std::vector<uint8_t>{200, 200, 200, 255}));
  EXPECT_FALSE(image.hasAlpha);
  ASSERT_TRUE(load(tgaHeader(11, 3, 1, 8, 0x20) + Bytes{0x82, 77}, &image));
  EXPECT_EQ(rgbaAt(image, 2, 0), (std::vector<uint8_t>{77, 77, 77, 255}));
  ASSERT_TRUE(load(tgaHeader(1, 2, 1, 8, 0, 2, 24) + Bytes{255, 0, 0, 0, 255, 0} + Bytes{1, 0}, &image));
  // The map holds blue then green in BGR order, and the indices 1, 0 pick them in reverse.
  EXPECT_EQ(rgbaAt(image, 0, 0), (std::vector<uint8_t>{0, 255, 0, 255}));
  EXPECT_EQ(rgbaAt(image, 1, 0), (std::vector<uint8_t>{0, 0, 255, 255}));
}

TEST(ImageTest, BadTgaIsRefused) {
  struct Case {
    const char* what;
    Bytes bytes;
  };
  // Cases aimed at a field carry enough pixel data, so shortness is not what refuses them: 16-bit,
  // unknown type and the width limit. The others break a count, such as 11 bytes where 2x2x3 = 12
  // are needed, or index 2 in a map of two entries.
  const Case cases[] = {
      {"header only", tgaHeader(2, 2, 2, 24, 0)},
      {"pixels short", tgaHeader(2, 2, 2, 24, 0) + Bytes(11, 0)},
      {"run past the image", tgaHeader(10, 2, 1, 24, 0) + Bytes{0x82, 1, 2, 3}},
      {"run-length data ends", tgaHeader(10, 4, 1, 24, 0) + Bytes{0x03, 1, 2, 3}},
      {"map index outside the map", tgaHeader(1, 1, 1, 8, 0, 2, 24) + Bytes(6, 0) + Bytes{2}},
      {"colour map short", tgaHeader(1, 1, 1, 8, 0, 200, 24) + Bytes(10, 0)},
      {"16-bit colour", tgaHeader(2, 1, 1, 16, 0) + Bytes(2, 0)},
      {"unknown type", tgaHeader(5, 1, 1, 24, 0) + Bytes(3, 0)},
      {"zero width", tgaHeader(2, 0, 1, 24, 0)},
      {"wider than the limit", tgaHeader(3, kMaxImageSize + 1, 1, 8, 0) + Bytes(kMaxImageSize + 1, 0)},
  };
  for (const Case& c : cases) {
    // Fresh for each case, so an earlier message cannot satisfy the check below.
    Image image;
    std::string error;
    EXPECT_FALSE(loadImage(c.bytes.data(), c.bytes.size(), &image, &error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
}

// Pixels start at 54, after a 14-byte file header and a 40-byte info header. A negative h survives
// the cast as two's complement and marks top-down rows. The caller supplies row padding.
Bytes bmp24(int w, int h, const Bytes& pixels) {
  Bytes b = {'B', 'M'};
  put32(b, uint32_t(54 + pixels.size()));
  put32(b, 0);
  put32(b, 54);
  put32(b, 40);
  put32(b, uint32_t(w));
  put32(b, uint32_t(h));
  put16(b, 1);
  put16(b, 24);
  put32(b, 0);
  put32(b, uint32_t(pixels.size()));
  put32(b, 2835);
  put32(b, 2835);
  put32(b, 0);
  put32(b, 0);
  return b + pixels;
}

TEST(ImageTest, BmpBottomUpAndTopDown) {
  Image image;
  // Rows padded to 12 bytes.
  const Bytes bottomUp = row24(kBottom) + Bytes(3, 0) + row24(kTop) + Bytes(3, 0);
  ASSERT_TRUE(load(bmp24(3, 2, bottomUp), &image));
  expectPicture(image);
  EXPECT_FALSE(image.hasAlpha);
  const Bytes topDown = row24(kTop) + Bytes(3, 0) + row24(kBottom) + Bytes(3, 0);
  ASSERT_TRUE(load(bmp24(3, -2, topDown), &image));
  expectPicture(image);
  // Declared far larger than the file holds, and above the limit.
  EXPECT_FALSE(load(bmp24(4000, 4000, bottomUp), &image));
  // The 4 spare bytes cover row padding, leaving the width as the reason to refuse.
  EXPECT_FALSE(load(bmp24(kMaxImageSize + 1, 1, Bytes((kMaxImageSize + 1) * 3 + 4, 0)), &image));
}

TEST(ImageTest, MipChainBoxFilters) {
  Image image;
  image.width = 4;
  image.height = 2;
  image.hasAlpha = true;
  // Red rises across the row, alpha is 0 on the left half and 255 on the right.
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x)
      image.pixels.insert(image.pixels.end(), {uint8_t(x * 60 + y * 10), 0, 0, uint8_t(x < 2 ? 0 : 255)});
  // A level count of 0 asks for the whole chain: 4x2, 2x1, 1x1.
  MipChain chain = buildMipChain(image, 0);
  ASSERT_EQ(chain.levels.size(), 3u);
  EXPECT_EQ(chain.levels[0].width, 4);
  EXPECT_EQ(chain.levels[1].width, 2);
  EXPECT_EQ(chain.levels[1].height, 1);
  EXPECT_EQ(chain.levels[2].width, 1);
  // Colour is averaged without alpha weighting: the fully transparent left half still gives 35.
  const uint8_t* l1 = chain.levels[1].rgba;
  EXPECT_EQ(l1[0], 35);   // (0 + 60 + 10 + 70) / 4
  EXPECT_EQ(l1[3], 0);    // alpha stays where the file had it
  EXPECT_EQ(l1[4], 155);  // (120 + 180 + 130 + 190) / 4
  EXPECT_EQ(l1[7], 255);
  const uint8_t* l2 = chain.levels[2].rgba;
  EXPECT_EQ(l2[0], 95);
  // (0 + 255) / 2 = 127.5 rounds up.
  EXPECT_EQ(l2[3], 128);

  // Means are rounded half up: red 1+1+2+2 = 6 gives 2, green 1+1+1+2 = 5 gives 1.
  Image small;
  small.width = small.height = 2;
  small.pixels = {1, 1, 0, 0, 1, 1, 0, 0, 2, 1, 0, 0, 2, 2, 0, 0};
  MipChain smallChain = buildMipChain(small, 0);
  EXPECT_EQ(smallChain.levels[1].rgba[0], 2);
  EXPECT_EQ(smallChain.levels[1].rgba[1], 1);

  // The count caps the chain, and a count above the full length has no further effect.
  EXPECT_EQ(buildMipChain(image, 2).levels.size(), 2u);
  EXPECT_EQ(buildMipChain(image, 99).levels.size(), 3u);
  EXPECT_EQ(fullMipLevels(5, 3), 3);  // 5x3, 2x1, 1x1
  image.width = 5;
  image.height = 3;
  // With all bytes equal, any correct average is 90, so a wrong weight or a stray read at the odd
  // edge would show.
  image.pixels.assign(5 * 3 * 4, 90);
  MipChain odd = buildMipChain(image, 0);
  ASSERT_EQ(odd.levels.size(), 3u);
  EXPECT_EQ(odd.levels[1].width, 2);
  EXPECT_EQ(odd.levels[1].rgba[0], 90);
  EXPECT_EQ(odd.levels[2].rgba[3], 90);
}

}  // namespace
}  // namespace floeplay::image
