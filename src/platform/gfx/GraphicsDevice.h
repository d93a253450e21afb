// The one graphics device interface the rest of the program draws through.
//
// It mirrors the fixed-function pipeline the scene was designed for: row-vector, left-handed transforms with a
// 0..1 depth range, render and texture-stage states addressed by number, materials, up to eight lights, flexible
// vertex formats, vertex buffers and client-memory draws. The numeric values of every enum below are the ones the
// call sites pass, so a call reads the same whether it names the enum or the number.
//
// Two implementations: GlDevice (an SDL2 window with an OpenGL 3.3 core context) and RecordingDevice (headless;
// it keeps every call and the full state at every draw).
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>

#include "platform/gfx/Matrix4.h"

namespace floeplay::gfx {

// Result codes: negative is failure, as everywhere on the platform boundary.
using Result = int32_t;
constexpr Result kOk = 0;
constexpr Result kFail = static_cast<Result>(0x80004005u);
constexpr Result kDeviceLost = static_cast<Result>(0x88760868u);
constexpr Result kDeviceNotReset = static_cast<Result>(0x88760869u);

enum class RenderState : uint32_t {
  ZEnable = 7,
  ShadeMode = 9,
  ZWriteEnable = 14,
  AlphaTestEnable = 15,
  SrcBlend = 19,
  DestBlend = 20,
  CullMode = 22,
  ZFunc = 23,
  AlphaRef = 24,
  AlphaFunc = 25,
  DitherEnable = 26,
  AlphaBlendEnable = 27,
  FogEnable = 28,
  FogColor = 34,
  FogTableMode = 35,
  FogStart = 36,  // float, passed as its bits (see floatBits)
  FogEnd = 37,    // float, passed as its bits
  RangeFogEnable = 48,
  Lighting = 137,
  Ambient = 139,  // ARGB
  FogVertexMode = 140,
  ColorVertex = 141,
  DiffuseMaterialSource = 145,
  AmbientMaterialSource = 147,
};
constexpr int kRenderStateCount = 148;  // every RenderState value is below this

enum class StageState : uint32_t {
  ColorOp = 1,
  ColorArg1 = 2,
  ColorArg2 = 3,
  AlphaOp = 4,
  AlphaArg1 = 5,
  AlphaArg2 = 6,
  TexCoordIndex = 11,  // which of the vertex's texture coordinate sets the stage reads (stage i: set i at first)
  AddressU = 13,
  AddressV = 14,
  MagFilter = 16,
  MinFilter = 17,
  MipFilter = 18,
};
constexpr int kStageStateCount = 19;
// Stage 0 is all the program uses, but for one pairing: stage 1 laying its texture over stage 0 (kOpLayerOver).
constexpr int kTextureStages = 2;

enum TextureOp : uint32_t {
  kOpDisable = 1,
  kOpSelectArg1 = 2,
  kOpSelectArg2 = 3,
  kOpModulate = 4,
  kOpModulate2x = 5,
  kOpModulate4x = 6,
  // This device's own, on stage 1 as both its colour and its alpha operation, with TexCoordIndex 1 and the format
  // kFvfWorldQuad2: stage 1 makes a layer from its texture with stage 0's operations and arguments (the diffuse
  // colour the same), and lays it over stage 0's result; the draw's colour comes out premultiplied,
  //   rgb = c0 a0 (1 - a1) + c1 a1,  coverage = 1 - (1 - a0)(1 - a1),
  // blended with One / InvSrcAlpha (InvSrcAlpha then reads the coverage). That is the two layers drawn one after
  // the other with SrcAlpha / InvSrcAlpha, without the rounding to 8 bits between, and the alpha written is that
  // of the two draws too: a0 a0 (1 - a1) + a1 a1 + D (1 - a0)(1 - a1). Only where canLayerTextures() says so;
  // elsewhere stage 1 is not drawn with.
  kOpLayerOver = 64,
};
enum TextureArg : uint32_t { kArgDiffuse = 0, kArgCurrent = 1, kArgTexture = 2 };
enum Filter : uint32_t { kFilterNone = 0, kFilterPoint = 1, kFilterLinear = 2 };
enum Address : uint32_t { kAddressWrap = 1, kAddressMirror = 2, kAddressClamp = 3 };
enum Blend : uint32_t {
  kBlendZero = 1,
  kBlendOne = 2,
  kBlendSrcColor = 3,
  kBlendInvSrcColor = 4,
  kBlendSrcAlpha = 5,
  kBlendInvSrcAlpha = 6,
  kBlendDestAlpha = 7,
  kBlendInvDestAlpha = 8,
  kBlendDestColor = 9,
  kBlendInvDestColor = 10,
};
enum Compare : uint32_t {
  kCmpNever = 1,
  kCmpLess = 2,
  kCmpEqual = 3,
  kCmpLessEqual = 4,
  kCmpGreater = 5,
  kCmpNotEqual = 6,
  kCmpGreaterEqual = 7,
  kCmpAlways = 8,
};
enum Cull : uint32_t { kCullNone = 1, kCullClockwise = 2, kCullCounterClockwise = 3 };
enum Shade : uint32_t { kShadeFlat = 1, kShadeGouraud = 2 };
enum FogMode : uint32_t { kFogNone = 0, kFogExp = 1, kFogExp2 = 2, kFogLinear = 3 };
enum MaterialSource : uint32_t { kSourceMaterial = 0, kSourceColor1 = 1, kSourceColor2 = 2 };

enum class Transform : uint32_t { View = 2, Projection = 3, World = 256 };

enum class Primitive : uint32_t {
  PointList = 1,
  LineList = 2,
  LineStrip = 3,
  TriangleList = 4,
  TriangleStrip = 5,
  TriangleFan = 6,
};

// Flexible vertex format bits and the formats the program draws with.
constexpr uint32_t kFvfXyz = 0x002;
constexpr uint32_t kFvfXyzRhw = 0x004;
constexpr uint32_t kFvfNormal = 0x010;
constexpr uint32_t kFvfDiffuse = 0x040;
constexpr uint32_t kFvfTex1 = 0x100;
constexpr uint32_t kFvfTex2 = 0x200;                                      // two texture coordinate sets
constexpr uint32_t kFvfWorldQuad = kFvfXyz | kFvfDiffuse | kFvfTex1;      // 0x142, 24 bytes
constexpr uint32_t kFvfScreenQuad = kFvfXyzRhw | kFvfDiffuse | kFvfTex1;  // 0x144, 28 bytes
constexpr uint32_t kFvfMesh = kFvfXyz | kFvfNormal | kFvfTex1;            // 0x112, 32 bytes
constexpr uint32_t kFvfWorldQuad2 = kFvfXyz | kFvfDiffuse | kFvfTex2;     // 0x242, 32 bytes

// Vertex layouts of the formats, packed exactly as the byte sizes above.
struct WorldVertex {
  float x, y, z;
  uint32_t color;  // ARGB
  float u, v;
};
struct WorldVertex2 {
  float x, y, z;
  uint32_t color;  // ARGB
  float u, v;      // set 0
  float u2, v2;    // set 1
};
struct ScreenVertex {
  float x, y, z, rhw;  // pixels, depth 0..1, rhw always 1
  uint32_t color;      // ARGB
  float u, v;
};
struct MeshVertex {
  float x, y, z;
  float nx, ny, nz;
  float u, v;
};
static_assert(sizeof(WorldVertex) == 24 && sizeof(ScreenVertex) == 28 && sizeof(MeshVertex) == 32 &&
              sizeof(WorldVertex2) == 32);

// Byte size of one vertex of a flexible vertex format; 0 for formats the device does not know.
uint32_t vertexStride(uint32_t fvf);

constexpr uint32_t kClearTarget = 1;
constexpr uint32_t kClearZBuffer = 2;

struct ColorValue {
  float r = 0, g = 0, b = 0, a = 0;  // 0..1
  bool operator==(const ColorValue&) const = default;
};
struct Float3 {
  float x = 0, y = 0, z = 0;
  bool operator==(const Float3&) const = default;
};

struct Material {
  ColorValue diffuse, ambient, specular, emissive;
  float power = 0;
  bool operator==(const Material&) const = default;
};

enum LightType : uint32_t { kLightPoint = 1, kLightSpot = 2, kLightDirectional = 3 };
struct Light {
  uint32_t type = kLightPoint;
  ColorValue diffuse, specular, ambient;
  Float3 position, direction;
  float range = 0, falloff = 0;
  float attenuation0 = 0, attenuation1 = 0, attenuation2 = 0;
  float theta = 0, phi = 0;  // inner and outer cone angles, radians
  bool operator==(const Light&) const = default;
};
constexpr int kMaxLights = 8;

// 256 entries per channel, 0..65535.
struct GammaRamp {
  uint16_t red[256], green[256], blue[256];
};

// A texture in device memory. Created by the device from RGBA pixels; owned by whoever asked for it.
class Texture {
 public:
  virtual ~Texture() = default;
  virtual int width() const = 0;
  virtual int height() const = 0;
  virtual int levels() const = 0;
};

// One mip level of 8-bit RGBA pixels, rows top to bottom.
struct ImageLevel {
  int width = 0, height = 0;
  const uint8_t* rgba = nullptr;
};

// A vertex buffer of a fixed size in bytes, written through lock/unlock.
class VertexBuffer {
 public:
  virtual ~VertexBuffer() = default;
  virtual uint32_t size() const = 0;  // bytes
  virtual uint32_t format() const = 0;
  // Returns the whole buffer for writing; the contents count from unlock on. Nothing of the earlier contents is
  // kept: write all that the next draws read. A buffer is not drawn from while locked.
  virtual void* lock() = 0;
  virtual void unlock() = 0;
};

// A buffer of 16-bit indices.
class IndexBuffer {
 public:
  virtual ~IndexBuffer() = default;
  virtual uint32_t count() const = 0;
  virtual uint16_t* lock() = 0;
  virtual void unlock() = 0;
};

enum class DeviceStatus { Ok, Lost, NotReset };

// The bits of a back buffer's depth and stencil; depth 0 where there is none or the device cannot tell.
struct DepthStencilBits {
  int depth = 0, stencil = 0;
  bool operator==(const DepthStencilBits&) const = default;
};
// The format as OpenGL names it: "DEPTH24_STENCIL8", "DEPTH_COMPONENT16", ...; empty for depth 0.
struct DepthStencilName {
  explicit DepthStencilName(DepthStencilBits bits);
  char text[48] = {};
};

inline uint32_t floatBits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}
inline float bitsFloat(uint32_t u) {
  float f;
  std::memcpy(&f, &u, 4);
  return f;
}

