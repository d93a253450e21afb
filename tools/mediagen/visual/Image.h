// Float RGBA images for the media generator, with writers for TGA, PNG and JPEG.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace floeplay::mediagen {

struct Rgba {
  float r = 0, g = 0, b = 0, a = 0;  // 0..1 (colours may exceed 1 while painting; they are clamped on writing)
};

inline Rgba rgba(float r, float g, float b, float a = 1.0f) {
  return Rgba{r, g, b, a};
}
inline Rgba mix(const Rgba& x, const Rgba& y, float t) {
  return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}
inline float clamp01(float v) {
  return std::clamp(v, 0.0f, 1.0f);
}
inline float smoothstep(float e0, float e1, float x) {
  float t = clamp01((x - e0) / (e1 - e0));
  return t * t * (3.0f - 2.0f * t);
}

class Image {
 public:
  Image() = default;
  Image(int width, int height, Rgba fill = {}) : w_(width), h_(height), px_(size_t(width) * height, fill) {}

  int width() const { return w_; }
  int height() const { return h_; }
  Rgba& at(int x, int y) { return px_[size_t(y) * w_ + x]; }
  const Rgba& at(int x, int y) const { return px_[size_t(y) * w_ + x]; }
  // Wrapping bilinear sample; u, v in pixels.
  Rgba sampleWrap(float u, float v) const;
  // Clamped bilinear sample; u, v in 0..1.
  Rgba sampleClamp(float u, float v) const;
  // Paints c over the pixel with coverage t (source-over).
  void blend(int x, int y, const Rgba& c, float t);
  // Adds c × t to the colour (light) without touching alpha.
  void addLight(int x, int y, const Rgba& c, float t);

  // 8-bit RGBA, rows top to bottom.
  std::vector<uint8_t> toBytes() const;

 private:
  int w_ = 0, h_ = 0;
  std::vector<Rgba> px_;
};

// Uncompressed 32-bit true-colour TGA, rows stored bottom-up (the format's default origin).
bool writeTga(const std::filesystem::path& path, const Image& image);
// 8-bit RGBA PNG (alpha kept) or RGB.
bool writePng(const std::filesystem::path& path, const Image& image, bool withAlpha = true);
// Baseline JPEG, alpha dropped.
bool writeJpeg(const std::filesystem::path& path, const Image& image, int quality = 92);

}  // namespace floeplay::mediagen
