// The graphics device on an OpenGL 3.3 core context (through libepoxy).
//
// One shader program reproduces the fixed-function pipeline the scene uses: row-vector world, view and projection
// with 0..1 depth, pre-transformed pixel vertices with the classic integer pixel centres, per-vertex lighting with
// ambient light, material or vertex colour sources and up to eight point, spot and directional lights (range,
// three attenuation terms, cone angles and falloff; normals are not renormalised, as the fixed pipeline does not),
// linear (and exponential) fog, texture stage 0 colour and alpha operations, alpha test, blending, depth and
// culling. A texture argument with no texture bound reads white; specular lighting is off, as the scene never turns
// it on. Everything is drawn into an offscreen back buffer of the chosen size; present() scales it into the
// window's drawable (pixels, so HiDPI is right) keeping its aspect with black bars, applies the gamma ramp when the
// display would not take it, and swaps.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/DeviceState.h"
#include "platform/gfx/GraphicsDevice.h"

namespace floeplay::win {
class Window;
}

namespace floeplay::gfx {

// Where a back buffer of bw x bh lands in a drawable of dw x dh pixels: the largest rectangle of the same aspect,
// centred, the rest black bars.
struct PresentRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const PresentRect&) const = default;
};
PresentRect letterbox(int bw, int bh, int dw, int dh);

class GlDevice : public GraphicsDevice {
 public:
  // The window's context must be current. Null on failure, with the reason in error.
  static std::unique_ptr<GlDevice> create(win::Window& window, int width, int height, std::string* error = nullptr);
  ~GlDevice() override;

  // The back buffer as 8-bit RGBA, top row first (before the gamma ramp). False when reading failed.
  bool readPixels(std::vector<uint8_t>* rgba);
  // What present() would show in a drawable of dw x dh pixels (letterboxed, gamma applied in software), as 8-bit
  // RGBA, top row first.
  bool readPresented(int dw, int dh, std::vector<uint8_t>* rgba);
  // Waits until the GL has finished every command given so far (benchmarks time whole frames with it).
  void finish();
  // True when the last gamma ramp went to the display; false when present() applies it.
  bool gammaOnDisplay() const { return gammaOnDisplay_; }
  // Applies gamma ramps in present() even where the display would take them.
  void setSoftwareGammaOnly(bool on) { softwareGammaOnly_ = on; }
  // Simulates a lost device for the frame loop above (the context itself is never lost).
  void setStatus(DeviceStatus s) { status_ = s; }

  // GraphicsDevice
  DeviceStatus testCooperativeLevel() override { return status_; }
  void clear(uint32_t flags, uint32_t argb, float z, uint32_t stencil) override;
  void beginScene() override {}
  void endScene() override {}
  void present() override;
  int backBufferWidth() const override { return width_; }
  int backBufferHeight() const override { return height_; }
  Result reset(int width, int height) override;

  void setTransform(Transform which, const Matrix4& m) override;
  void setRenderState(RenderState state, uint32_t value) override;
  void setTextureStageState(int stage, StageState state, uint32_t value) override;
  void setTexture(int stage, const Texture* texture) override;
  void setMaterial(const Material& material) override;
  void setLight(int index, const Light& light) override;
  void lightEnable(int index, bool on) override;
  void setVertexFormat(uint32_t fvf) override;
  void setGammaRamp(const GammaRamp& ramp) override;

  std::unique_ptr<Texture> createTexture(const ImageLevel* levels, int levelCount) override;
  std::unique_ptr<VertexBuffer> createVertexBuffer(uint32_t bytes, uint32_t fvf) override;
  std::unique_ptr<IndexBuffer> createIndexBuffer(uint32_t count) override;

  void setStreamSource(const VertexBuffer* buffer, uint32_t stride) override;
  void setIndices(const IndexBuffer* buffer) override;
  void drawPrimitive(Primitive type, uint32_t startVertex, uint32_t primitiveCount) override;
  void drawPrimitiveUp(Primitive type, uint32_t primitiveCount, const void* vertices, uint32_t stride) override;
  void drawIndexedPrimitive(Primitive type, uint32_t baseVertex, uint32_t startIndex, uint32_t primitiveCount) override;

  struct Uniforms;  // shader uniform locations

 private:
  explicit GlDevice(win::Window& window);
  bool init(int width, int height, std::string* error);
  bool makeBackBuffer(int width, int height);
  void releaseBackBuffer();
  void presentPass(uint32_t target, int dw, int dh);
  void resumeDrawing();
  // Brings GL and the shader's uniforms up to the recorded state; false when the draw cannot be made.
  bool prepareDraw(uint32_t stride);
  void applyFixedStates();
  void uploadTransforms();
  void uploadLighting();
  void uploadPixelStates();
  void uploadSampler();
  void bindAttributes(uint32_t fvf, uint32_t stride);

  win::Window& window_;
  int width_ = 0, height_ = 0;
  DeviceState state_ = DeviceState::defaults();
  DeviceStatus status_ = DeviceStatus::Ok;

  // Which parts of the state changed since the last draw.
  bool dirtyTransforms_ = true, dirtyLighting_ = true, dirtyPixel_ = true, dirtyFixed_ = true, dirtySampler_ = true;
  bool dirtyFormat_ = true, dirtyTexture_ = true;
  uint32_t boundFvf_ = 0, boundStride_ = 0;
  uint64_t boundArrayBuffer_ = 0;  // serial of the buffer the attributes point into (1: the stream buffer)
  uint64_t bufferSerial_ = 1;

  uint32_t program_ = 0, presentProgram_ = 0;
  std::unique_ptr<Uniforms> u_;
  int presentSceneLoc_ = -1, presentGammaLoc_ = -1;
  uint32_t vao_ = 0, presentVao_ = 0;
  uint32_t streamBuffer_ = 0;  // client-memory vertices, orphaned for every draw
  uint32_t sampler_ = 0;
  uint32_t fbo_ = 0, colorTex_ = 0, depthRb_ = 0;
  uint32_t gammaTex_ = 0;
  bool gammaOnDisplay_ = false, softwareGammaOnly_ = false;
};

}  // namespace floeplay::gfx
