// Decoded images and their mipmap chains.
//
// loadImage is the one entry for every image file the program reads (PNG, JPEG, TGA, BMP); the format is told by
// the file's own signature, so a misnamed file still loads. Every file is treated as hostile: sizes and counts are
// checked against the file and against kMaxImageSize, and a bad file is a failed load, never a crash.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/GraphicsDevice.h"

namespace floeplay::image {

// Largest width and height accepted, each.
constexpr int kMaxImageSize = 8192;

// 8-bit RGBA pixels, rows top to bottom.
struct Image {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;  // width * height * 4 bytes
  bool hasAlpha = false;        // the file carried alpha; opaque files get 255 everywhere
};

// Reads the file at path. On failure returns false, leaves out empty and, if error is given, says why.
bool loadImage(const std::string& path, Image* out, std::string* error = nullptr);
bool loadImage(const uint8_t* data, size_t size, Image* out, std::string* error = nullptr);

// A mip chain: images[0] is the source itself, each further level half the size (at least 1) by a box filter.
// levels[] points into images[] in the form the graphics device takes; move it, never copy it.
struct MipChain {
  std::vector<Image> images;
  std::vector<gfx::ImageLevel> levels;

  MipChain() = default;
  MipChain(MipChain&&) = default;
  MipChain& operator=(MipChain&&) = default;
  MipChain(const MipChain&) = delete;
  MipChain& operator=(const MipChain&) = delete;
};

// levelCount 0 builds the complete chain down to 1x1; a larger count than the complete chain is cut to it.
// The source becomes level 0: move it in when it is not needed afterwards, so no second copy is made.
MipChain buildMipChain(Image image, int levelCount);

// Number of levels of a complete chain for a width x height image.
int fullMipLevels(int width, int height);

}  // namespace floeplay::image
