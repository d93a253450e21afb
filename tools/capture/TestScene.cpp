/*
 * Builds and draws a small repeatable scene: a lit, textured cube with a row of translucent quads
 * over it. The create step generates the texture, cube mesh and quad colours in code, and render
 * needs a create that returned true, since it draws from what that left in the members. Motion
 * comes from t alone. The cube is drawn first because blending mixes each quad with what is
 * already on the target.
 */
#include "TestScene.h"

#include <cmath>
#include <vector>

namespace floeplay::capture {

namespace {

constexpr int kTextureSize = 64;
// Four corners for each of the six faces rather than eight shared ones, because a corner needs a
// different normal on each face it touches.
constexpr int kCubeVertices = 24;
constexpr int kCubeIndices = 36;

// Writes only the four entries that turn, so it relies on a new Matrix4 being the identity, as
// rotationX does. With row vectors a positive angle turns +z towards +x.
Matrix4 rotationY(float a) {
  Matrix4 m;
  m.m[0][0] = std::cos(a);
  m.m[0][2] = -std::sin(a);
  m.m[2][0] = std::sin(a);
  m.m[2][2] = std::cos(a);
  return m;
}

Matrix4 rotationX(float a) {
  Matrix4 m;
  m.m[1][1] = std::cos(a);
  m.m[1][2] = std::sin(a);
  m.m[2][1] = -std::sin(a);
  m.m[2][2] = std::cos(a);
  return m;
}

// A two-colour checker with a red border, and its mip chain by 2x2 averages.
std::vector<std::vector<uint8_t>> checkerChain() {
  std::vector<std::vector<uint8_t>> chain;
  std::vector<uint8_t> top(kTextureSize * kTextureSize * 4);
  for (int y = 0; y < kTextureSize; ++y)
    for (int x = 0; x < kTextureSize; ++x) {
      uint8_t* p = &top[(y * kTextureSize + x) * 4];
      bool border = x < 4 || y < 4 || x >= kTextureSize - 4 || y >= kTextureSize - 4;
      // Cells are 8 texels wide, light where cell column and row add to an even number: texel (10,
      // 10) gives 1 + 1, light; (10, 20) gives 1 + 2, dark. The border wins over both.
      bool light = ((x / 8) + (y / 8)) % 2 == 0;
      p[0] = border ? 220 : light ? 240 : 60;
      p[1] = border ? 40 : light ? 240 : 90;
      p[2] = border ? 40 : light ? 230 : 160;
      p[3] = 255;
    }
  chain.push_back(std::move(top));
  for (int size = kTextureSize / 2; size >= 1; size /= 2) {
    // Fetched afresh each turn and not used after the push_back below, which may reallocate chain
    // and leave this reference dangling.
    const std::vector<uint8_t>& src = chain.back();
    int srcSize = size * 2;
    std::vector<uint8_t> dst(size * size * 4);
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x)
        for (int c = 0; c < 4; ++c) {
          int s = src[((2 * y) * srcSize + 2 * x) * 4 + c] + src[((2 * y) * srcSize + 2 * x + 1) * 4 + c] +
                  src[((2 * y + 1) * srcSize + 2 * x) * 4 + c] + src[((2 * y + 1) * srcSize + 2 * x + 1) * 4 + c];
          // Adding 2 rounds to nearest instead of down: 1, 1, 1 and 0 sum to 3 and give 1, not 0.
          dst[(y * size + x) * 4 + c] = static_cast<uint8_t>((s + 2) / 4);
        }
    chain.push_back(std::move(dst));
  }
  return chain;
}

}  // namespace

