// A headless graphics device that keeps every call with its arguments and, for each draw, the complete state it
// was drawn with and a copy of the vertices it consumed. Drawing code is tested through it.
//
// Textures, vertex and index buffers are plain memory. A lost device is simulated with setStatus(); reset()
// then behaves as the real device does (fails while Lost, succeeds once NotReset, returns every state to its
// initial value).
#pragma once

#include <cstring>
#include <vector>

#include "platform/gfx/DeviceState.h"
#include "platform/gfx/GraphicsDevice.h"

namespace floeplay::gfx {

enum class CallKind {
  TestCooperativeLevel,
  Clear,
  BeginScene,
  EndScene,
  Present,
  Reset,
  SetTransform,
  SetRenderState,
  SetTextureStageState,
  SetTexture,
  SetMaterial,
  SetLight,
  LightEnable,
  SetVertexFormat,
  SetGammaRamp,
  CreateTexture,
  CreateVertexBuffer,
  CreateIndexBuffer,
  SetStreamSource,
  SetIndices,
  DrawPrimitive,
  DrawPrimitiveUp,
  DrawIndexedPrimitive,
};

// One call. Which fields mean something depends on the kind:
//   Clear: flags = a, colour = b, z = f, stencil = c.     Present/BeginScene/EndScene: none.
//   Reset: width = a, height = b.                         SetTransform: a = Transform, matrix.
//   SetRenderState: a = state, b = value.                 SetTextureStageState: index = stage, a = state, b = value.
//   SetTexture: index = stage, ptr = texture.             SetMaterial: material.
//   SetLight: index, light.                               LightEnable: index, a = on.
//   SetVertexFormat: a = fvf.                             SetGammaRamp: gamma (see gammaRamps()).
//   CreateTexture: a = width, b = height, c = levels, ptr = texture. CreateVertexBuffer: a = bytes, b = fvf, ptr.
//   CreateIndexBuffer: a = count, ptr.                    SetStreamSource: ptr = buffer, a = stride.
//   SetIndices: ptr = buffer.                             Draw*: index = position in draws().
struct CallRecord {
  CallKind kind = CallKind::TestCooperativeLevel;
  int index = 0;
  uint32_t a = 0, b = 0, c = 0;
  float f = 0;
  const void* ptr = nullptr;
  Matrix4 matrix;
  Material material;
  Light light;
};

struct DrawRecord {
  CallKind kind = CallKind::DrawPrimitive;  // DrawPrimitive, DrawPrimitiveUp or DrawIndexedPrimitive
  Primitive type = Primitive::TriangleList;
  uint32_t primitiveCount = 0;
  uint32_t startVertex = 0;  // DrawPrimitive
  uint32_t baseVertex = 0;   // DrawIndexedPrimitive
  uint32_t startIndex = 0;   // DrawIndexedPrimitive
  uint32_t stride = 0;       // bytes per vertex as drawn
  DeviceState state;         // everything in force at the draw
  // The vertices the draw consumed, in the order it consumed them (indexed draws: one vertex per index read).
  std::vector<uint8_t> vertexBytes;
  std::vector<uint16_t> indices;  // the indices an indexed draw read
  // The draw asked for vertices or indices past the end of its buffer (those were not copied).
  bool outOfRange = false;
  bool inScene = false;  // drawn between beginScene and endScene

  uint32_t vertexCount() const { return stride ? static_cast<uint32_t>(vertexBytes.size() / stride) : 0; }
  // Vertex i as the given layout (WorldVertex, ScreenVertex, MeshVertex).
  template <class V>
  V vertex(uint32_t i) const {
    V v{};
    if (stride >= sizeof(V) && (i + 1) * static_cast<size_t>(stride) <= vertexBytes.size())
      std::memcpy(&v, vertexBytes.data() + static_cast<size_t>(i) * stride, sizeof(V));
    return v;
  }
  uint32_t renderState(RenderState s) const { return state.get(s); }
  uint32_t stageState(int stage, StageState s) const { return state.get(stage, s); }
};

// The memory objects the recording device hands out.
class MemoryTexture : public Texture {
 public:
  MemoryTexture(const ImageLevel* levels, int levelCount);
  int width() const override { return levels_.empty() ? 0 : levels_[0].width; }
  int height() const override { return levels_.empty() ? 0 : levels_[0].height; }
  int levels() const override { return static_cast<int>(levels_.size()); }
  struct Level {
    int width, height;
    std::vector<uint8_t> rgba;
  };
  const Level& level(int i) const { return levels_[i]; }

