// RGBA colour as four floats, each meant to lie in 0..255; packed to a device colour only when vertices are built.
#pragma once

#include <cstdint>

namespace floeplay {

struct Color4 {
  float r = 0, g = 0, b = 0, a = 0;  // 0..255

  Color4& set(float nr, float ng, float nb, float na) {
    r = nr;
    g = ng;
    b = nb;
    a = na;
    return *this;
  }
  void clear() { r = g = b = a = 0; }
  // Adds to each channel, then clamps it to 0..255.
  void addClamped(float dr, float dg, float db, float da);
  // 0xAARRGGBB; each channel truncated toward zero, low 8 bits kept.
  uint32_t toDeviceColor() const;

  bool operator==(const Color4&) const = default;
};

}  // namespace floeplay
