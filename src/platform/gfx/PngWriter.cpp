/*
 * Checks the arguments before opening the file, since opening truncates what is there, then passes
 * the rows to libpng. Each return after a successful open closes the file and destroys the libpng
 * structures.
 */
#include "platform/gfx/PngWriter.h"

#include <png.h>

#include <cstdio>
#include <vector>

namespace floeplay::gfx {

bool writePng(const std::string& path, int width, int height, const uint8_t* rgba, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  if (width <= 0 || height <= 0 || !rgba) return fail("no pixels to write");
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return fail("cannot open " + path + " for writing");
  // With no error callbacks given, libpng reports errors by jumping to the setjmp below.
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_write_struct(&png, nullptr);
    std::fclose(f);
    return fail("out of memory");
  }
  // Filled before setjmp, so an error jump doesn't skip the vector's construction or destructor.
  // The rows point into the caller's pixels, without a copy.
  std::vector<png_const_bytep> rows(static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) rows[y] = rgba + static_cast<size_t>(y) * width * 4;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return fail("cannot write " + path);
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_rows(png, const_cast<png_bytepp>(rows.data()), height);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Closing flushes buffered bytes, so a write error may first show here.
  bool ok = std::fclose(f) == 0;
  return ok ? true : fail("cannot write " + path);
}

}  // namespace floeplay::gfx