 private:
  std::vector<Level> levels_;
};

class MemoryVertexBuffer : public VertexBuffer {
 public:
  MemoryVertexBuffer(uint32_t bytes, uint32_t fvf) : data_(bytes), fvf_(fvf) {}
  uint32_t size() const override { return static_cast<uint32_t>(data_.size()); }
  uint32_t format() const override { return fvf_; }
  void* lock() override {
    ++locks_;
    return data_.data();
  }
  void unlock() override { ++unlocks_; }
  const uint8_t* data() const { return data_.data(); }
  int locks() const { return locks_; }
  int unlocks() const { return unlocks_; }

 private:
  std::vector<uint8_t> data_;
  uint32_t fvf_;
  int locks_ = 0, unlocks_ = 0;
};

class MemoryIndexBuffer : public IndexBuffer {
 public:
  explicit MemoryIndexBuffer(uint32_t count) : data_(count) {}
  uint32_t count() const override { return static_cast<uint32_t>(data_.size()); }
  uint16_t* lock() override { return data_.data(); }
  void unlock() override {}
  const uint16_t* data() const { return data_.data(); }

 private:
  std::vector<uint16_t> data_;
};

class RecordingDevice : public GraphicsDevice {
 public:
  explicit RecordingDevice(int width = 1024, int height = 768);

  // Test helpers
  const std::vector<CallRecord>& calls() const { return calls_; }
  const std::vector<DrawRecord>& draws() const { return draws_; }
  const std::vector<GammaRamp>& gammaRamps() const { return gammaRamps_; }
  void clearRecord();  // forgets calls, draws and ramps; the current state stays
  const DeviceState& state() const { return state_; }
  uint32_t renderState(RenderState s) const { return state_.get(s); }
  uint32_t stageState(int stage, StageState s) const { return state_.get(stage, s); }
  int presents() const { return presents_; }
  bool inScene() const { return inScene_; }
  int resets() const { return resets_; }
  // The calls of one kind, in order.
  std::vector<CallRecord> callsOf(CallKind kind) const;

  // Lost-device simulation: testCooperativeLevel answers status; reset fails while Lost.
  void setStatus(DeviceStatus status) { status_ = status; }
  DeviceStatus status() const { return status_; }
  // Make the following resets fail with the given result (kOk restores normal behaviour).
  void setResetResult(Result r) { resetResult_ = r; }
  // Resource creation fails (returns null) while set.
  void setFailCreation(bool fail) { failCreation_ = fail; }

  // GraphicsDevice
  DeviceStatus testCooperativeLevel() override;
  void clear(uint32_t flags, uint32_t argb, float z, uint32_t stencil) override;
  void beginScene() override;
  void endScene() override;
  void present() override;
  int backBufferWidth() const override { return width_; }
  int backBufferHeight() const override { return height_; }
  Result reset(int width, int height) override;
  DepthStencilBits depthStencilBits() const override { return depthStencil_; }
  // What depthStencilBits() reports (by default nothing: the device cannot tell).
  void setDepthStencilBits(DepthStencilBits bits) { depthStencil_ = bits; }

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

 private:
  CallRecord& record(CallKind kind);
  DrawRecord& recordDraw(CallKind kind, Primitive type, uint32_t primitiveCount, uint32_t stride);

  int width_, height_;
  DeviceState state_ = DeviceState::defaults();
  DeviceStatus status_ = DeviceStatus::Ok;
  Result resetResult_ = kOk;
  bool failCreation_ = false;
  int presents_ = 0, resets_ = 0;
  bool inScene_ = false;
  std::vector<CallRecord> calls_;
  std::vector<DrawRecord> draws_;
  std::vector<GammaRamp> gammaRamps_;
  DepthStencilBits depthStencil_;
};

}  // namespace floeplay::gfx