bool TestScene::create(gfx::GraphicsDevice& device) {
  using namespace gfx;
  auto chain = checkerChain();
  std::vector<ImageLevel> levels;
  int size = kTextureSize;
  for (const auto& l : chain) {
    // Each level points into chain, so chain must stay alive and unchanged until createTexture has
    // returned.
    levels.push_back({size, size, l.data()});
    size /= 2;
  }
  texture_ = device.createTexture(levels.data(), static_cast<int>(levels.size()));

  cube_ = device.createVertexBuffer(kCubeVertices * sizeof(MeshVertex), kFvfMesh);
  cubeIndices_ = device.createIndexBuffer(kCubeIndices);
  if (!texture_ || !cube_ || !cubeIndices_) return false;
  // Each face: normal, and the two axes spanning it, wound clockwise as seen from outside.
  struct Face {
    float n[3], u[3], v[3];
  };
  const Face faces[6] = {{{0, 0, -1}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}},
                         {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
                         {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}}};
  auto* v = static_cast<MeshVertex*>(cube_->lock());
  uint16_t* ix = cubeIndices_->lock();
  const float corner[4][2] = {{-1, 1}, {1, 1}, {-1, -1}, {1, -1}};  // top-left, top-right, bottom-left, ...
  for (int f = 0; f < 6; ++f) {
    const Face& face = faces[f];
    for (int k = 0; k < 4; ++k) {
      MeshVertex& m = v[f * 4 + k];
      float a = corner[k][0], b = corner[k][1];
      // Starts at the face centre and steps one unit along each axis, so the cube spans -1 to 1.
      // Face 0, corner 0 lands at (-1, 1, -1) with texture coordinates (0, 0).
      m.x = face.n[0] + a * face.u[0] + b * face.v[0];
      m.y = face.n[1] + a * face.u[1] + b * face.v[1];
      m.z = face.n[2] + a * face.u[2] + b * face.v[2];
      m.nx = face.n[0], m.ny = face.n[1], m.nz = face.n[2];
      m.u = (a + 1) * 0.5f;
      m.v = (1 - b) * 0.5f;
    }
    const uint16_t base = static_cast<uint16_t>(f * 4);
    // Both triangles run the same way round, which keeps the winding of the whole cube consistent.
    // Face 1 gets 4, 5, 6, 6, 5, 7.
    const uint16_t order[6] = {0, 1, 2, 2, 1, 3};
    for (int k = 0; k < 6; ++k) ix[f * 6 + k] = static_cast<uint16_t>(base + order[k]);
  }
  cube_->unlock();
  cubeIndices_->unlock();

  // Quad colours from the seed (the C library's recurrence, so every system agrees).
  uint32_t r = seed_;
  for (uint32_t& c : quadColors_) {
    r = r * 1103515245u + 12345u;
    // Drops the low 8 bits, which repeat with short periods in such a generator. Seed 1 gives r =
    // 0x41C67EA6, so the first colour is 0x8041C67E, about half opaque.
    uint32_t rgb = (r >> 8) & 0xFFFFFF;
    c = 0x80000000u | rgb;
  }
  return true;
}

