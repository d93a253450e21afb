// A FreeType face for painting text into images (the bitmap font and the title picture).
#pragma once

#include <filesystem>
#include <string>

#include "visual/Image.h"

namespace floeplay::mediagen {

class FontFace {
 public:
  FontFace();
  ~FontFace();
  FontFace(const FontFace&) = delete;
  FontFace& operator=(const FontFace&) = delete;

  bool open(const std::filesystem::path& file, int pixelSize);
  bool isOpen() const { return face_ != nullptr; }
  float ascender() const;   // pixels above the baseline
  float descender() const;  // pixels below the baseline (positive)
  // Advance of one character in pixels (26.6 rounded to whole pixels as rendered).
  int advance(char32_t c);
  // Writes the glyph's coverage into the alpha of `mask` with max(), pen at (x, baseline); returns the advance.
  int drawChar(Image& mask, char32_t c, int x, int baseline);
  int drawString(Image& mask, const std::u32string& text, int x, int baseline);
  int measure(const std::u32string& text);

 private:
  void* library_ = nullptr;
  void* face_ = nullptr;
};

// The DejaVu faces shipped with the system fonts.
std::filesystem::path dejaVuPath(const char* fileName);

}  // namespace floeplay::mediagen
