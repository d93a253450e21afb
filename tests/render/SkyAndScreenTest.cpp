#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "platform/gfx/RecordingDevice.h"
#include "render/MediaFixture.h"
#include "render/ScreenQuad.h"
#include "render/ScreenScale.h"
#include "render/SkyLayer.h"

namespace floeplay {
namespace {

using gfx::RenderState;
using gfx::StageState;

TEST(SkyLayerTest, FadesFromTheMiddleToTheRimAndSlopesAway) {
  SkyLayer sky;
  sky.setup(0.03f, 0.02f, 6, 300);
  MotionFrame cam;
  cam.position.set(100, -140, 200);
  sky.update(cam, 0);
  for (int i = 0; i < kSkyVertices; ++i) {
    const gfx::WorldVertex& v = sky.vertices()[i];
    const float gx = v.x - 100, gz = v.z - 200;
    const uint32_t channel = v.color & 0xFF;
    EXPECT_EQ(v.color >> 24, channel);
    if (std::fabs(gx) == 9000 || std::fabs(gz) == 9000) {
      EXPECT_EQ(channel, 0u) << gx << "," << gz;
    } else if (std::fabs(gx) == 3000 && std::fabs(gz) == 3000) {
      EXPECT_EQ(channel, 204u);  // e = 0.33 < 0.35 becomes 0.2
    }
    EXPECT_FLOAT_EQ(v.y, -140 + 500 - v.z * 0.125f);
  }
  // First cell: c = 0, r = 0, first triangle (x0, z0), (x1, z0), (x0, z1).
  EXPECT_FLOAT_EQ(sky.vertices()[0].x, -8900);
  EXPECT_FLOAT_EQ(sky.vertices()[1].x, -2900);
  EXPECT_FLOAT_EQ(sky.vertices()[2].z, -2800);
  // Second cell is the next row (r) of the first column.
  EXPECT_FLOAT_EQ(sky.vertices()[6].z, -2800);
}

TEST(SkyLayerTest, OffsetsAdvanceAfterTheRebuildAndWrap) {
  SkyLayer sky;
  sky.setup(-1, 3, 4);
  MotionFrame cam;
  sky.update(cam, 0.5f);
  EXPECT_FLOAT_EQ(sky.scrollU, 1.5f);
  EXPECT_FLOAT_EQ(sky.scrollV, 1.5f);
  const float uBefore = sky.vertices()[0].u;
  sky.update(cam, 0.5f);
  EXPECT_FLOAT_EQ(sky.vertices()[0].u - uBefore, 1.5f);  // the rebuild used the offset of the previous update
}

TEST(SkyLayerTest, DrawsEighteenTrianglesWithModulate2xAndRestoresModulate) {
  gfx::RecordingDevice device;
  testing::MediaFixture media;
  SkyLayer sky;
  sky.setup(0, 0, 1);
  sky.restore(device);
  MotionFrame cam;
  sky.update(cam, 0);
  sky.draw(device);
  ASSERT_EQ(device.draws().size(), 1u);
  const gfx::DrawRecord& d = device.draws()[0];
  EXPECT_EQ(d.type, gfx::Primitive::TriangleList);
  EXPECT_EQ(d.primitiveCount, 18u);
  EXPECT_EQ(d.vertexCount(), 54u);
  EXPECT_EQ(d.stageState(0, StageState::ColorOp), gfx::kOpModulate2x);
  EXPECT_EQ(d.renderState(RenderState::ZEnable), 0u);
  EXPECT_EQ(d.renderState(RenderState::AlphaBlendEnable), 1u);
  EXPECT_EQ(device.stageState(0, StageState::ColorOp), gfx::kOpModulate);
  EXPECT_EQ(device.stageState(0, StageState::AlphaOp), gfx::kOpModulate);
  EXPECT_EQ(device.renderState(RenderState::ZEnable), 0u);  // left off for the caller to restore
}

// Far along +z the layer slopes below the sea; the cells whose every corner lies there, seen from a camera above
// the sea, are left to the far plane that follows, and a cell whose far part lies there is cut across (three
// triangles in place of two). What is kept is drawn as it stands.
TEST(SkyLayerTest, LeavesOutWhatTheFarSeaPaintsOver) {
  gfx::RecordingDevice device;
  testing::MediaFixture media;
  SkyLayer sky;
  sky.setup(0, 0, 1);
  sky.restore(device);
  MotionFrame cam;
  cam.position.set(0, -140, 6000);  // the far row (z 9000 to 15000) lies below the sea, the middle row in part
  sky.update(cam, 0);
  sky.draw(device, cam);
  ASSERT_EQ(device.draws().size(), 1u);
  const gfx::DrawRecord& d = device.draws()[0];
  ASSERT_EQ(d.primitiveCount, 15u);
  for (int column = 0; column < 3; ++column) {
    const uint32_t first = static_cast<uint32_t>(column * 15);
    // The near cell whole.
    for (int k = 0; k < 6; ++k) {
      const auto v = d.vertex<gfx::WorldVertex>(first + static_cast<uint32_t>(k));
      EXPECT_EQ(std::memcmp(&v, &sky.vertices()[column * 18 + k], sizeof v), 0) << column << "," << k;
    }
    // The middle cell keeps its near corners and is cut across at one depth between its near and far edges.
    const gfx::WorldVertex* cell = sky.vertices() + column * 18 + 6;
    for (int k = 0; k < 2; ++k) {
      const auto v = d.vertex<gfx::WorldVertex>(first + 6 + static_cast<uint32_t>(k));
      EXPECT_EQ(std::memcmp(&v, &cell[k], sizeof v), 0) << column << "," << k;
    }
    const float cutZ = d.vertex<gfx::WorldVertex>(first + 8).z;
    EXPECT_GT(cutZ, cell[0].z);
    EXPECT_LT(cutZ, cell[2].z);
    for (uint32_t k : {11u, 14u}) EXPECT_FLOAT_EQ(d.vertex<gfx::WorldVertex>(first + k).z, cutZ) << column;
  }
  // Further back, nothing lies below the sea and all nine cells are drawn.
  cam.position.set(0, -140, -6000);
  sky.update(cam, 0);
  sky.draw(device, cam);
  EXPECT_EQ(device.draws().at(1).primitiveCount, 18u);
  // Without the cut, all nine as well.
  cam.position.set(0, -140, 6000);
  sky.update(cam, 0);
  setSkyCellCulling(false);
  sky.draw(device, cam);
  setSkyCellCulling(true);
  EXPECT_EQ(device.draws().at(2).primitiveCount, 18u);
}

// A device that lays textures: the pair of layers goes in one draw carrying both layers' coordinates, and keeps
// exactly the triangles that each layer's own draw keeps, whether cells are cut, all kept or the cut is off. A
// device that cannot lay textures gets nothing from drawWith (the layers are then drawn one by one).
TEST(SkyLayerTest, APairInOneDrawKeepsEachLayersTriangles) {
  struct LayeringDevice : gfx::RecordingDevice {
    bool canLayerTextures() const override { return true; }
  };
  LayeringDevice device;
  testing::MediaFixture media;
  SkyLayer under, over;
  under.setup(0.03f, 0.02f, 6, 300);
  over.setup(-0.012f, 0.015f, 4, 250);
  under.restore(device);
  over.restore(device);
  struct Case {
    const char* name;
    float z;
    bool culling;
  };
  const Case cases[] = {{"cut", 6000, true}, {"all kept", -6000, true}, {"no cut", 6000, false}};
  for (const Case& c : cases) {
    MotionFrame cam;
    cam.position.set(0, -140, c.z);
    under.update(cam, 0.7f);
    over.update(cam, 0.7f);
    setSkyCellCulling(c.culling);
    const size_t first = device.draws().size();
    under.draw(device, cam);
    over.draw(device, cam);
    ASSERT_TRUE(under.drawWith(device, over, cam)) << c.name;
    setSkyCellCulling(true);
    ASSERT_EQ(device.draws().size(), first + 3) << c.name;
    const gfx::DrawRecord &a = device.draws()[first], &b = device.draws()[first + 1], &pair = device.draws()[first + 2];
    ASSERT_EQ(pair.primitiveCount, a.primitiveCount) << c.name;
    ASSERT_EQ(pair.stride, sizeof(gfx::WorldVertex2));
    for (uint32_t i = 0; i < pair.vertexCount(); ++i) {
      const auto p = pair.vertex<gfx::WorldVertex2>(i);
      const auto va = a.vertex<gfx::WorldVertex>(i), vb = b.vertex<gfx::WorldVertex>(i);
      const gfx::WorldVertex first{p.x, p.y, p.z, p.color, p.u, p.v};
      EXPECT_EQ(std::memcmp(&first, &va, sizeof va), 0) << c.name << " " << i;
      EXPECT_TRUE(p.x == vb.x && p.y == vb.y && p.z == vb.z && p.color == vb.color) << c.name << " " << i;
      EXPECT_EQ(p.u2, vb.u) << c.name << " " << i;
      EXPECT_EQ(p.v2, vb.v) << c.name << " " << i;
    }
    EXPECT_EQ(pair.state.fvf, gfx::kFvfWorldQuad2);
    EXPECT_EQ(pair.renderState(RenderState::SrcBlend), gfx::kBlendOne);
    EXPECT_EQ(pair.renderState(RenderState::DestBlend), gfx::kBlendInvSrcAlpha);
    EXPECT_EQ(pair.stageState(0, StageState::ColorOp), gfx::kOpModulate2x);
    EXPECT_EQ(pair.stageState(0, StageState::AlphaOp), gfx::kOpModulate);
    EXPECT_EQ(pair.stageState(1, StageState::ColorOp), gfx::kOpLayerOver);
    EXPECT_EQ(pair.stageState(1, StageState::AlphaOp), gfx::kOpLayerOver);
    EXPECT_EQ(pair.stageState(1, StageState::TexCoordIndex), 1u);
    EXPECT_EQ(pair.state.texture[0], a.state.texture[0]);
    EXPECT_EQ(pair.state.texture[1], b.state.texture[0]);
    // Stage 1 is left as the other draws expect it.
    EXPECT_EQ(device.stageState(1, StageState::ColorOp), gfx::kOpDisable);
    EXPECT_EQ(device.stageState(1, StageState::AlphaOp), gfx::kOpDisable);
  }

  gfx::RecordingDevice plain;
  under.restore(plain);
  over.restore(plain);
  EXPECT_FALSE(under.drawWith(plain, over, MotionFrame{}));
  EXPECT_TRUE(plain.draws().empty());
}

TEST(ScreenQuadTest, CoversTheWholeFourByThreeScreen) {
  gfx::RecordingDevice device(1024, 768);
  setScreenScaleFromWidth(1024);
  EXPECT_FLOAT_EQ(screenScale().x, 1.024f);
  EXPECT_FLOAT_EQ(screenScale().y, 1.024f);
  testing::MediaFixture media;
  overlayTextures().releaseAll();
  ScreenQuad q;
  Color4 white;
  white.set(255, 255, 255, 255);
  q.setup(500, 375, 500, 375, 0.9f, "intro.jpg", white, gfx::kFilterLinear, gfx::kFilterLinear, gfx::kFilterLinear, 1,
          TextureFormat::R8G8B8, device);
  q.draw(device);
  ASSERT_EQ(device.draws().size(), 1u);
  const gfx::DrawRecord& d = device.draws()[0];
  const auto tl = d.vertex<gfx::ScreenVertex>(0), br = d.vertex<gfx::ScreenVertex>(3);
  EXPECT_FLOAT_EQ(tl.x, 0);
  EXPECT_FLOAT_EQ(tl.y, 0);
  EXPECT_FLOAT_EQ(br.x, 1024);
  EXPECT_FLOAT_EQ(br.y, 768);
  EXPECT_FLOAT_EQ(tl.u, 0.001f);
  EXPECT_FLOAT_EQ(br.v, 0.999f);
  EXPECT_FLOAT_EQ(tl.z, 0.9f);
  EXPECT_EQ(d.state.fvf, gfx::kFvfScreenQuad);
  EXPECT_EQ(d.renderState(RenderState::AlphaBlendEnable), 1u);
  EXPECT_EQ(device.renderState(RenderState::AlphaBlendEnable), 0u);
  EXPECT_EQ(device.renderState(RenderState::ZEnable), 1u);
  overlayTextures().releaseAll();
}

}  // namespace
}  // namespace floeplay