void TestScene::render(gfx::GraphicsDevice& d, double t) {
  using namespace gfx;
  d.clear(kClearTarget | kClearZBuffer, 0xFF0099FF, 1.0f, 0);
  d.beginScene();

  const float w = static_cast<float>(d.backBufferWidth()), h = static_cast<float>(d.backBufferHeight());
  float eye[3] = {0, 1.5f, -6}, at[3] = {0, 0, 0}, up[3] = {0, 1, 0};
  d.setTransform(Transform::View, matrixLookAtLH(eye, at, up));
  d.setTransform(Transform::Projection, matrixPerspectiveFovLH(0.7853982f, w / h, 1.0f, 100.0f));
  float a = static_cast<float>(t);
  d.setTransform(Transform::World, matrixMultiply(rotationX(a * 0.7f), rotationY(a)));

  // The cube: a white key light from the upper left, a warm point light, grey ambient.
  Light key;
  key.type = kLightDirectional;
  key.diffuse = {0.6f, 0.6f, 0.6f, 1};
  key.direction = {0.5f, -0.6f, 0.6f};
  d.setLight(0, key);
  d.lightEnable(0, true);
  Light lamp;
  lamp.type = kLightPoint;
  lamp.diffuse = {1.0f, 0.6f, 0.2f, 1};
  lamp.position = {2.5f, 0.5f, -2.5f};
  lamp.range = 10;
  lamp.attenuation0 = 1;
  lamp.attenuation1 = 0.3f;
  d.setLight(1, lamp);
  d.lightEnable(1, true);
  d.setRenderState(RenderState::Ambient, 0xFF303040);
  Material m;
  m.diffuse = {1, 1, 1, 1};
  m.ambient = {1, 1, 1, 1};
  d.setMaterial(m);
  d.setRenderState(RenderState::Lighting, 1);
  d.setRenderState(RenderState::ZEnable, 1);
  d.setRenderState(RenderState::ZWriteEnable, 1);
  d.setRenderState(RenderState::AlphaBlendEnable, 0);
  d.setTexture(0, texture_.get());
  d.setTextureStageState(0, StageState::ColorOp, kOpModulate);
  d.setTextureStageState(0, StageState::ColorArg1, kArgTexture);
  d.setTextureStageState(0, StageState::ColorArg2, kArgDiffuse);
  d.setTextureStageState(0, StageState::MinFilter, kFilterLinear);
  d.setTextureStageState(0, StageState::MagFilter, kFilterLinear);
  d.setTextureStageState(0, StageState::MipFilter, kFilterLinear);
  d.setVertexFormat(kFvfMesh);
  d.setStreamSource(cube_.get(), sizeof(MeshVertex));
  d.setIndices(cubeIndices_.get());
  d.drawIndexedPrimitive(Primitive::TriangleList, 0, 0, kCubeIndices / 3);

  // The fan: translucent quads stepping across the lower part of the screen, each one over the last.
  d.setRenderState(RenderState::Lighting, 0);
  // With depth testing off, drawing order alone puts the quads over the cube and over one another.
  d.setRenderState(RenderState::ZEnable, 0);
  d.setRenderState(RenderState::ZWriteEnable, 0);
  d.setRenderState(RenderState::AlphaBlendEnable, 1);
  d.setRenderState(RenderState::SrcBlend, kBlendSrcAlpha);
  d.setRenderState(RenderState::DestBlend, kBlendInvSrcAlpha);
  d.setTexture(0, nullptr);
  d.setTextureStageState(0, StageState::ColorOp, kOpModulate);
  d.setTextureStageState(0, StageState::AlphaOp, kOpModulate);
  d.setTextureStageState(0, StageState::AlphaArg2, kArgDiffuse);
  d.setVertexFormat(kFvfScreenQuad);
  // Sizes are in thousandths of the width, so the fan scales with the frame. Centres are 120 apart
  // and quads 180 wide, so neighbours overlap by 60. At their lowest they stay 120 - 40 - 60 = 20
  // above the bottom edge.
  const float unit = w * 0.001f;
  for (int i = 0; i < kQuads; ++i) {
    float phase = static_cast<float>(t) * 0.8f + i * 0.5f;
    float cx = (140 + i * 120) * unit, cy = h - (120 + 40 * std::sin(phase)) * unit;
    float hw = 90 * unit, hh = 60 * unit;
    uint32_t c = quadColors_[i];
    ScreenVertex v[4] = {{cx - hw, cy - hh, 0.5f, 1, c, 0, 0},
                         {cx + hw, cy - hh, 0.5f, 1, c, 1, 0},
                         {cx - hw, cy + hh, 0.5f, 1, c, 0, 1},
                         {cx + hw, cy + hh, 0.5f, 1, c, 1, 1}};
    d.drawPrimitiveUp(Primitive::TriangleStrip, 2, v, sizeof(ScreenVertex));
  }
  d.setRenderState(RenderState::AlphaBlendEnable, 0);
  d.setRenderState(RenderState::ZEnable, 1);
  d.setRenderState(RenderState::ZWriteEnable, 1);
  d.endScene();
}

}  // namespace floeplay::capture
