#include "render/SkyLayer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "render/Camera.h"
#include "render/MediaFolder.h"
#include "render/TextureCache.h"
#include "render/WaterSurface.h"

namespace floeplay {

namespace {
constexpr float kCell = 6000.0f;
constexpr float kHalfGrid = 9000.0f;
constexpr float kHeightAboveCamera = 500.0f;
constexpr float kSlope = 0.125f;
bool gCellCulling = true;
bool gOnePass = true;
}  // namespace

void setSkyCellCulling(bool on) {
  gCellCulling = on;
}

void setSkyOnePass(bool on) {
  gOnePass = on;
}

bool skyOnePass() {
  return gOnePass;
}

void SkyLayer::setup(float su, float sv, float t, float) {
  speedU = su;
  speedV = sv;
  tiling = t;
  scrollU = scrollV = 0;
}

void SkyLayer::update(const MotionFrame& camera, float dt) {
  int n = 0;
  auto put = [&](float x, float z) {
    gfx::WorldVertex& v = vertices_[n++];
    v.u = (x + 6000.0f) / 12000.0f * tiling + scrollU;
    v.v = (z + 6000.0f) / 12000.0f * tiling + scrollV;
    float e = std::max(std::fabs(x), std::fabs(z)) / kHalfGrid;
    if (e < 0.35f) e = 0.2f;
    const uint32_t c = static_cast<uint32_t>(static_cast<int>((1.0f - e) * 255.0f)) & 0xFF;
    v.color = (c << 24) | (c << 16) | (c << 8) | c;
    v.x = x + camera.position.x;
    v.z = z + camera.position.z;
    v.y = camera.position.y + kHeightAboveCamera - v.z * kSlope;
  };
  for (int c = 0; c < 3; ++c) {
    for (int r = 0; r < 3; ++r) {
      const float x0 = c * kCell - kHalfGrid, x1 = (c + 1) * kCell - kHalfGrid;
      const float z0 = r * kCell - kHalfGrid, z1 = (r + 1) * kCell - kHalfGrid;
      put(x0, z0);
      put(x1, z0);
      put(x0, z1);
      put(x0, z1);
      put(x1, z0);
      put(x1, z1);
    }
  }
  scrollU += dt * speedU;
  scrollV += dt * speedV;
  if (scrollU > 2) scrollU -= 2;
  if (scrollU < 0) scrollU += 2;
  if (scrollV > 2) scrollV -= 2;
  if (scrollV < 0) scrollV += 2;
}

void SkyLayer::draw(gfx::GraphicsDevice& device) {
  drawTriangles(device, vertices_, kSkyCells * 2);
}

namespace {
// The point a fraction f of the way from a to b, with everything the vertex carries.
template <typename V>
V between(const V& a, const V& b, float f) {
  auto mix = [f](float p, float q) { return p + (q - p) * f; };
  uint32_t color = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const float p = float((a.color >> shift) & 0xFF), q = float((b.color >> shift) & 0xFF);
    color |= uint32_t(std::lround(mix(p, q))) << shift;
  }
  V v = a;
  v.x = mix(a.x, b.x), v.y = mix(a.y, b.y), v.z = mix(a.z, b.z), v.color = color;
  v.u = mix(a.u, b.u), v.v = mix(a.v, b.v);
  if constexpr (requires { v.u2; }) v.u2 = mix(a.u2, b.u2), v.v2 = mix(a.v2, b.v2);
  return v;
}

// The cells of a layer (kSkyVertices) that the far plane seen from `camera` does not paint over, into shown (room
// for kSkyDrawnVertices); returns the vertices kept. The layer is one plane, so its cells never overlap in the
// picture and the kept ones can be drawn together. A cell the far plane covers entirely is left out; of one whose
// far part it covers, that part is cut off. The cut goes across the cell at a step of 1/204 of its depth, where
// the corner colours (0 and 204) give whole values. Only positions decide, so layers over the same positions keep
// the same triangles.
template <typename V>
int keptCells(const V* vertices, const MotionFrame& camera, V* shown) {
  int n = 0;
  auto corner = [](const V& v) { return Vec3{v.x, v.y, v.z}; };
  for (int cell = 0; cell < kSkyCells; ++cell) {
    const V* v = vertices + cell * 6;
    const Vec3 whole[4] = {corner(v[0]), corner(v[1]), corner(v[2]), corner(v[5])};
    if (WaterSurface::farPlaneCovers(camera, whole, 4, kProjectionNear)) continue;
    int step = 1;
    for (; step < kSkyCutSteps; ++step) {
      const float f = float(step) / kSkyCutSteps;
      const Vec3 strip[4] = {corner(between(v[0], v[2], f)), corner(between(v[1], v[2], f)), whole[2], whole[3]};
      if (WaterSurface::farPlaneCovers(camera, strip, 4, kProjectionNear)) break;
    }
    if (step == kSkyCutSteps) {
      std::memcpy(shown + n, v, 6 * sizeof(V));
      n += 6;
      continue;
    }
    // Triangles (v0, v1, v2) and (v2, v1, v5), each cut at the fraction f toward v2 and v5: the first keeps
    // (v0, v1, q) and (q, v1, p), the second (p, v1, r); p is shared so that the edge between them matches.
    const float f = float(step) / kSkyCutSteps;
    const V q = between(v[0], v[2], f), p = between(v[1], v[2], f), r = between(v[4], v[5], f);
    const V kept[9] = {v[0], v[1], q, q, v[1], p, p, v[4], r};
    std::memcpy(shown + n, kept, sizeof kept);
    n += 9;
  }
  return n;
}
}  // namespace

