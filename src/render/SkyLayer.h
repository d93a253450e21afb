// A flat, tiled, scrolling cloud layer that follows the camera: a 3 x 3 grid of 6000-unit cells, most opaque in
// the middle and fading to nothing at the rim, sloping down away from the viewer.
#pragma once

#include <memory>

#include "platform/gfx/GraphicsDevice.h"
#include "render/MotionFrame.h"

namespace floeplay {

constexpr int kSkyCells = 9;
constexpr int kSkyVertices = kSkyCells * 6;       // two triangles a cell
constexpr int kSkyCutSteps = 204;                 // where a cell may be cut across (see SkyLayer::draw)
constexpr int kSkyDrawnVertices = kSkyCells * 9;  // a cut cell is drawn as three triangles

// Off: every sky draw draws all cells (to compare frames with and without the cut).
void setSkyCellCulling(bool on);
// On (the default): two layers are drawn in one draw where the device can lay textures; off, one draw each (to
// compare frames and costs).
void setSkyOnePass(bool on);
bool skyOnePass();

class SkyLayer {
 public:
  // speedU, speedV: texture offset change per second; tiling: texture repeats across the layer. The scene passes a
  // fourth number that the layer does not use.
  void setup(float speedU, float speedV, float tiling, float unused = 0);
  // Rebuilds the geometry around the camera, then advances the offsets.
  void update(const MotionFrame& camera, float dt);
  void draw(gfx::GraphicsDevice& device);
  // The same picture when the far sea plane is drawn next from `camera`: the cells, and the far parts of cells,
  // that the far plane paints over are left out.
  void draw(gfx::GraphicsDevice& device, const MotionFrame& camera);
  // This layer with `over` laid on it, in one draw: the picture of this layer's draw and then over's, both updated
  // from the same camera, with the same cells left out. False, drawing nothing, where the device cannot lay
  // textures (or could not when the layer was restored).
  bool drawWith(gfx::GraphicsDevice& device, const SkyLayer& over, const MotionFrame& camera);
  // Re-creates the vertex buffer and reloads "clouds.tga".
  void restore(gfx::GraphicsDevice& device);
  void release();

  float scrollU = 0, scrollV = 0;
  float speedU = 0, speedV = 0;
  float tiling = 1;

  const gfx::WorldVertex* vertices() const { return vertices_; }

 private:
  void drawTriangles(gfx::GraphicsDevice& device, const gfx::WorldVertex* vertices, int triangles);
  void setStates(gfx::GraphicsDevice& device);

  gfx::WorldVertex vertices_[kSkyVertices] = {};
  gfx::WorldVertex shown_[kSkyDrawnVertices] = {};  // what a cut draw keeps
  gfx::WorldVertex2 paired_[kSkyVertices] = {};     // with another layer's coordinates, for drawWith
  gfx::WorldVertex2 pairedShown_[kSkyDrawnVertices] = {};
  std::unique_ptr<gfx::VertexBuffer> buffer_, pairBuffer_;
  std::unique_ptr<gfx::Texture> texture_;
};

}  // namespace floeplay
