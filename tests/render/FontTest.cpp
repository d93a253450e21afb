/*
 * Checks the bitmap font from character to pixels: a character picks a cell, the cell's entry in
 * the widths table scales the glyph, and each glyph is drawn as one quad. Most tests fill the
 * table from a string with parseWidths, while two go through create and a file in a temporary
 * media folder. Drawing goes to a recording device, whose vertices and states are then read back.
 */
#include "render/BitmapFont.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/gfx/RecordingDevice.h"
#include "render/MediaFixture.h"

namespace floeplay {
namespace {

using gfx::RenderState;

TEST(BitmapFontTest, CharacterCells) {
  struct Case {
    unsigned char c;
    int cell;
  } cases[] = {{' ', 0},  {'A', 33},  {'?', 31},  {'~', 94},  {228, 96}, {246, 97}, {252, 98},
               {223, 99}, {196, 100}, {214, 101}, {220, 102}, {233, 31}, {10, 31},  {127, 31}};
  // Printable ASCII maps to code - 32, so 'A' is 65 - 32 = 33. Characters without a cell of their
  // own fall back to the cell of '?', 63 - 32 = 31.
  for (const Case& k : cases) EXPECT_EQ(BitmapFont::cellOf(k.c), k.cell) << int(k.c);
}

TEST(BitmapFontTest, WidthsFileIsReadUntilItStopsBeingNumbers) {
  BitmapFont font;
  // Values too large for a float are clamped to the float limits and reading goes on, but "x" ends
  // it, so 0.7 is not stored.
  font.parseWidths("0.5\t0.25\n 1e999 -1e999 x 0.7");
  EXPECT_FLOAT_EQ(font.widthOf(0), 0.5f);
  EXPECT_FLOAT_EQ(font.widthOf(1), 0.25f);
  EXPECT_EQ(font.widthOf(2), FLT_MAX);
  EXPECT_EQ(font.widthOf(3), -FLT_MAX);
  EXPECT_EQ(font.widthOf(4), 0);  // reading ended at "x"
  font.parseWidths(std::string(200 * 4, ' ') + "0.1");
  EXPECT_FLOAT_EQ(font.widthOf(0), 0.1f);
  // More numbers than cells: the rest is ignored, nothing is written past the table.
  std::string many;
  for (int i = 0; i < 500; ++i) many += "0.3 ";
  font.parseWidths(many);
  EXPECT_FLOAT_EQ(font.widthOf(kFontCells - 1), 0.3f);
}

TEST(BitmapFontTest, MissingWidthsFileLeavesZeroWidths) {
  testing::MediaFixture media;
  BitmapFont font;
  font.create("font_size.dat");
  EXPECT_EQ(font.measure("Hello", 20), 0);
  media.writeText("font_size.dat", "0.5 0.5");
  font.create("font_size.dat");
  // Two spaces of 0.5 x 20 pixels each make 20.
  EXPECT_FLOAT_EQ(font.measure("  ", 20), 20);
}

TEST(BitmapFontTest, AFolderOrAPipeInPlaceOfTheWidthsFileIsAMissingFile) {
  testing::MediaFixture media;
  std::filesystem::create_directory("folder.dat");
  ASSERT_EQ(::mkfifo("pipe.dat", 0600), 0);  // no writer: a blocking open would wait for ever
  BitmapFont font;
  for (const char* name : {"folder.dat", "pipe.dat"}) {
    media.writeText("font_size.dat", "0.5 0.5");
    // Good widths are loaded first, so the zero below proves that the failed create cleared the
    // old table.
    font.create("font_size.dat");
    font.create(name);
    EXPECT_EQ(font.measure("  ", 20), 0) << name;
  }
}

TEST(BitmapFontTest, GlyphQuadsUseTheUsedPartOfTheirCell) {
  BitmapFont font;
  std::string widths;
  for (int i = 0; i < kFontCells; ++i) widths += "0.5 ";
  font.parseWidths(widths);
  gfx::RecordingDevice device;
  font.drawText("A?", 100, 50, 0, 20, 30, 255, 255, 0, 255, 5, 6, device);
  ASSERT_EQ(device.draws().size(), 2u);
  const auto a0 = device.draws()[0].vertex<gfx::ScreenVertex>(0);  // left, bottom
  const auto a3 = device.draws()[0].vertex<gfx::ScreenVertex>(3);  // right, top
  EXPECT_FLOAT_EQ(a0.x, 100);
  EXPECT_FLOAT_EQ(a0.y, 80);
  // The right edge is 100 + 0.5 x 20 = 110, which is also where the next glyph starts.
  EXPECT_FLOAT_EQ(a3.x, 110);
  EXPECT_FLOAT_EQ(a3.y, 50);
  // Cell 33: column 1, row 2.
  EXPECT_FLOAT_EQ(a0.u, 1 / 16.0f);
  EXPECT_FLOAT_EQ(a3.u, 1 / 16.0f + 0.5f / 16.0f);
  // The top edge is taken 0.06 of a row inside the cell, while the bottom edge reaches the row's
  // end at 3 / 7.
  EXPECT_FLOAT_EQ(a3.v, 2.06f / 7.0f);
  EXPECT_FLOAT_EQ(a0.v, 3 / 7.0f);
  EXPECT_FLOAT_EQ(a0.z, -2.0f);
  EXPECT_EQ(a0.color, 0xFFFFFF00u);
  const auto q0 = device.draws()[1].vertex<gfx::ScreenVertex>(0);
  EXPECT_FLOAT_EQ(q0.x, 110);
  EXPECT_EQ(device.draws()[0].renderState(RenderState::ZEnable), 0u);
  EXPECT_EQ(device.renderState(RenderState::ZEnable), 1u);
  EXPECT_EQ(device.renderState(RenderState::AlphaBlendEnable), 1u);  // left on
}

TEST(BitmapFontTest, AlignmentAndShadow) {
  BitmapFont font;
  std::string widths;
  for (int i = 0; i < kFontCells; ++i) widths += "1 ";
  font.parseWidths(widths);
  gfx::RecordingDevice device;
  // Five glyphs of 20 pixels: measured width 100.
  font.drawTextAligned("abcde", 500, 40, 0, 20, 20, 255, 255, 0, 128, 5, 6, device, kAlignCentre, 1);
  // The whole shadow is drawn before the text, so draws 0 to 4 are shadow and 5 to 9 are text on
  // top of it. Centring starts the text at 500 - 100 / 2 = 450, and the shadow lies one pixel
  // right and down.
  ASSERT_EQ(device.draws().size(), 10u);
  const auto shadow = device.draws()[0].vertex<gfx::ScreenVertex>(1);  // left, top
  const auto text = device.draws()[5].vertex<gfx::ScreenVertex>(1);
  EXPECT_FLOAT_EQ(shadow.x, 451);
  EXPECT_FLOAT_EQ(shadow.y, 41);
  EXPECT_EQ(shadow.color, 0x80640064u);  // dark magenta with the caller's alpha
  EXPECT_FLOAT_EQ(text.x, 450);
  device.clearRecord();
  font.drawTextAligned("abc", 500, 40, 0, 20, 20, 255, 255, 0, 255, 5, 6, device, kAlignRight, 0);
  // Right alignment ends the text at x: 500 - 3 x 20 = 440. With the last argument 0 there is no
  // shadow, so draw 0 is already the text.
  EXPECT_FLOAT_EQ(device.draws()[0].vertex<gfx::ScreenVertex>(1).x, 440);
  device.clearRecord();
  // An alignment value outside the known ones draws nothing and leaves the device states alone.
  for (int align : {0, 4}) font.drawTextAligned("abc", 0, 0, 0, 20, 20, 1, 1, 1, 1, 5, 6, device, align, 1);
  EXPECT_TRUE(device.calls().empty());
}

TEST(BitmapFontTest, EmptyTextSetsAndRestoresStatesOnly) {
  BitmapFont font;
  gfx::RecordingDevice device;
  EXPECT_EQ(font.measure("", 20), 0);
  font.drawText("", 0, 0, 0, 20, 20, 1, 1, 1, 1, 5, 6, device);
  EXPECT_TRUE(device.draws().empty());
  EXPECT_FALSE(device.calls().empty());
  EXPECT_EQ(device.renderState(RenderState::ZWriteEnable), 1u);
}

}  // namespace
}  // namespace floeplay
