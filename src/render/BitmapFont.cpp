/*
 * Turns 8-bit text into textured screen quads. Each byte is mapped to a glyph cell, and that cell
 * selects both the advance width and the texture rectangle, so measuring and drawing agree. Widths
 * and texture load separately: releasing the texture keeps the widths, and until widths are read
 * all text has zero extent. Aligned drawing measures first, then passes a left edge to the plain
 * drawing method.
 */
#include "render/BitmapFont.h"

#include <cerrno>
#include <cfloat>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "core/Color4.h"
#include "platform/file/OutsideFile.h"
#include "render/MediaFolder.h"
#include "render/TextureCache.h"

namespace floeplay {

namespace {
BitmapFont gFont;
// '?' is code 63, and 63 - 32 = 31.
constexpr int kQuestionCell = 31;
constexpr size_t kMaxWidthsFileBytes = 1 << 16;  // the real file is well under a kilobyte

}  // namespace

BitmapFont& bitmapFont() {
  return gFont;
}

// Printable ASCII maps straight to cells 0 to 94, so 'A' (65) gives cell 33. No result exceeds
// 102, which is why callers index widths_ without a bounds check.
int BitmapFont::cellOf(unsigned char c) {
  if (c >= 32 && c <= 126) return c - 32;
  switch (c) {
    case 228:
      return 96;  // ä
    case 246:
      return 97;  // ö
    case 252:
      return 98;  // ü
    case 223:
      return 99;  // ß
    case 196:
      return 100;  // Ä
    case 214:
      return 101;  // Ö
    case 220:
      return 102;  // Ü
    default:
      return kQuestionCell;
  }
}

void BitmapFont::create(const char* widthsFile) {
  // Cleared before the read, so a failed read leaves zero widths rather than those of an earlier
  // file.
  widths_.fill(0);
  std::string text;
  if (file::readFileStart(widthsFile, kMaxWidthsFileBytes, text) != file::ReadStatus::Ok) return;
  parseWidths(text);
}

void BitmapFont::parseWidths(std::string_view text) {
  widths_.fill(0);
  // strtod needs a terminating null, which a string_view does not promise, hence the copy.
  std::string buffer(text);
  const char* p = buffer.c_str();
  for (int k = 0; k < kFontCells; ++k) {
    char* end = nullptr;
    errno = 0;
    double v = std::strtod(p, &end);
    if (end == p) break;  // not a number: reading ends here
    // Converting a double beyond float's range is undefined, so it is clamped first; 1e999 parses
    // as infinity and becomes FLT_MAX. NaN fails both comparisons and is caught below.
    if (v > FLT_MAX) v = FLT_MAX;
    if (v < -FLT_MAX) v = -FLT_MAX;
    if (v != v) v = 0;  // NaN is not a width
    widths_[static_cast<size_t>(k)] = static_cast<float>(v);
    // strtod skips leading white space, so resuming at end reads numbers separated by blanks or
    // line breaks.
    p = end;
  }
}

void BitmapFont::reload(gfx::GraphicsDevice& device) {
  texture_.reset();
  // The folder must stay entered until the load returns, because the file name is relative.
  MediaFolderScope folder("textures");
  texture_ = loadTextureFile(device, "font.tga");
}

void BitmapFont::release() {
  texture_.reset();
}

// Adds up the same advance drawText gives its pen: widths 0.5 and 0.25 at size 32 measure 24
// pixels.
float BitmapFont::measure(std::string_view text, float size) const {
  float w = 0;
  for (unsigned char c : text) w += size * widths_[static_cast<size_t>(cellOf(c))];
  return w;
}

void BitmapFont::drawText(std::string_view text, float x, float y, float, float size, float height, float r, float g,
                          float b, float a, uint32_t srcBlend, uint32_t destBlend, gfx::GraphicsDevice& device) {
  using gfx::RenderState;
  using gfx::StageState;
  device.setRenderState(RenderState::ZEnable, 0);
  device.setRenderState(RenderState::ZWriteEnable, 0);
  device.setRenderState(RenderState::Lighting, 0);
  device.setRenderState(RenderState::FogEnable, 0);
  device.setRenderState(RenderState::AlphaBlendEnable, 1);
  device.setTextureStageState(0, StageState::MipFilter, gfx::kFilterPoint);
  device.setTextureStageState(0, StageState::MinFilter, gfx::kFilterLinear);
  device.setTextureStageState(0, StageState::MagFilter, gfx::kFilterLinear);
  device.setTextureStageState(0, StageState::ColorArg1, gfx::kArgTexture);
  device.setTextureStageState(0, StageState::AlphaArg1, gfx::kArgTexture);
  device.setTextureStageState(0, StageState::ColorOp, gfx::kOpModulate);
  device.setTextureStageState(0, StageState::AlphaOp, gfx::kOpModulate);
  device.setRenderState(RenderState::SrcBlend, srcBlend);
  device.setRenderState(RenderState::DestBlend, destBlend);
  device.setVertexFormat(gfx::kFvfScreenQuad);
  device.setTexture(0, texture_.get());
  if (!text.empty()) {
    Color4 colour;
    const uint32_t c = colour.set(r, g, b, a).toDeviceColor();
    float pen = 0;
    for (unsigned char ch : text) {
      const int k = cellOf(ch);
      // Cell 33 is column 1, row 2, so its quad starts at u = 1/16 and v = 2.06/7.
      const int col = k % kFontColumns, row = k / kFontColumns;
      const float w = widths_[static_cast<size_t>(k)];
      const float left = x + pen, right = left + size * w, top = y, bottom = y + height;
      // The quad and its u range both shrink with w, so a narrow glyph is cropped, not squeezed.
      // The 0.06 in vTop leaves out the top 6% of the cell.
      const float uLeft = col / 16.0f, uRight = uLeft + w / 16.0f;
      const float vTop = (row + 0.06f) / 7.0f, vBottom = (row + 1) / 7.0f;
      // The glyphs sit in front of everything with depth testing off.
      const gfx::ScreenVertex v[4] = {
          {left, bottom, -2.0f, 1.0f, c, uLeft, vBottom},
          {left, top, -2.0f, 1.0f, c, uLeft, vTop},
          {right, bottom, -2.0f, 1.0f, c, uRight, vBottom},
          {right, top, -2.0f, 1.0f, c, uRight, vTop},
      };
      device.drawPrimitiveUp(gfx::Primitive::TriangleStrip, 2, v, sizeof(gfx::ScreenVertex));
      pen += size * w;
    }
  }
  // Depth is switched on whatever it was before; blending, lighting, fog and the texture stay as
  // set above, even for empty text.
  device.setRenderState(RenderState::ZWriteEnable, 1);
  device.setRenderState(RenderState::ZEnable, 1);
}

void BitmapFont::drawTextAligned(std::string_view text, float x, float y, float z, float size, float height, float r,
                                 float g, float b, float a, uint32_t srcBlend, uint32_t destBlend,
                                 gfx::GraphicsDevice& device, int alignment, float shadowOffset) {
  const float width = measure(text, size);
  float start;
  switch (alignment) {
    case kAlignLeft:
      start = x;
      break;
    case kAlignRight:
      start = x - width;
      break;
    case kAlignCentre:
      start = x - width * 0.5f;
      break;
    // An unknown alignment draws nothing, and start is never used unset.
    default:
      return;
  }
  // With depth testing off the later draw wins, so the shadow goes first. It shares the text's
  // alpha and blend factors.
  if (shadowOffset != 0) {
    drawText(text, start + shadowOffset, y + shadowOffset, z, size, height, 100, 0, 100, a, srcBlend, destBlend,
             device);
  }
  drawText(text, start, y, z, size, height, r, g, b, a, srcBlend, destBlend, device);
}

}  // namespace floeplay
