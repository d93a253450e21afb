// An axis-aligned textured rectangle on the virtual screen (1000 units wide, y down), its texture held in the
// overlay-texture cache.
#pragma once

#include <array>

#include "core/Color4.h"
#include "core/Vec3.h"
#include "platform/gfx/GraphicsDevice.h"
#include "render/TextureCache.h"

namespace floeplay {

class ScreenQuad {
 public:
  // Loads the texture into the overlay cache (from "textures") unless it is there already.
  void setup(float centreX, float centreY, float halfWidth, float halfHeight, float depth, const char* textureName,
             const Color4& colour, uint32_t mipFilter, uint32_t minFilter, uint32_t magFilter, int mipLevels,
             TextureFormat format, gfx::GraphicsDevice& device);
  void draw(gfx::GraphicsDevice& device);

  float centreX = 0, centreY = 0;       // virtual units
  float halfWidth = 0, halfHeight = 0;  // virtual units
  float depth = 0;                      // 0..1
  Color4 colour;
  uint32_t mipFilter = gfx::kFilterLinear, minFilter = gfx::kFilterLinear, magFilter = gfx::kFilterLinear;
  std::array<char, kTextureNameBytes> textureName{};
  float uMin = 0.001f, vMin = 0.001f, uMax = 0.999f, vMax = 0.999f;  // inset so edges never pick up the far border
  uint8_t visible = 0;
};

}  // namespace floeplay
