#include "core/Color4.h"

#include <cmath>

namespace floeplay {

namespace {
float addClamp(float v, float d) {
  float s = v + d;
  if (s < 0) s = 0;
  if (s > 255) s = 255;
  return s;
}

// Truncation toward zero, keeping the low byte. Values the integer cannot hold (never a sane colour) give 0
// rather than undefined behaviour.
uint32_t channelByte(float v) {
  double t = std::trunc(double(v));
  if (!(t > -2147483648.0 && t < 2147483648.0)) return 0;
  return static_cast<uint32_t>(static_cast<int32_t>(t)) & 0xFFu;
}
}  // namespace

void Color4::addClamped(float dr, float dg, float db, float da) {
  r = addClamp(r, dr);
  g = addClamp(g, dg);
  b = addClamp(b, db);
  a = addClamp(a, da);
}

uint32_t Color4::toDeviceColor() const {
  return (channelByte(a) << 24) | (channelByte(r) << 16) | (channelByte(g) << 8) | channelByte(b);
}

}  // namespace floeplay
