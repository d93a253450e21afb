/*
 * Follows a sprite from its frame names and cache slots through its timed updates to the vertices
 * and states it hands to a recording device. Updates drive animation, fading, growth and drift,
 * and the first two can hide the sprite for good. The sprite texture cache and the memory of the
 * last bound texture outlive a single sprite, so tests that depend on them reset them first.
 */
#include "render/Sprite.h"

#include <gtest/gtest.h>

#include "core/TrigTable.h"
#include "platform/gfx/RecordingDevice.h"
#include "render/MediaFixture.h"
#include "render/TextureCache.h"

namespace floeplay {
namespace {

using gfx::RenderState;
using gfx::StageState;

// Gives a sprite at (1, 2, 3) with half sizes 10 and 5 and colour 255, 128, 64 with alpha 200. The
// run 5, 6, 4, 5 is source blend, destination blend, alpha operation and colour operation, as the
// oriented draw test reads them back.
Sprite makeSprite(int frames, float duration, float loops, float alphaRate = 0, const char* base = "star") {
  Sprite s;
  s.setup(1, 2, 3, 10, 5, base, "tga", 5, 6, 4, 5, 255, 128, 64, 200, 0, 0, 0, alphaRate, frames, duration, loops, 0, 0,
          0, 0, 0, 1);
  return s;
}

TEST(SpriteTest, FrameNames) {
  // A single frame takes the base name without a number; a sequence numbers its frames from 0.
  EXPECT_EQ(makeSprite(1, 1, 1).frameNames(), std::vector<std::string>{"star.tga"});
  const Sprite seq = makeSprite(7, 0.1f, 1, 0, "bengal_");
  ASSERT_EQ(seq.frameNames().size(), 7u);
  EXPECT_EQ(seq.frameNames().front(), "bengal_0.tga");
  EXPECT_EQ(seq.frameNames().back(), "bengal_6.tga");
}

TEST(SpriteTest, SlotsFollowTheFirstFrameInTheCache) {
  spriteTextures().releaseAll();
  gfx::RecordingDevice device;
  {
    testing::MediaFixture media;
    spriteTextures().loadDefault("other.tga", device);  // takes slot 0
    Sprite s = makeSprite(3, 0.1f, 1, 0, "exp_");
    // Before loading, the first name is not in the cache, so its slot is the next free one, 1, and
    // the others count on from it. Loading the frames in order with nothing in between makes that
    // forecast come true.
    EXPECT_EQ(s.frameSlots(), (std::vector<int>{1, 2, 3}));  // where the sequence will go when loaded next
    s.reload(device);
    EXPECT_EQ(s.frameSlots(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(spriteTextures().find("exp_2.tga"), 3);
  }
  spriteTextures().releaseAll();
}

TEST(SpriteTest, LoopsRunOutAtTheThirdFrameChange) {
  Sprite once = makeSprite(3, 0.1f, 1);
  int updates = 0;
  // The cap of 1000 updates keeps the loop finite if the sprite never hides.
  while (once.visible && updates < 1000) {
    once.update(0.01f);
    ++updates;
  }
  // Three frame changes of a little over 0.1 s each.
  EXPECT_GE(updates, 30);
  EXPECT_LE(updates, 36);

  Sprite forever = makeSprite(3, 0.1f, 9999);
  for (int i = 0; i < 2000; ++i) forever.update(0.01f);
  EXPECT_TRUE(forever.visible);
}

TEST(SpriteTest, FadesOutAndNeverShrinksBelowTheFloor) {
  Sprite s = makeSprite(1, 10, 9999, -3000);
  s.setGrowth(-100, 0);
  // One step takes alpha to 200 - 3000 * 0.1 = -100, which hides the sprite. The width still
  // changes in that same step: 10 - 100 * 0.1 = 0 is raised to the floor of 0.01.
  s.update(0.1f);
  EXPECT_FALSE(s.visible);
  EXPECT_FLOAT_EQ(s.halfWidth, 0.01f);
  EXPECT_FLOAT_EQ(s.halfHeight, 5);
  // An invisible sprite is not updated any more.
  const float hh = s.halfHeight;
  s.setGrowth(0, 100);
  s.update(0.1f);
  EXPECT_FLOAT_EQ(s.halfHeight, hh);
}

TEST(SpriteTest, DriftMovesBeforeDamping) {
  Sprite s;
  s.setup(0, 0, 0, 1, 1, "star", "tga", 5, 6, 4, 4, 255, 255, 255, 255, 0, 0, 0, 0, 1, 1, 9999, 2, 0, 0, 100, 0.5f, 0);
  s.update(0.1f);
  // The direction (2, 0, 0) is normalised, so the step is 100 * 0.1 = 10 rather than 20; damping
  // then leaves 100 - 100 * 0.5 * 0.1 = 95.
  EXPECT_NEAR(s.frame.position.x, 10, 1e-4);
  EXPECT_NEAR(s.frame.moveSpeed, 95, 1e-4);
}

TEST(SpriteTest, OrientedDrawSetsStatesAndCornersInStripOrder) {
  trigTable().build();
  gfx::RecordingDevice device;
  forgetLastSpriteTexture();
  Sprite s = makeSprite(1, 1, 1);
  s.billboard = 0;
  s.drawOriented(device);
  ASSERT_EQ(device.draws().size(), 1u);
  const gfx::DrawRecord& d = device.draws()[0];
  EXPECT_EQ(d.type, gfx::Primitive::TriangleStrip);
  EXPECT_EQ(d.primitiveCount, 2u);
  EXPECT_EQ(d.renderState(RenderState::ZEnable), 1u);
  EXPECT_EQ(d.renderState(RenderState::ZWriteEnable), 1u);
  EXPECT_EQ(d.renderState(RenderState::SrcBlend), 5u);
  EXPECT_EQ(d.renderState(RenderState::DestBlend), 6u);
  EXPECT_EQ(d.stageState(0, StageState::AlphaOp), 4u);
  EXPECT_EQ(d.stageState(0, StageState::ColorOp), 5u);
  // Fresh frame: right is +x, up is +y.
  const auto v0 = d.vertex<gfx::WorldVertex>(0), v1 = d.vertex<gfx::WorldVertex>(1), v2 = d.vertex<gfx::WorldVertex>(2),
             v3 = d.vertex<gfx::WorldVertex>(3);
  // Corners run +right +up, -right +up, +right -up, -right -up. From the centre (1, 2) that gives
  // x = 1 + 10 and 1 - 10, y = 2 + 5 and 2 - 5.
  EXPECT_FLOAT_EQ(v0.x, 11);
  EXPECT_FLOAT_EQ(v0.y, 7);
  EXPECT_FLOAT_EQ(v1.x, -9);
  EXPECT_FLOAT_EQ(v2.y, -3);
  EXPECT_FLOAT_EQ(v3.x, -9);
  EXPECT_FLOAT_EQ(v3.y, -3);
  EXPECT_EQ(v0.u, 0);
  EXPECT_EQ(v1.u, 1);
  EXPECT_EQ(v2.v, 1);
  // The colour is packed as alpha, red, green, blue: 200 is C8, 255 is FF, 128 is 80 and 64 is 40.
  EXPECT_EQ(v0.color, 0xC8FF8040u);
}

TEST(SpriteTest, BillboardFacesTheCameraAndSkipsRepeatedBinds) {
  trigTable().build();
  spriteTextures().releaseAll();
  gfx::RecordingDevice device;
  testing::MediaFixture media;
  media.writeTga("textures/star.tga", 1, 1, 255, 255, 255, 255);
  Sprite a = makeSprite(1, 1, 1), b = makeSprite(1, 1, 1);
  a.reload(device);
  b.reload(device);
  MotionFrame cam;
  cam.position.set(1, 2, -100);  // straight behind along -z
  // A bind remembered from an earlier draw could suppress the first one and spoil the counts
  // below.
  forgetLastSpriteTexture();
  a.drawBillboard(cam, device);
  b.drawBillboard(cam, device);
  EXPECT_EQ(device.callsOf(gfx::CallKind::SetTexture).size(), 1u);
  // Facing -z is a half turn about an axis near (0.707, -0.707, 0): right becomes -y and up becomes -x.
  const auto v0 = device.draws()[0].vertex<gfx::WorldVertex>(0);
  // Corner 0 is centre + right * 10 + up * 5, so the half height now shifts x and the half width
  // shifts y.
  EXPECT_NEAR(v0.x, 1 - 5, 0.1);
  EXPECT_NEAR(v0.y, 2 - 10, 0.1);
  forgetLastSpriteTexture();
  a.drawBillboard(cam, device);
  EXPECT_EQ(device.callsOf(gfx::CallKind::SetTexture).size(), 2u);
  spriteTextures().releaseAll();
}

TEST(SpriteTest, HiddenOrDisabledSpriteDrawsNothing) {
  gfx::RecordingDevice device;
  Sprite s = makeSprite(1, 1, 1);
  s.enabled = 0;
  s.drawOriented(device);
  s.enabled = 1;
  s.visible = 0;
  s.drawOriented(device);
  // Either flag alone must stop the draw before it sets even a render state.
  EXPECT_TRUE(device.calls().empty());
}

}  // namespace
}  // namespace floeplay
