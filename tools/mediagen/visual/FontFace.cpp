/*
 * Wraps one FreeType library handle and at most one open face, from which glyphs are measured or
 * rendered into the alpha of an image. A face must be opened first: until then the metrics,
 * advances and drawing calls return 0. Strings are handled one character at a time, moving the pen
 * by whole-pixel advances.
 */
#include "visual/FontFace.h"

#include <ft2build.h>
#include FT_FREETYPE_H

namespace floeplay::mediagen {

namespace {
FT_Face asFace(void* p) {
  return static_cast<FT_Face>(p);
}
}  // namespace

std::filesystem::path dejaVuPath(const char* fileName) {
  return std::filesystem::path("/usr/share/fonts/truetype/dejavu") / fileName;
}

FontFace::FontFace() {
  FT_Library lib = nullptr;
  if (FT_Init_FreeType(&lib) == 0) library_ = lib;
}

// The face belongs to the library, so it is released first.
FontFace::~FontFace() {
  if (face_) FT_Done_Face(asFace(face_));
  if (library_) FT_Done_FreeType(static_cast<FT_Library>(library_));
}

bool FontFace::open(const std::filesystem::path& file, int pixelSize) {
  if (!library_) return false;
  FT_Face face = nullptr;
  if (FT_New_Face(static_cast<FT_Library>(library_), file.c_str(), 0, &face) != 0) return false;
  FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixelSize));
  // The old face goes only once the new one has loaded, so a failed open leaves the previous face
  // usable.
  if (face_) FT_Done_Face(asFace(face_));
  face_ = face;
  return true;
}

float FontFace::ascender() const {
  return face_ ? asFace(face_)->size->metrics.ascender / 64.0f : 0;
}
float FontFace::descender() const {
  return face_ ? -asFace(face_)->size->metrics.descender / 64.0f : 0;
}

int FontFace::advance(char32_t c) {
  if (!face_ || FT_Load_Char(asFace(face_), FT_ULong(c), FT_LOAD_DEFAULT) != 0) return 0;
  // Advances are in 64ths of a pixel; adding 32 rounds to nearest, so 1000 (15.625 pixels) gives
  // 1032 >> 6 = 16.
  return int((asFace(face_)->glyph->advance.x + 32) >> 6);
}

int FontFace::drawChar(Image& mask, char32_t c, int x, int baseline) {
  if (!face_ || FT_Load_Char(asFace(face_), FT_ULong(c), FT_LOAD_RENDER) != 0) return 0;
  FT_GlyphSlot g = asFace(face_)->glyph;
  const FT_Bitmap& bm = g->bitmap;
  for (unsigned row = 0; row < bm.rows; ++row) {
    for (unsigned col = 0; col < bm.width; ++col) {
      // bitmap_top counts upward from the baseline while image rows run downward, hence the
      // subtraction.
      int px = x + g->bitmap_left + int(col), py = baseline - g->bitmap_top + int(row);
      if (px < 0 || py < 0 || px >= mask.width() || py >= mask.height()) continue;
      float cov = bm.buffer[row * bm.pitch + int(col)] / 255.0f;
      Rgba& d = mask.at(px, py);
      // Taking the maximum keeps overlapping glyph boxes from erasing ink already drawn.
      d.a = std::max(d.a, cov);
    }
  }
  return int((g->advance.x + 32) >> 6);
}

int FontFace::drawString(Image& mask, const std::u32string& text, int x, int baseline) {
  int pen = x;
  for (char32_t c : text) pen += drawChar(mask, c, pen, baseline);
  return pen - x;
}

int FontFace::measure(const std::u32string& text) {
  int w = 0;
  for (char32_t c : text) w += advance(c);
  return w;
}

}  // namespace floeplay::mediagen
