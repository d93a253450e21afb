/*
 * Animates and draws the sea as two pieces: a flat textured plane reaching to the distance, and a
 * grid of waving cells near the camera. Each update moves the wave phase and steps through the
 * water images; both pieces then draw with the current image, and the grid takes its heights from
 * the phase. The grid is rebuilt into one vertex buffer at every draw, leaving out cells outside
 * the culling volume. Setup must come first, since it records the image names that a later restore
 * loads again.
 */
#include "render/WaterSurface.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/TrigTable.h"
#include "render/MediaFolder.h"
#include "render/TextureCache.h"
#include "render/ViewVolume.h"

namespace floeplay {

namespace {
constexpr float kPhaseSpeed = 70.0f;     // wave phase units per second along (1, 0, 1)
constexpr float kImageInterval = 0.04f;  // seconds per water image at most
constexpr float kFarHalf = 10000.0f;     // the far plane reaches this far from the camera each way
constexpr float kFarTiling = 30.0f;
// How far inside the far plane's rim and in front of the near plane a covered point must be, so that the rounding
// of the two pictures' edges cannot let a pixel of the hidden polygon through.
constexpr float kCoverRimMargin = 500.0f;
constexpr float kCoverNearMargin = 50.0f;
constexpr float kTwoPi = 6.283185307179586f;

// One rectangle of the grid, cut into square cells of side size. x1 and z1 limit where a cell may
// start, not where it ends: from z 5900 to 7500 in steps of 300 there are six rows, the last
// running from 7400 to 7700.
struct Patch {
  float x0, x1, z0, z1, size;
};
// Local coordinates with the camera at (5000, 5000), looking toward +z.
constexpr Patch kPatches[] = {
    {3500, 6500, 5900, 7500, 300},
    {3500, 4100, 4500, 5500, 300},
    {5900, 6500, 4500, 5500, 300},
    {4000, 6000, 5000, 6000, 100},
};
}  // namespace

void WaterSurface::setup(const char* base, const char* extension, int frameCount, float amp, float wlx, float wlz,
                         float tile, gfx::GraphicsDevice& device) {
  // Clears the earlier image names; otherwise the new ones would be appended after them and the
  // indices would no longer match the textures.
  release();
  amplitude = amp;
  wavelengthX = wlx;
  wavelengthZ = wlz;
  tiling = tile;
  phase.clear();
  currentFrame = 0;
  frameTimer = 0;
  // The image textures sit in a fixed array indexed like the names, so the clamp keeps loadFrames
  // within it.
  if (frameCount > kWaterMaxFrames) frameCount = kWaterMaxFrames;
  char name[64];
  for (int i = 0; i < frameCount; ++i) {
    std::snprintf(name, sizeof name, "%s%d.%s", base, i, extension);
    frameNames_.emplace_back(name);
  }
  buffer_ = device.createVertexBuffer(kWaterBufferVertices * sizeof(gfx::WorldVertex), gfx::kFvfWorldQuad);
  loadFrames(device);
}

// Images are numbered from 0 and name i fills texture i. An image that cannot be loaded leaves a
// null there, and the draws then bind no texture for that frame.
void WaterSurface::loadFrames(gfx::GraphicsDevice& device) {
  MediaFolderScope folder("textures");
  for (size_t i = 0; i < frameNames_.size(); ++i) frameTextures_[i] = loadTextureFile(device, frameNames_[i].c_str());
}

void WaterSurface::update(float dt) {
  const float step = kPhaseSpeed * dt / std::sqrt(2.0f);
  phase.x += step;
  phase.z += step;
  // Taking off one whole period leaves the sine in height() unchanged, so the waves do not jump,
  // and the phase stays small enough to keep its float precision. One subtraction is enough as
  // long as a step is shorter than a period.
  if (phase.x > wavelengthX * kTwoPi) phase.x -= wavelengthX * kTwoPi;
  if (phase.z > wavelengthZ * kTwoPi) phase.z -= wavelengthZ * kTwoPi;
  frameTimer += dt;
  // The timer restarts from zero and drops the excess, so an update advances by one image at most.
  // With dt at 0.016 the sums are 0.016, 0.032 and 0.048, and the image changes on every third
  // update.
  if (frameTimer > kImageInterval) {
    frameTimer = 0;
    currentFrame += 1;
    if (currentFrame >= static_cast<int>(frameNames_.size())) currentFrame = 0;
  }
}

// Adds two sine waves, one along x and one along z, so the surface stays within twice the
// amplitude of sea level. Both wavelengths are divisors and must not be zero.
float WaterSurface::height(float x, float z) const {
  const TrigTable& t = trigTable();
  return kSeaLevel + amplitude * (t.fastSin((phase.x + x) / wavelengthX) + t.fastSin((phase.z + z) / wavelengthZ));
}

void WaterSurface::drawFarPlane(const MotionFrame& camera, gfx::GraphicsDevice& device) {
  using gfx::RenderState;
  // The plane is centred on the camera and its texture coordinates are fixed to its corners, so
  // the image travels with the viewer. Thirty repeats over 20000 units make each about 667 units
  // wide.
  const float x = camera.position.x, z = camera.position.z;
  const gfx::WorldVertex v[4] = {
      {x + kFarHalf, kSeaLevel, z + kFarHalf, 0xFFFFFFFFu, 0, 0},
      {x + kFarHalf, kSeaLevel, z - kFarHalf, 0xFFFFFFFFu, 0, kFarTiling},
      {x - kFarHalf, kSeaLevel, z + kFarHalf, 0xFFFFFFFFu, kFarTiling, 0},
      {x - kFarHalf, kSeaLevel, z - kFarHalf, 0xFFFFFFFFu, kFarTiling, kFarTiling},
  };
  device.setRenderState(RenderState::FogEnable, 0);
  device.setRenderState(RenderState::Lighting, 0);
  device.setTexture(0, currentFrame < kWaterMaxFrames ? frameTextures_[currentFrame].get() : nullptr);
  device.setVertexFormat(gfx::kFvfWorldQuad);
  device.setRenderState(RenderState::SrcBlend, gfx::kBlendSrcAlpha);
  device.setRenderState(RenderState::DestBlend, gfx::kBlendInvSrcAlpha);
  device.setRenderState(RenderState::AlphaBlendEnable, 0);
  // With depth testing and writing both off, the plane paints over whatever was drawn before it
  // and leaves no depth behind, so later geometry is not hidden by it. Both are switched on again
  // after the draw, even when the plane itself is skipped.
  device.setRenderState(RenderState::ZWriteEnable, 0);
  device.setRenderState(RenderState::ZEnable, 0);
  const Vec3 lo{x - kFarHalf, kSeaLevel, z - kFarHalf}, hi{x + kFarHalf, kSeaLevel, z + kFarHalf};
  if (!outsideCullingVolume(lo, hi))
    device.drawPrimitiveUp(gfx::Primitive::TriangleStrip, 2, v, sizeof(gfx::WorldVertex));
  device.setRenderState(RenderState::ZWriteEnable, 1);
  device.setRenderState(RenderState::ZEnable, 1);
}

// Tells whether the far plane, drawn afterwards, would hide a polygon completely. It answers no if
// the eye is at or below sea level, if any corner is at or above it, or if there are no corners.
bool WaterSurface::farPlaneCovers(const MotionFrame& camera, const Vec3* corners, int count, float nearPlane) {
  const Vec3& eye = camera.position;
  const float above = eye.y - kSeaLevel;
  if (above <= 0) return false;
  for (int i = 0; i < count; ++i) {
    const Vec3& p = corners[i];
    const float below = kSeaLevel - p.y;
    if (below <= 0) return false;
    // The sea point on the line from the eye to the corner. With every corner on the far side of the sea from
    // the eye, these points span the polygon's shadow on the sea, and both the rim test and the depth are linear
    // there, so the corners decide for the whole polygon.
    const float t = above / (above + below);
    // With the eye 100 above the sea and a corner 300 below it, t is 100 / 400 = 0.25, so a corner
    // 4000 away in x is seen through the sea point 1000 away.
    const float dx = (p.x - eye.x) * t, dy = (p.y - eye.y) * t, dz = (p.z - eye.z) * t;
    if (std::fabs(dx) > kFarHalf - kCoverRimMargin || std::fabs(dz) > kFarHalf - kCoverRimMargin) return false;
    const Vec3& f = camera.forward;
    // Dividing by the length of forward gives a true distance along the view direction even if
    // that vector is not of unit length.
    const float depth = (dx * f.x + dy * f.y + dz * f.z) / std::sqrt(f.x * f.x + f.y * f.y + f.z * f.z);
    if (depth < nearPlane + kCoverNearMargin) return false;
  }
  return count > 0;
}

void WaterSurface::writePatch(gfx::WorldVertex* out, float camX, float camZ, float x0, float x1, float z0, float z1,
                              float size) {
  // Shifts local coordinates so that the middle of the extent falls on the camera. If extentX is
  // 10000 and the camera is at x 12000, dx is 7000 and local 3500 becomes 10500.
  const float dx = camX - extentX * 0.5f, dz = camZ - extentZ * 0.5f;
  auto corner = [&](float lx, float lz) {
    // Height and texture coordinates come from the world position, so waves and image stay put in
    // the world while the grid follows the camera. Neighbouring cells of a patch get identical
    // values at a shared corner, which leaves no gap between them.
    const float wx = lx + dx, wz = lz + dz;
    return gfx::WorldVertex{wx, height(wx, wz), wz, 0xFFFFFFFFu, wx / 10000.0f * tiling, wz / 10000.0f * tiling};
  };
  for (float x = x0; x < x1; x += size) {
    for (float z = z0; z < z1; z += size) {
      // Counts the cells visited in all patches, including those culled below, so no more than
      // kWaterMaxCells * 6 vertices can be written to the buffer.
      if (cellCount_ >= kWaterMaxCells) return;
      const gfx::WorldVertex p00 = corner(x, z), p01 = corner(x, z + size), p10 = corner(x + size, z),
                             p11 = corner(x + size, z + size);
      ++cellCount_;
      // A cell wholly out of view is left out of the list; the others keep their order.
      const Vec3 lo{std::min({p00.x, p01.x, p10.x, p11.x}), std::min({p00.y, p01.y, p10.y, p11.y}),
                    std::min({p00.z, p01.z, p10.z, p11.z})};
      const Vec3 hi{std::max({p00.x, p01.x, p10.x, p11.x}), std::max({p00.y, p01.y, p10.y, p11.y}),
                    std::max({p00.z, p01.z, p10.z, p11.z})};
      if (outsideCullingVolume(lo, hi)) continue;
      // Kept cells are packed without holes, each patch continuing where the last one stopped, so
      // a single draw from vertex 0 covers them all. Both triangles share the p01 to p10 diagonal
      // and wind the same way.
      gfx::WorldVertex* v = out + drawnCells_ * 6;
      v[0] = p00;
      v[1] = p01;
      v[2] = p10;
      v[3] = p01;
      v[4] = p11;
      v[5] = p10;
      ++drawnCells_;
    }
  }
}

void WaterSurface::drawSurface(const MotionFrame& camera, gfx::GraphicsDevice& device) {
  using gfx::RenderState;
  using gfx::StageState;
  device.setRenderState(RenderState::FogEnable, 0);
  device.setRenderState(RenderState::Lighting, 0);
  device.setTexture(0, currentFrame < kWaterMaxFrames ? frameTextures_[currentFrame].get() : nullptr);
  device.setVertexFormat(gfx::kFvfWorldQuad);
  device.setRenderState(RenderState::AlphaBlendEnable, 1);
  device.setRenderState(RenderState::AlphaTestEnable, 0);
  device.setRenderState(RenderState::SrcBlend, gfx::kBlendSrcAlpha);
  device.setRenderState(RenderState::DestBlend, gfx::kBlendInvSrcAlpha);
  device.setTextureStageState(0, StageState::ColorArg1, gfx::kArgTexture);
  device.setTextureStageState(0, StageState::AlphaArg1, gfx::kArgTexture);
  device.setTextureStageState(0, StageState::ColorOp, gfx::kOpModulate);
  device.setTextureStageState(0, StageState::AlphaOp, gfx::kOpSelectArg1);
  // writePatch adds to these counters across patches, so they must be zeroed before the first one.
  // That happens ahead of the buffer check, so they also read zero when there is nothing to write
  // into.
  cellCount_ = 0;
  drawnCells_ = 0;
  if (!buffer_) return;
  auto* out = static_cast<gfx::WorldVertex*>(buffer_->lock());
  for (const Patch& p : kPatches) writePatch(out, camera.position.x, camera.position.z, p.x0, p.x1, p.z0, p.z1, p.size);
  buffer_->unlock();
  device.setStreamSource(buffer_.get(), sizeof(gfx::WorldVertex));
  if (drawnCells_ > 0) device.drawPrimitive(gfx::Primitive::TriangleList, 0, 2 * static_cast<uint32_t>(drawnCells_));
}

// Uses the names kept from setup and leaves the phase and current image alone, so the animation
// carries on. After release() the names are gone and this would load no images; setup is needed
// then.
void WaterSurface::restore(gfx::GraphicsDevice& device) {
  buffer_ = device.createVertexBuffer(kWaterBufferVertices * sizeof(gfx::WorldVertex), gfx::kFvfWorldQuad);
  for (auto& t : frameTextures_) t.reset();
  loadFrames(device);
}

void WaterSurface::release() {
  for (auto& t : frameTextures_) t.reset();
  frameNames_.clear();
  buffer_.reset();
}

}  // namespace floeplay
