/*
 * Places a textured rectangle in virtual units and turns it into four pixel-space vertices at each
 * draw. setup stores the values and loads the image into the shared overlay cache; draw finds it
 * there again by name and reads the current screen scale, so a changed back-buffer width needs no
 * new setup. setup has to come first, since a quad starts out hidden and without a name.
 */
#include "render/ScreenQuad.h"

#include <cstdio>

#include "render/MediaFolder.h"
#include "render/ScreenScale.h"

namespace floeplay {

void ScreenQuad::setup(float cx, float cy, float hw, float hh, float z, const char* name, const Color4& c, uint32_t mip,
                       uint32_t minF, uint32_t magF, int mipLevels, TextureFormat format, gfx::GraphicsDevice& device) {
  centreX = cx;
  centreY = cy;
  halfWidth = hw;
  halfHeight = hh;
  depth = z;
  colour = c;
  mipFilter = mip;
  minFilter = minF;
  magFilter = magF;
  uMin = vMin = 0.001f;
  uMax = vMax = 0.999f;
  visible = 1;
  // snprintf cuts a name too long for the array. Load and draw both use the stored copy, so they
  // look up the same key.
  std::snprintf(textureName.data(), textureName.size(), "%s", name);
  MediaFolderScope folder("textures");
  overlayTextures().loadExplicit(textureName.data(), device, mipLevels, format);
}

void ScreenQuad::draw(gfx::GraphicsDevice& device) {
  using gfx::RenderState;
  using gfx::StageState;
  if (!visible) return;
  const ScreenScale& s = screenScale();
  // With a scale of 1.024, centre 500 and half-width 100 give 409.6 to 614.4 pixels.
  const float left = (centreX - halfWidth) * s.x, right = (centreX + halfWidth) * s.x;
  const float top = (centreY - halfHeight) * s.y, bottom = (centreY + halfHeight) * s.y;
  const uint32_t c = colour.toDeviceColor();
  const gfx::ScreenVertex v[4] = {
      {left, top, depth, 1.0f, c, uMin, vMin},
      {right, top, depth, 1.0f, c, uMax, vMin},
      {left, bottom, depth, 1.0f, c, uMin, vMax},
      {right, bottom, depth, 1.0f, c, uMax, vMax},
  };
  device.setRenderState(RenderState::ZEnable, 0);
  device.setRenderState(RenderState::ZWriteEnable, 0);
  device.setRenderState(RenderState::Lighting, 0);
  device.setRenderState(RenderState::AlphaBlendEnable, 1);
  device.setRenderState(RenderState::SrcBlend, gfx::kBlendSrcAlpha);
  device.setRenderState(RenderState::DestBlend, gfx::kBlendInvSrcAlpha);
  device.setRenderState(RenderState::FogEnable, 0);
  device.setTextureStageState(0, StageState::MipFilter, mipFilter);
  device.setTextureStageState(0, StageState::MinFilter, minFilter);
  device.setTextureStageState(0, StageState::MagFilter, magFilter);
  device.setTextureStageState(0, StageState::ColorOp, gfx::kOpModulate);
  device.setTextureStageState(0, StageState::AlphaOp, gfx::kOpModulate);
  device.setVertexFormat(gfx::kFvfScreenQuad);
  TextureCache& cache = overlayTextures();
  device.setTexture(0, cache.textureAt(cache.find(textureName.data())));
  device.drawPrimitiveUp(gfx::Primitive::TriangleStrip, 2, v, sizeof(gfx::ScreenVertex));
  // Blending and the depth states are set again here; lighting and fog stay off, and stage 0 keeps
  // this quad's filters.
  device.setRenderState(RenderState::AlphaBlendEnable, 0);
  device.setRenderState(RenderState::ZWriteEnable, 1);
  device.setRenderState(RenderState::ZEnable, 1);
}

}  // namespace floeplay
