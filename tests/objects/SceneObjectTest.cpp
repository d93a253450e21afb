// The scene-object base: what load attaches, where a new mesh waits, which attachments follow the object, when dead
// sprites go, what a hidden or retired object still does, and the order of a restore.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ModelFixtures.h"
#include "objects/SceneObject.h"
#include "platform/gfx/RecordingDevice.h"
#include "render/ActiveDevice.h"
#include "render/MediaFixture.h"
#include "render/TextureCache.h"

namespace floeplay {
namespace {

using gfx::CallKind;

// One triangle painted with "m.tga".
constexpr const char* kOneTriangle = R"(xof 0303txt 0032
Mesh tri {
  3;
  0.0; 0.0; 1.0;, 1.0; 0.0; 1.0;, 1.0; 1.0; 1.0;;
  1;
  3; 0, 2, 1;;
  MeshTextureCoords { 3; 0.0; 0.0;, 1.0; 0.0;, 1.0; 1.0;; }
  MeshMaterialList {
    1; 1; 0;;
    Material { 1.0; 1.0; 1.0; 1.0;; 0.0; 0.0; 0.0; 0.0;; 0.0; 0.0; 0.0;; TextureFilename { "m.tga"; } }
  }
}
)";

// Sprite images of distinct sizes, so the textures a restore creates tell which sprite asked for them.
constexpr int kSpriteSize1 = 2, kSpriteSize2 = 4, kSpriteSize3 = 8, kMeshTextureSize = 16;

class SceneObjectTest : public testing::ModelStoreTest {
 protected:
  void SetUp() override {
    ModelStoreTest::SetUp();
    add(testing::basicModel(), "basic.mdl");
    for (const char* name : {"xfiles/tree_1.x", "xfiles/TREE.X", "xfiles/rock.x"}) media.writeText(name, kOneTriangle);
    media.writeTga("xfiles/m.tga", kMeshTextureSize, kMeshTextureSize, 255, 255, 255, 255);
    media.writeTga("textures/one.tga", kSpriteSize1, kSpriteSize1, 255, 255, 255, 255);
    media.writeTga("textures/two.tga", kSpriteSize2, kSpriteSize2, 255, 255, 255, 255);
    media.writeTga("textures/three.tga", kSpriteSize3, kSpriteSize3, 255, 255, 255, 255);
    setActiveDevice(&device);
    meshStore().rebuild(&device);
    spriteTextures().releaseAll();
  }
  void TearDown() override {
    spriteTextures().releaseAll();
    meshStore().release();
    setActiveDevice(nullptr);
    ModelStoreTest::TearDown();
  }
  // A sprite of one image that lives `seconds` (a single pass of one frame), drifting along +x at 100 per second.
  static Sprite& addSprite(std::vector<std::unique_ptr<Sprite>>& list, const char* base, float seconds) {
    Sprite& s = SceneObject::appendSprite(list);
    s.setup(0, 0, 0, 5, 5, base, "tga", 5, 6, 4, 4, 255, 255, 255, 255, 0, 0, 0, 0, 1, seconds, 1, 1, 0, 0, 100, 0, 1);
    return s;
  }
  void drawBothPasses(SceneObject& o) {
    o.drawMeshes(device);
    o.drawSprites(camera, device);
  }

