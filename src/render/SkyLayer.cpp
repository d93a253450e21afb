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
}  // namespace

void setSkyCellCulling(bool on) {
  gCellCulling = on;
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
  drawCells(device, vertices_, kSkyCells);
}

void SkyLayer::draw(gfx::GraphicsDevice& device, const MotionFrame& camera) {
  if (!gCellCulling) {
    drawCells(device, vertices_, kSkyCells);
    return;
  }
  // The layer is one plane, so its cells never overlap in the picture and the kept ones can be drawn together.
  int kept = 0;
  for (int cell = 0; cell < kSkyCells; ++cell) {
    const gfx::WorldVertex* v = vertices_ + cell * 6;
    const Vec3 corners[4] = {
        {v[0].x, v[0].y, v[0].z}, {v[1].x, v[1].y, v[1].z}, {v[2].x, v[2].y, v[2].z}, {v[5].x, v[5].y, v[5].z}};
    if (WaterSurface::farPlaneCovers(camera, corners, 4, kProjectionNear)) continue;
    std::memcpy(shown_ + kept * 6, v, 6 * sizeof(gfx::WorldVertex));
    ++kept;
  }
  drawCells(device, shown_, kept);
}

void SkyLayer::drawCells(gfx::GraphicsDevice& device, const gfx::WorldVertex* vertices, int cells) {
  using gfx::RenderState;
  using gfx::StageState;
  if (buffer_ && cells > 0) {
    void* p = buffer_->lock();
    std::memcpy(p, vertices, static_cast<size_t>(cells) * 6 * sizeof(gfx::WorldVertex));
    buffer_->unlock();
  }
  device.setRenderState(RenderState::FogEnable, 0);
  device.setRenderState(RenderState::Lighting, 0);
  device.setTexture(0, texture_.get());
  device.setVertexFormat(gfx::kFvfWorldQuad);
  device.setStreamSource(buffer_.get(), sizeof(gfx::WorldVertex));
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
  if (buffer_ && cells > 0) device.drawPrimitive(gfx::Primitive::TriangleList, 0, cells * 2);
  device.setTextureStageState(0, StageState::ColorOp, gfx::kOpModulate);
  device.setTextureStageState(0, StageState::AlphaOp, gfx::kOpModulate);
}

void SkyLayer::restore(gfx::GraphicsDevice& device) {
  buffer_ = device.createVertexBuffer(sizeof vertices_, gfx::kFvfWorldQuad);
  texture_.reset();
  MediaFolderScope folder("textures");
  texture_ = loadTextureFile(device, "clouds.tga");
}

void SkyLayer::release() {
  buffer_.reset();
  texture_.reset();
}

}  // namespace floeplay
