/*
 * Builds the initial fixed-function state and applies single changes to it. defaults() writes
 * straight into the tables, while the setters check the index first and leave the state untouched
 * when they return false. Nothing here calls the graphics library or checks that a stored value
 * makes sense for its state.
 */
#include "platform/gfx/DeviceState.h"

namespace floeplay::gfx {

Light defaultLight() {
  Light l;
  l.type = kLightDirectional;
  l.diffuse = {1, 1, 1, 0};
  l.direction = {0, 0, 1};
  return l;
}

DeviceState DeviceState::defaults() {
  DeviceState s;
  // Writes without the range check of setRenderState(). A state not listed below keeps the 0 from
  // the array's initialiser.
  auto r = [&](RenderState st, uint32_t v) { s.render[static_cast<uint32_t>(st)] = v; };
  r(RenderState::ZEnable, 1);
  r(RenderState::ShadeMode, kShadeGouraud);
  r(RenderState::ZWriteEnable, 1);
  r(RenderState::AlphaTestEnable, 0);
  r(RenderState::SrcBlend, kBlendOne);
  r(RenderState::DestBlend, kBlendZero);
  r(RenderState::CullMode, kCullCounterClockwise);
  r(RenderState::ZFunc, kCmpLessEqual);
  r(RenderState::AlphaRef, 0);
  r(RenderState::AlphaFunc, kCmpAlways);
  r(RenderState::DitherEnable, 0);
  r(RenderState::AlphaBlendEnable, 0);
  r(RenderState::FogEnable, 0);
  r(RenderState::FogColor, 0);
  r(RenderState::FogTableMode, kFogNone);
  // Slots are uint32_t, so a float goes in as its bits and getF() turns it back; a plain integer 1
  // would not read back as 1.0.
  r(RenderState::FogStart, floatBits(0.0f));
  r(RenderState::FogEnd, floatBits(1.0f));
  r(RenderState::RangeFogEnable, 0);
  r(RenderState::Lighting, 1);
  r(RenderState::Ambient, 0);
  r(RenderState::FogVertexMode, kFogNone);
  r(RenderState::ColorVertex, 1);
  r(RenderState::DiffuseMaterialSource, kSourceColor1);
  r(RenderState::AmbientMaterialSource, kSourceMaterial);
  for (int i = 0; i < kTextureStages; ++i) {
    auto t = [&](StageState st, uint32_t v) { s.stage[i][static_cast<uint32_t>(st)] = v; };
    t(StageState::ColorOp, i == 0 ? kOpModulate : kOpDisable);
    t(StageState::ColorArg1, kArgTexture);
    t(StageState::ColorArg2, kArgCurrent);
    t(StageState::AlphaOp, i == 0 ? kOpSelectArg1 : kOpDisable);
    t(StageState::AlphaArg1, kArgTexture);
    t(StageState::AlphaArg2, kArgCurrent);
    // Each stage starts on the coordinate set of its own number: stage 0 on set 0, stage 1 on set
    // 1.
    t(StageState::TexCoordIndex, uint32_t(i));
    t(StageState::AddressU, kAddressWrap);
    t(StageState::AddressV, kAddressWrap);
    t(StageState::MagFilter, kFilterPoint);
    t(StageState::MinFilter, kFilterPoint);
    t(StageState::MipFilter, kFilterNone);
  }
  // Only the contents are filled in; lightEnabled stays false, so every light is off until
  // enableLight().
  for (auto& l : s.lights) l = defaultLight();
  return s;
}

const Matrix4& DeviceState::transform(Transform which) const {
  switch (which) {
    case Transform::View:
      return view;
    case Transform::Projection:
      return projection;
    // World shares the final return with any value outside the enum, so a reference always comes
    // back; setTransform() refuses such a value instead.
    case Transform::World:
      break;
  }
  return world;
}

bool DeviceState::setRenderState(RenderState st, uint32_t value) {
  uint32_t i = static_cast<uint32_t>(st);
  // The unsigned cast turns a negative value into a huge one, so one comparison covers both ends.
  if (i >= static_cast<uint32_t>(kRenderStateCount)) return false;
  render[i] = value;
  return true;
}

bool DeviceState::setStageState(int stageIndex, StageState st, uint32_t value) {
  uint32_t i = static_cast<uint32_t>(st);
  if (stageIndex < 0 || stageIndex >= kTextureStages || i >= static_cast<uint32_t>(kStageStateCount)) return false;
  stage[stageIndex][i] = value;
  return true;
}

bool DeviceState::setTransform(Transform which, const Matrix4& m) {
  switch (which) {
    case Transform::View:
      view = m;
      return true;
    case Transform::Projection:
      projection = m;
      return true;
    case Transform::World:
      world = m;
      return true;
  }
  return false;
}

bool DeviceState::setTexture(int stageIndex, const Texture* t) {
  if (stageIndex < 0 || stageIndex >= kTextureStages) return false;
  // Keeps the bare pointer without taking ownership; null empties the stage.
  texture[stageIndex] = t;
  return true;
}

bool DeviceState::setLight(int index, const Light& light) {
  if (index < 0 || index >= kMaxLights) return false;
  // Replaces the contents only; whether the light is on stays as it was.
  lights[index] = light;
  return true;
}

bool DeviceState::enableLight(int index, bool on) {
  if (index < 0 || index >= kMaxLights) return false;
  lightEnabled[index] = on;
  return true;
}

}  // namespace floeplay::gfx
