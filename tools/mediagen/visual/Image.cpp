/*
 * Samples, composites and saves images held as float pixels with the top row first. Colour is
 * stored apart from alpha, not multiplied by it, so blending has to weight and then divide by
 * coverage. Painting may push colours above 1; the three writers all go through the same byte
 * conversion, which clamps and rounds. Each writer then reorders or drops channels to suit its
 * format.
 */
#include "visual/Image.h"

#include <cmath>
#include <cstdio>

#include <jpeglib.h>
#include <png.h>

namespace floeplay::mediagen {

namespace {
uint8_t toByte(float v) {
  return uint8_t(std::lround(clamp01(v) * 255.0f));
}
// C++ remainders keep the sign of the dividend, so n is added and the remainder taken again: for i
// = -1, n = 8 this gives -1, then 7. n must not be zero.
int wrapIndex(int i, int n) {
  return ((i % n) + n) % n;
}
}  // namespace

Rgba Image::sampleWrap(float u, float v) const {
  float fu = std::floor(u), fv = std::floor(v);
  int x0 = wrapIndex(int(fu), w_), y0 = wrapIndex(int(fv), h_);
  int x1 = wrapIndex(x0 + 1, w_), y1 = wrapIndex(y0 + 1, h_);
  float tx = u - fu, ty = v - fv;
  Rgba a = mix(at(x0, y0), at(x1, y0), tx), b = mix(at(x0, y1), at(x1, y1), tx);
  return mix(a, b, ty);
}

Rgba Image::sampleClamp(float u, float v) const {
  // Pixel centres sit at half steps, hence the 0.5. With width 4, u = 0.5 becomes 1.5, halfway
  // between columns 1 and 2, while u = 0 is held at column 0. The image must not be empty.
  float x = std::clamp(u * w_ - 0.5f, 0.0f, float(w_ - 1)), y = std::clamp(v * h_ - 0.5f, 0.0f, float(h_ - 1));
  int x0 = int(x), y0 = int(y);
  int x1 = std::min(x0 + 1, w_ - 1), y1 = std::min(y0 + 1, h_ - 1);
  float tx = x - x0, ty = y - y0;
  Rgba a = mix(at(x0, y0), at(x1, y0), tx), b = mix(at(x0, y1), at(x1, y1), tx);
  return mix(a, b, ty);
}

void Image::blend(int x, int y, const Rgba& c, float t) {
  if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
  float a = clamp01(c.a * t);
  Rgba& d = at(x, y);
  // Half coverage over a pixel of alpha 0.5 gives 0.5 + 0.25 = 0.75; the new colour then weighs
  // 0.5 / 0.75 and the old one 0.25 / 0.75.
  float outA = a + d.a * (1 - a);
  // Avoids dividing by almost zero. The pixel stays transparent but still takes the new colour.
  if (outA <= 1e-6f) {
    d = {c.r, c.g, c.b, 0};
    return;
  }
  d.r = (c.r * a + d.r * d.a * (1 - a)) / outA;
  d.g = (c.g * a + d.g * d.a * (1 - a)) / outA;
  d.b = (c.b * a + d.b * d.a * (1 - a)) / outA;
  d.a = outA;
}

void Image::addLight(int x, int y, const Rgba& c, float t) {
  if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
  Rgba& d = at(x, y);
  d.r += c.r * t;
  d.g += c.g * t;
  d.b += c.b * t;
}

std::vector<uint8_t> Image::toBytes() const {
  std::vector<uint8_t> out(px_.size() * 4);
  for (size_t i = 0; i < px_.size(); ++i) {
    out[i * 4 + 0] = toByte(px_[i].r);
    out[i * 4 + 1] = toByte(px_[i].g);
    out[i * 4 + 2] = toByte(px_[i].b);
    out[i * 4 + 3] = toByte(px_[i].a);
  }
  return out;
}

bool writeTga(const std::filesystem::path& path, const Image& image) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const int w = image.width(), h = image.height();
  uint8_t header[18] = {};
  header[2] = 2;  // uncompressed true colour
  // Width and height are stored low byte first in 16 bits each, so neither may exceed 65535.
  header[12] = uint8_t(w & 0xFF);
  header[13] = uint8_t(w >> 8);
  header[14] = uint8_t(h & 0xFF);
  header[15] = uint8_t(h >> 8);
  header[16] = 32;
  header[17] = 8;  // eight alpha bits, bottom-left origin
  std::fwrite(header, 1, sizeof header, f);
  std::vector<uint8_t> bytes = image.toBytes(), row(size_t(w) * 4);
  // Rows go out last to first to match the bottom-left origin declared in the header.
  for (int y = h - 1; y >= 0; --y) {
    const uint8_t* src = &bytes[size_t(y) * w * 4];
    for (int x = 0; x < w; ++x) {  // stored as B, G, R, A
      row[x * 4 + 0] = src[x * 4 + 2];
      row[x * 4 + 1] = src[x * 4 + 1];
      row[x * 4 + 2] = src[x * 4 + 0];
      row[x * 4 + 3] = src[x * 4 + 3];
    }
    std::fwrite(row.data(), 1, row.size(), f);
  }
  return std::fclose(f) == 0;
}

bool writePng(const std::filesystem::path& path, const Image& image, bool withAlpha) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // libpng reports an error by jumping back here with a nonzero result, so failed creation and
  // later encoding errors share this exit.
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return false;
  }
  const int w = image.width(), h = image.height();
  png_init_io(png, f);
  png_set_IHDR(png, info, w, h, 8, withAlpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<uint8_t> bytes = image.toBytes(), row(size_t(w) * 4);
  for (int y = 0; y < h; ++y) {
    const uint8_t* src = &bytes[size_t(y) * w * 4];
    // The row buffer has room for four channels; without alpha only its first w * 3 bytes are
    // filled and read.
    int n = withAlpha ? 4 : 3;
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < n; ++c) row[x * n + c] = src[x * 4 + c];
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::fclose(f) == 0;
}

bool writeJpeg(const std::filesystem::path& path, const Image& image, int quality) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  jpeg_compress_struct cinfo;
  jpeg_error_mgr jerr;
  // The error handler has to be in place before the compressor is created, as creation itself can
  // report errors.
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_compress(&cinfo);
  jpeg_stdio_dest(&cinfo, f);
  cinfo.image_width = JDIMENSION(image.width());
  cinfo.image_height = JDIMENSION(image.height());
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  // The defaults depend on the input colour space, so that is set beforehand; quality comes after
  // because the defaults would overwrite it.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<uint8_t> bytes = image.toBytes(), row(size_t(image.width()) * 3);
  // jpeg_write_scanlines advances next_scanline, which is what ends this loop.
  while (cinfo.next_scanline < cinfo.image_height) {
    const uint8_t* src = &bytes[size_t(cinfo.next_scanline) * image.width() * 4];
    for (int x = 0; x < image.width(); ++x)
      for (int c = 0; c < 3; ++c) row[x * 3 + c] = src[x * 4 + c];
    JSAMPROW rowPtr = row.data();
    jpeg_write_scanlines(&cinfo, &rowPtr, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return std::fclose(f) == 0;
}

}  // namespace floeplay::mediagen
