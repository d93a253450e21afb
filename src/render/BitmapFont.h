// A proportional bitmap font: 16 x 7 glyph cells of "font.tga", each glyph's width (a fraction of its cell) read
// from "font_size.dat". Draws one line of 8-bit (Latin-1) text as screen-space quads.
#pragma once

#include <array>
#include <memory>
#include <string_view>

#include "platform/gfx/GraphicsDevice.h"

namespace floeplay {

constexpr int kFontColumns = 16;
constexpr int kFontRows = 7;
constexpr int kFontCells = kFontColumns * kFontRows;  // 112

enum FontAlign { kAlignLeft = 1, kAlignRight = 2, kAlignCentre = 3 };

class BitmapFont {
 public:
  // Reads the glyph widths from widthsFile (in the current folder). Widths the file does not supply stay 0.
  void create(const char* widthsFile = "font_size.dat");
  // Parses glyph widths from text; reading ends at the end or at the first thing that is not a number.
  void parseWidths(std::string_view text);
  // Releases the texture and loads "font.tga" again from "textures".
  void reload(gfx::GraphicsDevice& device);
  void release();

  static int cellOf(unsigned char c);
  float measure(std::string_view text, float size) const;
  // x, y, size (width of a full cell) and height are pixels; z is not used; colour channels 0..255.
  void drawText(std::string_view text, float x, float y, float z, float size, float height, float r, float g, float b,
                float a, uint32_t srcBlend, uint32_t destBlend, gfx::GraphicsDevice& device);
  void drawTextAligned(std::string_view text, float x, float y, float z, float size, float height, float r, float g,
                       float b, float a, uint32_t srcBlend, uint32_t destBlend, gfx::GraphicsDevice& device,
                       int alignment, float shadowOffset);

  float widthOf(int cell) const { return cell >= 0 && cell < kFontCells ? widths_[static_cast<size_t>(cell)] : 0; }
  const gfx::Texture* texture() const { return texture_.get(); }

 private:
  std::array<float, kFontCells> widths_{};
  std::unique_ptr<gfx::Texture> texture_;
};

BitmapFont& bitmapFont();

}  // namespace floeplay
