// A recording device that keeps nothing: the state, textures and buffers as the recorder has them, but no record of
// the calls (whose growing lists would be the only allocations left in a frame) and no pixels. Long unattended runs
// (floeplay-capture --headless) and the in-process benchmarks draw through it.
#pragma once

#include "platform/gfx/RecordingDevice.h"

namespace floeplay::gfx {

class QuietDevice : public RecordingDevice {
 public:
  using RecordingDevice::RecordingDevice;
  DeviceStatus testCooperativeLevel() override { return DeviceStatus::Ok; }
  void clear(uint32_t, uint32_t, float, uint32_t) override {}
  void beginScene() override {}
  void endScene() override {}
  void present() override {}
  void setTransform(Transform, const Matrix4&) override {}
  void setRenderState(RenderState, uint32_t) override {}
  void setTextureStageState(int, StageState, uint32_t) override {}
  void setTexture(int, const Texture*) override {}
  void setMaterial(const Material&) override {}
  void setLight(int, const Light&) override {}
  void lightEnable(int, bool) override {}
  void setVertexFormat(uint32_t) override {}
  void setStreamSource(const VertexBuffer*, uint32_t) override {}
  void setIndices(const IndexBuffer*) override {}
  void drawPrimitive(Primitive, uint32_t, uint32_t) override {}
  void drawPrimitiveUp(Primitive, uint32_t, const void*, uint32_t) override {}
  void drawIndexedPrimitive(Primitive, uint32_t, uint32_t, uint32_t) override {}
};

}  // namespace floeplay::gfx
