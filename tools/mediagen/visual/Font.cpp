// The bitmap font: 16 × 7 cells of white glyphs with alpha, and the width of each glyph as a fraction of its cell.
#include <cmath>
#include <cstdio>

#include "visual/FontFace.h"
#include "visual/VisualMedia.h"

namespace floeplay::mediagen {

namespace {

constexpr int kColumns = 16;
constexpr int kRows = 7;
constexpr int kCells = kColumns * kRows;
constexpr int kCellPixels = 64;
constexpr int kPixelSize = 46;
constexpr float kTopSkip = 0.06f;  // the top of every cell is never drawn

// Which character each cell shows; 0 for cells that are never drawn.
char32_t cellCharacter(int cell) {
  if (cell < 95) return char32_t(32 + cell);
  switch (cell) {
    case 96:
      return U'ä';
    case 97:
      return U'ö';
    case 98:
      return U'ü';
    case 99:
      return U'ß';
    case 100:
      return U'Ä';
    case 101:
      return U'Ö';
    case 102:
      return U'Ü';
    default:
      return 0;
  }
}

}  // namespace

bool writeFont(const std::filesystem::path& textures, const std::filesystem::path& programFolder) {
  FontFace face;
  if (!face.open(dejaVuPath("DejaVuSans.ttf"), kPixelSize)) {
    std::fprintf(stderr, "cannot open DejaVuSans.ttf for the bitmap font\n");
    return false;
  }
  Image image(kColumns * kCellPixels, kRows * kCellPixels, rgba(1, 1, 1, 0));
  float widths[kCells] = {};
  const int baseOffset = int(std::ceil(kTopSkip * kCellPixels + face.ascender()));
  for (int cell = 0; cell < kCells; ++cell) {
    char32_t c = cellCharacter(cell);
    if (c == 0) continue;
    int col = cell % kColumns, row = cell / kColumns;
    // One clear pixel on the left keeps neighbouring cells from bleeding in.
    int x = col * kCellPixels + 1, baseline = row * kCellPixels + baseOffset;
    Image cellMask(image.width(), image.height());
    int adv = face.drawChar(cellMask, c, x, baseline);
    for (int y = row * kCellPixels; y < (row + 1) * kCellPixels; ++y)
      for (int xx = col * kCellPixels; xx < (col + 1) * kCellPixels; ++xx) image.at(xx, y).a = cellMask.at(xx, y).a;
    widths[cell] = std::min(1.0f, float(adv + 2) / kCellPixels);
  }
  bool ok = writeTga(textures / "font.tga", image);
  std::FILE* f = std::fopen((programFolder / "font_size.dat").c_str(), "w");
  if (f) {
    for (int cell = 0; cell < kCells; ++cell)
      std::fprintf(f, "%.4f%c", double(widths[cell]), (cell % kColumns == kColumns - 1) ? '\n' : ' ');
    ok = (std::fclose(f) == 0) && ok;
  } else {
    ok = false;
  }
  if (!ok) std::fprintf(stderr, "cannot write the bitmap font\n");
  return ok;
}

}  // namespace floeplay::mediagen
