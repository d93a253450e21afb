// The fragment report on one frame: what each part of the scene rasterises (its fragments, depth test aside) and
// how many of those pass the depth test and are drawn, and how many of the drawn survive to the picture (no later
// unblended fragment drawn over them), grouped by what drew them (known by the texture file each draw used), each
// also as a multiple of the screen's pixels; and a heat map of the fragments of each pixel.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/GlDevice.h"

namespace floeplay::capture {

// What drew with a texture of this file name: "sky layer", "wavy sea", "bear", "sprites: snow", ...
std::string partOfScene(const std::string& textureName, bool screen);

// A Markdown table, one row per part of the scene in the order they first drew, and the total.
std::string fragmentTable(const std::vector<gfx::GlDevice::DrawFragments>& draws, int width, int height);

// The per-pixel counts as an RGB image (black none, then blue 1, cyan 2, green 3, yellow 4, red 6, white 8 or
// more), 8-bit RGBA, top row first.
std::vector<uint8_t> heatMap(const std::vector<uint8_t>& perPixel);

}  // namespace floeplay::capture
