// The complete fixed-function state of a graphics device, and its initial values.
//
// Both devices start from DeviceState::defaults() and return to it on a reset, so a state nobody set reads the
// same on the recording device as on the screen. The initial values are the classic fixed-function ones: depth
// test and write on, lighting on, counter-clockwise culling, no blending (One, Zero), alpha test Always, Gouraud
// shading, vertex colour on with diffuse from colour 1 and ambient from the material, stage 0 modulating the
// texture by the current colour and selecting the texture's alpha, stage 1 disabled, point filtering without
// mipmaps, wrapped addressing, fog off (linear range 0..1), a black material and white directional lights
// pointing along +z.
#pragma once

#include <cstdint>

#include "platform/gfx/GraphicsDevice.h"

namespace floeplay::gfx {

struct DeviceState {
  uint32_t render[kRenderStateCount] = {};
  uint32_t stage[kTextureStages][kStageStateCount] = {};
  const Texture* texture[kTextureStages] = {};
  Matrix4 world, view, projection;
  Material material;
  Light lights[kMaxLights];
  bool lightEnabled[kMaxLights] = {};
  uint32_t fvf = 0;
  const VertexBuffer* stream = nullptr;
  uint32_t streamStride = 0;
  const IndexBuffer* indices = nullptr;

  static DeviceState defaults();

  uint32_t get(RenderState s) const { return render[static_cast<uint32_t>(s)]; }
  float getF(RenderState s) const { return bitsFloat(get(s)); }
  uint32_t get(int stageIndex, StageState s) const { return stage[stageIndex][static_cast<uint32_t>(s)]; }
  const Matrix4& transform(Transform which) const;

  // Apply one call to the state. Out-of-range stages, states and light indices are ignored; returns false then.
  bool setRenderState(RenderState s, uint32_t value);
  bool setStageState(int stageIndex, StageState s, uint32_t value);
  bool setTransform(Transform which, const Matrix4& m);
  bool setTexture(int stageIndex, const Texture* t);
  bool setLight(int index, const Light& light);
  bool enableLight(int index, bool on);
};

// The light a device holds in a slot nobody has set: white diffuse, directional along +z.
Light defaultLight();

}  // namespace floeplay::gfx