class GraphicsDevice {
 public:
  virtual ~GraphicsDevice() = default;

  // Frame
  virtual DeviceStatus testCooperativeLevel() = 0;
  virtual void clear(uint32_t flags, uint32_t argb, float z, uint32_t stencil) = 0;
  virtual void beginScene() = 0;
  virtual void endScene() = 0;
  virtual void present() = 0;
  virtual int backBufferWidth() const = 0;
  virtual int backBufferHeight() const = 0;
  // Rebuilds the back buffer at a new size, keeping the device object and its resources; every state returns to
  // its initial value. Fails with kDeviceLost while the device is lost (it must first report NotReset).
  virtual Result reset(int width, int height) = 0;
  // What the back buffer really has for depth and stencil (depth 0: the device cannot tell).
  virtual DepthStencilBits depthStencilBits() const { return {}; }
  // Whether a draw can lay stage 1's texture over stage 0's (kOpLayerOver); where not, such layers are drawn one
  // draw each.
  virtual bool canLayerTextures() const { return false; }

  // Fixed-function state
  virtual void setTransform(Transform which, const Matrix4& m) = 0;
  virtual void setRenderState(RenderState state, uint32_t value) = 0;
  virtual void setTextureStageState(int stage, StageState state, uint32_t value) = 0;
  virtual void setTexture(int stage, const Texture* texture) = 0;
  virtual void setMaterial(const Material& material) = 0;
  virtual void setLight(int index, const Light& light) = 0;
  virtual void lightEnable(int index, bool on) = 0;
  virtual void setVertexFormat(uint32_t fvf) = 0;
  virtual void setGammaRamp(const GammaRamp& ramp) = 0;
  // Tells the device which file a texture was made from (for reports; the default forgets it).
  virtual void nameTexture(Texture* /*texture*/, const char* /*name*/) {}

