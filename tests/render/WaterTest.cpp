/*
 * Drives the water through a recording device and reads the vertices and states back from the
 * recorded draws. The near surface is a fixed set of cells placed around the camera, six vertices
 * each, with heights and texture coordinates taken from world positions; culling may drop cells
 * but must not reorder them. Behind it lies a far plane drawn as an opaque backdrop, and the last
 * test checks when that plane is sure to hide a polygon drawn earlier.
 */
#include "render/WaterSurface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <numbers>
#include <vector>

#include "core/TrigTable.h"
#include "platform/gfx/RecordingDevice.h"
#include "render/MediaFixture.h"
#include "render/ViewVolume.h"

namespace floeplay {
namespace {

class WaterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    trigTable().build();
    // These values yield the twenty images water1_0.tga to water1_19.tga and 60 texture repeats
    // per 10 000 world units, which the tests below rely on.
    water.setup("water1_", "tga", 20, 5, 20, 20, 60, device);
  }
  testing::MediaFixture media;
  gfx::RecordingDevice device;
  WaterSurface water;
};

TEST_F(WaterTest, HeightsMoveAroundTheSeaLevel) {
  EXPECT_FLOAT_EQ(water.height(0, 0), -200);
  // Both start on the wrong side of the expected range, so the first sample replaces them.
  float lo = 0, hi = -1000;
  for (int i = 0; i < 500; ++i) {
    const float h = water.height(i * 7.3f, i * 3.1f);
    lo = std::min(lo, h);
    hi = std::max(hi, h);
  }
  EXPECT_GE(lo, -210);
  EXPECT_LE(hi, -190);
  EXPECT_EQ(water.frameNames().front(), "water1_0.tga");
  EXPECT_EQ(water.frameNames().back(), "water1_19.tga");
}

TEST_F(WaterTest, ImagesAdvanceAtMostOnePerUpdateAndPhaseWraps) {
  water.update(0.1f);
  EXPECT_EQ(water.currentFrame, 1);
  for (int i = 0; i < 19; ++i) water.update(0.1f);
  EXPECT_EQ(water.currentFrame, 0);
  // 20 x 2 pi is about 125.664, so the phase is 0.064 short of the wrap and one short update must
  // carry it over.
  water.phase.x = 125.6f;
  water.update(0.01f);
  EXPECT_LT(water.phase.x, 1.0f);  // past 20 x 2 pi it starts again near 0
}

TEST_F(WaterTest, SurfaceIsTwoHundredSeventySixCellsAroundTheCamera) {
  MotionFrame cam;
  cam.position.set(1000, -140, 2000);
  water.drawSurface(cam, device);
  EXPECT_EQ(water.cellCount(), 276);
  ASSERT_EQ(device.draws().size(), 1u);
  const gfx::DrawRecord& d = device.draws()[0];
  // Two triangles for each of the 276 cells.
  EXPECT_EQ(d.primitiveCount, 552u);
  EXPECT_EQ(d.stageState(0, gfx::StageState::AlphaOp), gfx::kOpSelectArg1);
  // The fine patch (the last 200 cells) spans world x 0..2000 and z 2000..3000.
  float minX = FLT_MAX, maxX = -FLT_MAX, minZ = FLT_MAX, maxZ = -FLT_MAX;
  // The 76 coarse cells come first in the buffer, so the fine patch starts at vertex 76 x 6 = 456.
  for (uint32_t i = 76 * 6; i < 276 * 6; ++i) {
    const auto v = d.vertex<gfx::WorldVertex>(i);
    minX = std::min(minX, v.x);
    maxX = std::max(maxX, v.x);
    minZ = std::min(minZ, v.z);
    maxZ = std::max(maxZ, v.z);
    EXPECT_FLOAT_EQ(v.y, water.height(v.x, v.z));
    // The coordinate follows world x and not the camera, so the image stays in place as the camera
    // moves: x = 2000 gives u = 12.
    EXPECT_FLOAT_EQ(v.u, v.x / 10000.0f * 60);
  }
  EXPECT_FLOAT_EQ(minX, 0);
  EXPECT_FLOAT_EQ(maxX, 2000);
  EXPECT_FLOAT_EQ(minZ, 2000);
  EXPECT_FLOAT_EQ(maxZ, 3000);
}