void SkyLayer::draw(gfx::GraphicsDevice& device, const MotionFrame& camera) {
  if (!gCellCulling) {
    drawTriangles(device, vertices_, kSkyCells * 2);
    return;
  }
  drawTriangles(device, shown_, keptCells(vertices_, camera, shown_) / 3);
}

bool SkyLayer::drawWith(gfx::GraphicsDevice& device, const SkyLayer& over, const MotionFrame& camera) {
  using gfx::StageState;
  if (!pairBuffer_ || !device.canLayerTextures()) return false;
  for (int i = 0; i < kSkyVertices; ++i) {
    const gfx::WorldVertex& a = vertices_[i];
    paired_[i] = {a.x, a.y, a.z, a.color, a.u, a.v, over.vertices_[i].u, over.vertices_[i].v};
  }
  const gfx::WorldVertex2* drawn = paired_;
  int count = kSkyVertices;
  if (gCellCulling) {
    count = keptCells(paired_, camera, pairedShown_);
    drawn = pairedShown_;
  }
  if (count > 0) {
    void* p = pairBuffer_->lock();
    std::memcpy(p, drawn, static_cast<size_t>(count) * sizeof(gfx::WorldVertex2));
    pairBuffer_->unlock();
  }
  setStates(device);
  device.setVertexFormat(gfx::kFvfWorldQuad2);
  device.setStreamSource(pairBuffer_.get(), sizeof(gfx::WorldVertex2));
  device.setRenderState(gfx::RenderState::SrcBlend, gfx::kBlendOne);
  device.setTexture(1, over.texture_.get());
  device.setTextureStageState(1, StageState::TexCoordIndex, 1);
  device.setTextureStageState(1, StageState::ColorOp, gfx::kOpLayerOver);
  device.setTextureStageState(1, StageState::AlphaOp, gfx::kOpLayerOver);
  if (count > 0) device.drawPrimitive(gfx::Primitive::TriangleList, 0, count / 3);
  device.setTextureStageState(1, StageState::ColorOp, gfx::kOpDisable);
  device.setTextureStageState(1, StageState::AlphaOp, gfx::kOpDisable);
  device.setTexture(1, nullptr);
  device.setTextureStageState(0, StageState::ColorOp, gfx::kOpModulate);
  device.setTextureStageState(0, StageState::AlphaOp, gfx::kOpModulate);
  return true;
}

void SkyLayer::setStates(gfx::GraphicsDevice& device) {
  using gfx::RenderState;
  using gfx::StageState;
  device.setRenderState(RenderState::FogEnable, 0);
  device.setRenderState(RenderState::Lighting, 0);
  device.setTexture(0, texture_.get());
  device.setRenderState(RenderState::ZWriteEnable, 0);
  device.setRenderState(RenderState::ZEnable, 0);
  device.setRenderState(RenderState::AlphaBlendEnable, 1);
  device.setRenderState(RenderState::AlphaTestEnable, 0);
  device.setRenderState(RenderState::SrcBlend, gfx::kBlendSrcAlpha);
  device.setRenderState(RenderState::DestBlend, gfx::kBlendInvSrcAlpha);
  device.setTextureStageState(0, StageState::ColorArg1, gfx::kArgTexture);
  device.setTextureStageState(0, StageState::AlphaArg1, gfx::kArgTexture);
  device.setTextureStageState(0, StageState::ColorOp, gfx::kOpModulate2x);
  device.setTextureStageState(0, StageState::AlphaOp, gfx::kOpModulate);
  device.setTextureStageState(0, StageState::MipFilter, gfx::kFilterPoint);
  device.setTextureStageState(0, StageState::MinFilter, gfx::kFilterLinear);
  device.setTextureStageState(0, StageState::MagFilter, gfx::kFilterLinear);
}

void SkyLayer::drawTriangles(gfx::GraphicsDevice& device, const gfx::WorldVertex* vertices, int triangles) {
  using gfx::StageState;
  if (buffer_ && triangles > 0) {
    void* p = buffer_->lock();
    std::memcpy(p, vertices, static_cast<size_t>(triangles) * 3 * sizeof(gfx::WorldVertex));
    buffer_->unlock();
  }
  setStates(device);
  device.setVertexFormat(gfx::kFvfWorldQuad);
  device.setStreamSource(buffer_.get(), sizeof(gfx::WorldVertex));
  if (buffer_ && triangles > 0) device.drawPrimitive(gfx::Primitive::TriangleList, 0, triangles);
  device.setTextureStageState(0, StageState::ColorOp, gfx::kOpModulate);
  device.setTextureStageState(0, StageState::AlphaOp, gfx::kOpModulate);
}

void SkyLayer::restore(gfx::GraphicsDevice& device) {
  buffer_ = device.createVertexBuffer(sizeof shown_, gfx::kFvfWorldQuad);
  pairBuffer_.reset();
  if (device.canLayerTextures()) pairBuffer_ = device.createVertexBuffer(sizeof pairedShown_, gfx::kFvfWorldQuad2);
  texture_.reset();
  MediaFolderScope folder("textures");
  texture_ = loadTextureFile(device, "clouds.tga");
}

void SkyLayer::release() {
  buffer_.reset();
  pairBuffer_.reset();
  texture_.reset();
}

}  // namespace floeplay
