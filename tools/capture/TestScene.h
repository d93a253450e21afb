// The small scene floeplay-capture draws until it drives the whole screensaver: a lit, textured cube turning
// over a sky-blue clear, and a fan of translucent screen quads in front of it. Everything depends only on the
// time given and the seed, so two runs draw the same frames.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/gfx/GraphicsDevice.h"

namespace floeplay::capture {

class TestScene {
 public:
  explicit TestScene(uint32_t seed) : seed_(seed) {}
  // Creates the texture and buffers; false when the device refused one.
  bool create(gfx::GraphicsDevice& device);
  // Draws one whole frame (clear to end of scene) at time t seconds; the caller presents.
  void render(gfx::GraphicsDevice& device, double t);

  static constexpr int kQuads = 7;

 private:
  uint32_t seed_;
  std::unique_ptr<gfx::Texture> texture_;
  std::unique_ptr<gfx::VertexBuffer> cube_;
  std::unique_ptr<gfx::IndexBuffer> cubeIndices_;
  uint32_t quadColors_[kQuads] = {};
};

}  // namespace floeplay::capture