  // Resources
  // levels: the mip levels given, largest first; levelCount >= 1.
  virtual std::unique_ptr<Texture> createTexture(const ImageLevel* levels, int levelCount) = 0;
  virtual std::unique_ptr<VertexBuffer> createVertexBuffer(uint32_t bytes, uint32_t fvf) = 0;
  virtual std::unique_ptr<IndexBuffer> createIndexBuffer(uint32_t count) = 0;

  // Drawing
  virtual void setStreamSource(const VertexBuffer* buffer, uint32_t stride) = 0;
  virtual void setIndices(const IndexBuffer* buffer) = 0;
  virtual void drawPrimitive(Primitive type, uint32_t startVertex, uint32_t primitiveCount) = 0;
  virtual void drawPrimitiveUp(Primitive type, uint32_t primitiveCount, const void* vertices, uint32_t stride) = 0;
  virtual void drawIndexedPrimitive(Primitive type, uint32_t baseVertex, uint32_t startIndex,
                                    uint32_t primitiveCount) = 0;

  // Convenience for the float-valued states.
  void setRenderStateF(RenderState state, float value) { setRenderState(state, floatBits(value)); }
};

// Number of vertices a draw of primitiveCount primitives consumes.
uint32_t verticesForPrimitives(Primitive type, uint32_t primitiveCount);

}  // namespace floeplay::gfx
