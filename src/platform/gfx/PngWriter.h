// Writes 8-bit RGBA pixels (rows top to bottom) as a PNG file, for screenshots and tools.
#pragma once

#include <cstdint>
#include <string>

namespace floeplay::gfx {

// False on any failure (bad size, unwritable path), with the reason in error when given.
bool writePng(const std::string& path, int width, int height, const uint8_t* rgba, std::string* error = nullptr);

}  // namespace floeplay::gfx