TEST_F(WaterTest, InViewOnlyTheCellsOutOfViewAreLeftOutAndTheRestKeepTheirOrder) {
  MotionFrame cam;
  cam.position.set(1000, -140, 2000);
  // Splits a draw into cells of 18 floats, three for each of six vertices, so that whole cells can
  // be compared. No update runs between the two draws, so the heights stay the same and exact
  // comparison works.
  const auto cellsOf = [](const gfx::DrawRecord& d) {
    std::vector<std::vector<float>> cells;
    for (uint32_t c = 0; c < d.vertexCount() / 6; ++c) {
      std::vector<float> cell;
      for (uint32_t i = 0; i < 6; ++i) {
        const auto v = d.vertex<gfx::WorldVertex>(c * 6 + i);
        cell.insert(cell.end(), {v.x, v.y, v.z});
      }
      cells.push_back(cell);
    }
    return cells;
  };
  // With no culling volume set, this draw holds every cell and serves as the reference.
  water.drawSurface(cam, device);
  const std::vector<std::vector<float>> all = cellsOf(device.draws().at(0));
  ASSERT_EQ(all.size(), 276u);
  // The eye at the camera, looking along +z, an 800 x 600 picture.
  const float eye[3] = {1000, -140, 2000}, at[3] = {1000, -140, 2001}, up[3] = {0, 1, 0};
  const ViewVolume volume(matrixLookAtLH(eye, at, up),
                          matrixPerspectiveFovLH(float(std::numbers::pi / 4), 4.0f / 3, 20, 10000), 800, 600);
  std::vector<std::vector<float>> expected;
  for (const std::vector<float>& cell : all) {
    // An inside-out box, so the first vertex sets both corners.
    Vec3 lo{FLT_MAX, FLT_MAX, FLT_MAX}, hi{-FLT_MAX, -FLT_MAX, -FLT_MAX};
    for (size_t i = 0; i < cell.size(); i += 3) {
      lo = {std::min(lo.x, cell[i]), std::min(lo.y, cell[i + 1]), std::min(lo.z, cell[i + 2])};
      hi = {std::max(hi.x, cell[i]), std::max(hi.y, cell[i + 1]), std::max(hi.z, cell[i + 2])};
    }
    if (!volume.boxOutside(Matrix4::identity(), lo, hi)) expected.push_back(cell);
  }
  // The cells beside and behind the camera are out of view, most of those ahead are in it.
  EXPECT_LT(expected.size(), 200u);
  // Together these bounds keep the test from passing when culling drops nothing or nearly
  // everything.
  EXPECT_GT(expected.size(), 50u);
  // Without this, the first recorded draw would still be the unculled one.
  device.clearRecord();
  {
    CullingScope culling(&volume);
    water.drawSurface(cam, device);
  }
  // The full count does not change with culling; only the drawn count falls.
  EXPECT_EQ(water.cellCount(), 276);
  EXPECT_EQ(water.drawnCellCount(), static_cast<int>(expected.size()));
  EXPECT_EQ(cellsOf(device.draws().at(0)), expected);
}

TEST_F(WaterTest, FarPlaneIsAnOpaqueBackdrop) {
  MotionFrame cam;
  cam.position.set(10, -140, 20);
  water.drawFarPlane(cam, device);
  const gfx::DrawRecord& d = device.draws().at(0);
  EXPECT_EQ(d.renderState(gfx::RenderState::AlphaBlendEnable), 0u);
  EXPECT_EQ(d.renderState(gfx::RenderState::ZEnable), 0u);
  const auto v1 = d.vertex<gfx::WorldVertex>(1);
  // The plane reaches 10 000 units from the camera on each axis: 10 + 10 000 and 20 - 10 000.
  EXPECT_FLOAT_EQ(v1.x, 10010);
  EXPECT_FLOAT_EQ(v1.z, -9980);
  EXPECT_FLOAT_EQ(v1.v, 30);
  // Reads the device's state after the draw, not the one recorded with it: depth testing must be
  // on again for what follows.
  EXPECT_EQ(device.renderState(gfx::RenderState::ZEnable), 1u);
}

// Whether the far plane certainly paints over a flat polygon drawn before it. The camera is 60 units above the sea
// at the origin, looking toward +z; the polygons are squares of side 200 around a point.
TEST(FarPlaneCoverTest, CoversOnlyWhatLiesBelowTheSeaWellInsideTheRimAndInFront) {
  struct Case {
    const char* what;
    Vec3 eye, forward, centre;
    bool covered;
  };
  // What matters is where the line from the eye to the polygon crosses the sea at -200. In the
  // first case the eye is 60 above it and the polygon 860 below the eye, so the line crosses at
  // 60/860 of the way, z = 558, well within 10 000. At height -230 and z = 100 000 it crosses at
  // 60/90, z = 66 667, past the rim.
  const Case cases[] = {
      {"far below the sea, straight ahead", {0, -140, 0}, {0, 0, 1}, {0, -1000, 8000}, true},
      {"just above the sea", {0, -140, 0}, {0, 0, 1}, {0, -190, 8000}, false},
      {"the sea point past the far rim", {0, -140, 0}, {0, 0, 1}, {0, -230, 100000}, false},
      {"the sea point past the side rim", {0, -140, 0}, {0, 0, 1}, {-200000, -1000, 8000}, false},
      {"behind the camera", {0, -140, 0}, {0, 0, 1}, {0, -1000, -8000}, false},
      {"ahead of a camera turned back", {0, -140, 0}, {0, 0, -1}, {0, -1000, 8000}, false},
      {"a camera below the sea", {0, -260, 0}, {0, 0, 1}, {0, -1000, 8000}, false},
      {"a camera on the rocket, high up", {0, 400, 0}, {0, -0.3f, 1}, {2000, -3000, 6000}, true},
  };
  for (const Case& c : cases) {
    MotionFrame cam;
    cam.position = c.eye;
    cam.forward = c.forward;
    const Vec3 corners[4] = {{c.centre.x - 100, c.centre.y, c.centre.z - 100},
                             {c.centre.x + 100, c.centre.y, c.centre.z - 100},
                             {c.centre.x - 100, c.centre.y, c.centre.z + 100},
                             {c.centre.x + 100, c.centre.y, c.centre.z + 100}};
    // The function is static, so no water has to be set up for this check.
    EXPECT_EQ(WaterSurface::farPlaneCovers(cam, corners, 4, 20), c.covered) << c.what;
  }
}

}  // namespace
}  // namespace floeplay
