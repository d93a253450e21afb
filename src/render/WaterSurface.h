// The sea: an animated, wavy, translucent surface near the camera over an opaque flat plane that reaches the
// horizon. Both follow the camera and share one looping sequence of water images.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/Color4.h"
#include "core/Vec3.h"
#include "platform/gfx/GraphicsDevice.h"
#include "render/MotionFrame.h"

namespace floeplay {

constexpr int kWaterMaxFrames = 101;
constexpr int kWaterMaxCells = 4000;
constexpr int kWaterBufferVertices = kWaterMaxCells * 6;  // 24 000 world-quad vertices, 576 000 bytes
constexpr float kSeaLevel = -200.0f;

class WaterSurface {
 public:
  // Stores the parameters, builds the frame names "%s%d.%s", creates the vertex buffer and loads the images.
  void setup(const char* base, const char* extension, int frameCount, float amplitude, float wavelengthX,
             float wavelengthZ, float tiling, gfx::GraphicsDevice& device);
  void update(float dt);
  // Sea height at a world point.
  float height(float x, float z) const;
  void drawFarPlane(const MotionFrame& camera, gfx::GraphicsDevice& device);
  // Whether the far plane drawn from `camera` is certain to cover every pixel of the flat convex polygon with these
  // corners: every corner lies below the sea and the camera above it, and the sea point on the line of sight to
  // each corner lies well inside the far plane and in front of the near plane. The polygon's picture then falls
  // inside the far plane's, so whatever is drawn there before the far plane is painted over.
  static bool farPlaneCovers(const MotionFrame& camera, const Vec3* corners, int count, float nearPlane);
  void drawSurface(const MotionFrame& camera, gfx::GraphicsDevice& device);
  void restore(gfx::GraphicsDevice& device);
  void release();

  const std::vector<std::string>& frameNames() const { return frameNames_; }
  // The cells the last drawSurface made, and of those the ones it drew (all but those wholly out of view).
  int cellCount() const { return cellCount_; }
  int drawnCellCount() const { return drawnCells_; }

  int currentFrame = 0;
  float frameTimer = 0;  // seconds since the last image change
  float amplitude = 0;
  float wavelengthX = 1, wavelengthZ = 1;
  float tiling = 1;  // texture repeats per 10 000 world units
  Vec3 phase;        // only x and z are used
  float extentX = 10000, extentZ = 10000;

 private:
  void loadFrames(gfx::GraphicsDevice& device);
  void writePatch(gfx::WorldVertex* out, float camX, float camZ, float x0, float x1, float z0, float z1, float size);

  std::vector<std::string> frameNames_;
  std::unique_ptr<gfx::Texture> frameTextures_[kWaterMaxFrames];
  std::unique_ptr<gfx::VertexBuffer> buffer_;
  int cellCount_ = 0;
  int drawnCells_ = 0;
};

}  // namespace floeplay