  testing::MediaFixture media;
  gfx::RecordingDevice device;
  Camera camera;
};

TEST_F(SceneObjectTest, LoadAttachesAMeshForNamesEndingInXAndAModelOtherwise) {
  struct Case {
    const char* name;
    size_t meshes, models;
    bool refused;  // the model store turns the name down
  };
  const Case cases[] = {
      {"tree_1.x", 1, 0, false},
      {"TREE.X", 1, 0, false},
      {"basic.mdl", 0, 1, false},
      {"", 0, 0, true},  // no last character: the model way, with a name no file has
  };
  for (const Case& c : cases) {
    PlainObject o;
    if (c.refused) {
      EXPECT_THROW(o.load(c.name), testing::ModelRefused) << '"' << c.name << '"';
    } else {
      o.load(c.name);
    }
    EXPECT_EQ(o.meshes.size(), c.meshes) << '"' << c.name << '"';
    EXPECT_EQ(o.models.size(), c.models) << '"' << c.name << '"';
    if (!o.meshes.empty()) {
      EXPECT_STREQ(o.meshes[0].name(), c.name);
      ASSERT_NE(o.meshes[0].mesh(), nullptr);
    }
    if (!o.models.empty()) {
      EXPECT_EQ(o.models[0]->frame.position, (Vec3{0, 0, 0}));
    }
  }
  // Upper and lower case are two files, each loaded once.
  EXPECT_EQ(meshStore().count(), 2);
}

TEST_F(SceneObjectTest, ANewMeshWaitsOutOfSightAndOnlyTheFirstMeshAndModelFollow) {
  PlainObject o;
  o.activate();
  o.frame.position.set(1, 2, 3);
  o.frame.rotateAbout(Vec3{0, 1, 0}, 0.5f);
  o.load("tree_1.x");
  o.load("rock.x");
  o.load("basic.mdl");
  o.load("basic.mdl");
  const Vec3 parked{kParkedMeshPosition, kParkedMeshPosition, kParkedMeshPosition};
  EXPECT_EQ(o.meshes[0].frame.position, parked);
  EXPECT_EQ(o.meshes[1].frame.position, parked);
  // Drawn before any update, the mesh shows far out of sight.
  o.drawMeshes(device);
  ASSERT_FALSE(device.draws().empty());
  EXPECT_FLOAT_EQ(device.draws()[0].state.world.m[3][0], kParkedMeshPosition);

  const MotionFrame secondModel = o.models[1]->frame;
  o.update(0.01f);
  EXPECT_EQ(o.meshes[0].frame.position, o.frame.position);
  EXPECT_EQ(o.meshes[0].frame.forward, o.frame.forward);
  EXPECT_EQ(o.meshes[0].frame.up, o.frame.up);
  EXPECT_EQ(o.models[0]->frame.position, o.frame.position);
  EXPECT_EQ(o.models[0]->frame.forward, o.frame.forward);
  EXPECT_EQ(o.models[0]->frame.right, o.frame.right);
  // The others keep the frames their owner gives them.
  EXPECT_EQ(o.meshes[1].frame.position, parked);
  EXPECT_EQ(o.models[1]->frame.position, secondModel.position);
  EXPECT_EQ(o.models[1]->frame.forward, secondModel.forward);
}

TEST_F(SceneObjectTest, ASpriteThatDiesInUpdateIsGoneBeforeTheDraw) {
  PlainObject o;
  o.activate();
  addSprite(o.sprites1, "one", 10);
  addSprite(o.sprites1, "two", 0.05f);
  addSprite(o.sprites1, "three", 10);
  addSprite(o.sprites2, "two", 0.05f);
  addSprite(o.sprites3, "three", 0.05f);
  o.update(0.1f);
  ASSERT_EQ(o.sprites1.size(), 2u);
  EXPECT_EQ(o.sprites1[0]->frameNames(), std::vector<std::string>{"one.tga"});  // the others keep their order
  EXPECT_EQ(o.sprites1[1]->frameNames(), std::vector<std::string>{"three.tga"});
  EXPECT_TRUE(o.sprites2.empty());
  EXPECT_TRUE(o.sprites3.empty());
  drawBothPasses(o);
  EXPECT_EQ(device.draws().size(), 2u);
}

TEST_F(SceneObjectTest, AHiddenOrRetiredObjectStillUpdatesButDrawsNothing) {
  struct Case {
    bool visible, active;
  };
  for (const Case c : {Case{false, true}, Case{true, false}, Case{false, false}, Case{true, true}}) {
    PlainObject o;
    o.activate();
    o.load("tree_1.x");
    o.load("basic.mdl");
    addSprite(o.sprites1, "one", 10);
    o.timers.assign(1, RepeatTimer{});
    o.timers[0].set(1, 0);
    o.visible = c.visible;
    o.active = c.active;
    o.update(0.1f);
    EXPECT_FLOAT_EQ(o.timers[0].remaining, 0.9f);
    EXPECT_NEAR(o.sprites1[0]->frame.position.x, 10, 1e-4);
    EXPECT_GT(o.models[0]->currentFrame(), 0);
    device.clearRecord();
    drawBothPasses(o);
    // Drawn: the mesh's triangle, the model's strip and the sprite.
    EXPECT_EQ(device.draws().size(), c.visible && c.active ? 3u : 0u) << c.visible << c.active;
  }
  // Nothing attached: updates and draws without effect.
  PlainObject bare;
  bare.activate();
  bare.update(0.1f);
  device.clearRecord();
  drawBothPasses(bare);
  EXPECT_TRUE(device.calls().empty());
}

TEST_F(SceneObjectTest, RestoreReloadsTheSpriteListsInOrderThenReattachesTheMeshes) {
  PlainObject o;
  o.activate();
  addSprite(o.sprites3, "three", 10);
  addSprite(o.sprites2, "two", 10);
  addSprite(o.sprites1, "one", 10);
  o.load("tree_1.x");
  // As a device restore leaves things: both caches empty, nothing attached to the old store.
  spriteTextures().releaseAll();
  meshStore().rebuild(&device);
  device.clearRecord();
  o.restore();
  std::vector<int> created;
  for (const gfx::CallRecord& c : device.callsOf(CallKind::CreateTexture)) created.push_back(static_cast<int>(c.a));
  EXPECT_EQ(created, (std::vector<int>{kSpriteSize1, kSpriteSize2, kSpriteSize3, kMeshTextureSize}));
  EXPECT_EQ(o.sprites1[0]->frameSlots(), std::vector<int>{0});
  EXPECT_EQ(o.sprites2[0]->frameSlots(), std::vector<int>{1});
  EXPECT_EQ(o.sprites3[0]->frameSlots(), std::vector<int>{2});
  EXPECT_EQ(meshStore().count(), 1);
  ASSERT_NE(o.meshes[0].mesh(), nullptr);
  EXPECT_STREQ(o.meshes[0].name(), "tree_1.x");
}

}  // namespace
}  // namespace floeplay
