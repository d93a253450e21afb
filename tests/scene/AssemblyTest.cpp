// The assembled scene and the director's timed events, on the generated meshes and images with writer-built
// stand-ins for the three characters.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <utility>

#include "core/Random.h"
#include "core/TrigTable.h"
#include "objects/Aircraft.h"
#include "objects/ModelStore.h"
#include "objects/SceneTimers.h"
#include "particles/SnowEffects.h"
#include "platform/gfx/RecordingDevice.h"
#include "platform/trace/Trace.h"
#include "render/ActiveDevice.h"
#include "render/Camera.h"
#include "render/MeshRecord.h"
#include "render/TextureCache.h"
#include "scene/Bear.h"
#include "scene/BearFixture.h"
#include "scene/Birds.h"
#include "scene/IceFloe.h"
#include "scene/Scene.h"
#include "scene/SceneFixtures.h"

namespace floeplay {
namespace {

namespace fs = std::filesystem;

struct ListTrace : TraceSink {
  std::vector<std::string> adds, removes;
  void anim(const char*, const char*) override {}
  void sound(const char*) override {}
  void track(int) override {}
  void listChange(bool added, const char* list, const char* cls) override {
    (added ? adds : removes).push_back(std::string(list) + ":" + cls);
  }
};

class AssemblyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path media = fs::path(FLOEPLAY_BUILD_DIR) / "media";
    if (!fs::exists(media / "xfiles" / "iceberg.x")) GTEST_SKIP() << "the generated media are not in " << media;
    char tmpl[] = "/tmp/floeplay-scene-XXXXXX";
    root_ = ::mkdtemp(tmpl);
    for (const char* f : {"xfiles", "textures"}) fs::create_directory_symlink(media / f, root_ / f);
    old_ = fs::current_path();
    fs::current_path(root_);
    fs::create_directories("model");
    using testing::characterModel;
    ASSERT_TRUE(writeModelFiles(characterModel(testing::kBearAnimations, std::size(testing::kBearAnimations), {}),
                                "model", "bear.mdl"));
    ASSERT_TRUE(
        writeModelFiles(characterModel(testing::kAlbatrossAnimations, std::size(testing::kAlbatrossAnimations), {}),
                        "model", "albatros.mdl"));
    ASSERT_TRUE(
        writeModelFiles(testing::sequenceModel({{"idle1", 10}, {"fly1", 5}, {"to_idle1", 5}, {"from_idle1", 5}}),
                        "model", "gull1.mdl"));
    trigTable().build();
    setActiveDevice(&device);
    modelStore().release();
    modelStore().create();
    meshStore().rebuild(&device);
    musicPlayer().ready = false;
    randomSeed(1234);
    scene().lightsOn = 0;  // what an earlier show left behind
    scene().toyFadeTimer = 0;
    scene().assemble();
  }
  void TearDown() override {
    if (root_.empty()) return;
    setTraceSink(nullptr);
    scene().destroyAll();
    meshStore().release();
    modelStore().release();
    setActiveDevice(nullptr);
    fs::current_path(old_);
    fs::remove_all(root_);
  }
  void run(float seconds, float dt = 0.05f) {
    for (float t = 0; t < seconds; t += dt) {
      sceneTimers().tick(dt);
      scene().update(dt);
    }
  }
  gfx::RecordingDevice device;
  fs::path root_, old_;
};

TEST_F(AssemblyTest, OnlyTheFloeAndTheSnowyTreeShowAtFirst) {
  Scene& s = scene();
  ASSERT_EQ(s.floeGroup.size(), 10u);
  for (size_t i = 0; i < s.floeGroup.size(); ++i) EXPECT_EQ(s.floeGroup[i]->visible, i <= kTreeSnow) << i;
  for (auto& p : s.props) EXPECT_FALSE(p->visible);
  EXPECT_GE(s.gulls.size(), 7u);
  EXPECT_LE(s.gulls.size(), 13u);
  ASSERT_EQ(s.iceFloes.size(), 10u);
  for (size_t i = 0; i < s.iceFloes.size(); ++i) {
    const Vec3 p = s.iceFloes[i]->frame.position;
    const float x0 = -3500.0f + 700.0f * static_cast<float>(i);
    // Placed at x0 + 0..499 and z 2500..8499, then moved by one update of 0.01 s.
    EXPECT_GE(p.x, x0 - 1);
    EXPECT_LT(p.x, x0 + 500);
    EXPECT_GE(p.z, 2500);
    EXPECT_LT(p.z, 8500);
  }
  // The snow was warmed up: flakes fill the sky in the first frame.
  EXPECT_GT(s.snow.front()->sprites1.size(), 20u);
  const Camera& cam = camera();
  EXPECT_EQ(cam.position, (Vec3{0, -140, 100}));
  EXPECT_EQ(cam.lookAtPoint, (Vec3{0, -130, 500}));
}

TEST_F(AssemblyTest, TheSameSeedAssemblesTheSameScene) {
  std::vector<Vec3> first;
  for (auto& g : scene().gulls) first.push_back(g->frame.position);
  scene().destroyAll();
  randomSeed(1234);
  scene().assemble();
  std::vector<Vec3> second;
  for (auto& g : scene().gulls) second.push_back(g->frame.position);
  EXPECT_EQ(first, second);
}

TEST_F(AssemblyTest, AircraftComeEveryFortySecondsAndFloesKeepDrifting) {
  ListTrace trace;
  setTraceSink(&trace);
  run(39.5f);
  EXPECT_TRUE(scene().planes.empty());
  run(1.0f);
  ASSERT_EQ(scene().planes.size(), 1u);
  const Vec3 p = scene().planes.front()->frame.position;
  EXPECT_GE(p.x, -4000);
  EXPECT_LT(p.x, 4000);
  run(20);
  EXPECT_TRUE(scene().planes.empty());  // crossed z = 0 and was purged
  const auto isPlane = [](const std::string& a) { return a == "planes:LightPlane" || a == "planes:RescueHelicopter"; };
  EXPECT_EQ(std::count_if(trace.adds.begin(), trace.adds.end(), isPlane), 1);
  EXPECT_EQ(std::count_if(trace.removes.begin(), trace.removes.end(), isPlane), 1);
  for (auto& f : scene().iceFloes) {
    const Vec3 q = f->frame.position;
    EXPECT_GE(q.x, -500 - 0.75f * q.z - 50);  // none lingers past the left edge
  }
}

TEST_F(AssemblyTest, PassingObjectsComeFromTheirPoolsAndGoBackWhenTheyEnd) {
  constexpr size_t kAllKept =
      kFireworksKept + kTrailsKept + kFlashesKept + kStarBurstsKept + kSnowPuffsKept + kFloesKept + 2 * kAircraftKept;
  Scene& s = scene();
  ASSERT_EQ(s.recycled.size(), kAllKept);  // made at assembly
  s.explode(Vec3{0, -100, 500});
  ASSERT_EQ(s.transientEffects.size(), 3u);
  EXPECT_EQ(s.recycled.size(), kAllKept - 3);
  const SceneObject* first = s.transientEffects.front().get();
  run(5);
  EXPECT_TRUE(s.transientEffects.empty());
  EXPECT_EQ(s.recycled.size(), kAllKept);
  s.explode(Vec3{0, -100, 500});  // handed out again in the reverse order they were kept
  EXPECT_EQ(s.transientEffects.back().get(), first);
  s.destroyAll();
  EXPECT_EQ(s.recycled.size(), 0u);
  s.assemble();
  EXPECT_EQ(s.recycled.size(), kAllKept);
}

TEST_F(AssemblyTest, BothPassesDrawAndARestoreDrawsTheSameObjects) {
  // As the application does: every restore empties the caches and stores and reloads through the scene.
  const auto restore = [this] {
    spriteTextures().releaseAll();
    meshStore().rebuild(&device);
    modelStore().reloadTextures();
    preloadSpriteTextures(device);
    scene().restore();
  };
  restore();
  scene().drawMeshPass(device);
  scene().drawSpritePass(device);
  const size_t draws = device.draws().size();
  EXPECT_GT(draws, 50u);
  restore();
  device.clearRecord();
  scene().drawMeshPass(device);
  scene().drawSpritePass(device);
  EXPECT_EQ(device.draws().size(), draws);
}

TEST_F(AssemblyTest, EveryMeshSubsetDrawsWithItsOwnTextureFrameAfterFrame) {
  // A restore gives the sky and the water their textures.
  spriteTextures().releaseAll();
  meshStore().rebuild(&device);
  preloadSpriteTextures(device);
  scene().restore();
  // The textures of every subset the scene's meshes can draw, by vertex buffer and first index.
  std::map<std::pair<const gfx::VertexBuffer*, uint32_t>, const gfx::Texture*> own;
  for (const ObjectList* list : scene().allLists())
    for (const auto& o : *list)
      for (const MeshRecord& r : o->meshes)
        if (const StaticMesh* m = r.mesh())
          for (size_t k = 0; k < m->subsets.size(); ++k)
            own[{m->vertexBuffer.get(), m->subsets[k].startIndex}] = m->textures[k].get();
  ASSERT_FALSE(own.empty());
  // Several frames of both passes, with the director in between: the sky, the water and the sprites bind their
  // own textures between one frame's meshes and the next's.
  const auto drawFrames = [&](int frames) {
    size_t meshDraws = 0;
    for (int frame = 0; frame < frames; ++frame) {
      device.clearRecord();
      scene().drawMeshPass(device);
      scene().drawSpritePass(device);
      for (const gfx::DrawRecord& d : device.draws()) {
        if (d.state.fvf != gfx::kFvfMesh) continue;
        const auto it = own.find({d.state.stream, d.startIndex});
        EXPECT_TRUE(it != own.end());
        if (it == own.end()) continue;
        EXPECT_EQ(d.state.texture[0], it->second) << "frame " << frame;
        ++meshDraws;
      }
      run(0.05f);
    }
    return meshDraws;
  };
  EXPECT_GT(drawFrames(4), 20u);
  // The gum ball alone, one image: the last subset of one frame is the first of the next, with the sky's and the
  // water's textures bound in between.
  for (ObjectList* list : scene().allLists())
    for (auto& o : *list) o->visible = false;
  scene().floeObject(kGumBall)->visible = true;
  EXPECT_EQ(drawFrames(3), 3u);
}

TEST_F(AssemblyTest, InAFrameTheCameraHasBegunWhatIsWhollyOutOfViewIsNotDrawn) {
  spriteTextures().releaseAll();
  meshStore().rebuild(&device);
  preloadSpriteTextures(device);
  scene().restore();
  Scene& s = scene();
  for (ObjectList* list : s.allLists())
    for (auto& o : *list) o->visible = false;
  Bear& bear = *s.bear();
  IceFloe& floe = static_cast<IceFloe&>(*s.iceFloes.front());
  bear.visible = floe.visible = true;
  SkinnedModel& body = *bear.models.front();
  MeshRecord& ice = floe.meshes.front();
  // The camera at (0, -140, 100) faces +z; each is put ahead of it, behind it or far to its side.
  struct Case {
    const char* where;
    Vec3 position;
    bool drawn;
  };
  const Case cases[] = {
      {"ahead", {0, -185, 900}, true},
      {"behind", {0, -185, -900}, false},
      {"far to the left", {-9000, -185, 900}, false},
  };
  Camera& cam = camera();
  cam.setProjection(device);
  const auto drawsAt = [&](const Matrix4& world) {
    return std::count_if(device.draws().begin(), device.draws().end(),
                         [&](const gfx::DrawRecord& d) { return d.state.world == world; });
  };
  for (const Case& c : cases) {
    body.frame.position = c.position;
    ice.frame.position = c.position.plus(Vec3{300, 100, 0});
    for (bool begun : {true, false}) {
      device.clearRecord();
      if (begun) cam.beginFrame(device);
      s.drawMeshPass(device);
      if (begun) cam.endFrame(device);
      const bool drawn = c.drawn || !begun;
      EXPECT_EQ(drawsAt(body.worldMatrix()) > 0, drawn) << c.where << (begun ? "" : ", outside a frame");
      EXPECT_EQ(drawsAt(worldMatrix(ice.frame, ice.scale)) > 0, drawn) << c.where << (begun ? "" : ", outside a frame");
    }
  }
}

TEST_F(AssemblyTest, TheTreeLightsTakeTurnsEveryThreeTenthsWhileOnAndStayDarkWhileOff) {
  Scene& s = scene();
  PlainObject& red = *s.floeObject(kLightsRed);
  PlainObject& yellow = *s.floeObject(kLightsYellow);
  const float dt = 0.05f;
  // Off: the blink does nothing.
  for (int i = 0; i < 40; ++i) {
    sceneTimers().tick(dt);
    s.update(dt);
    ASSERT_FALSE(red.visible);
    ASSERT_FALSE(yellow.visible);
  }
  s.lightsOn = 1;
  float sinceSwitch = 0;
  int switches = 0;
  for (int i = 0; i < 60; ++i) {
    const bool wasYellow = yellow.visible;
    sceneTimers().tick(dt);
    const bool blink = sceneTimers().lightsBlink.fired();
    s.update(dt);
    sinceSwitch += dt;
    EXPECT_EQ(yellow.visible != wasYellow, blink) << i;
    if (blink) {
      // The 0.3 s timer reloads in the first frame that reaches its period.
      if (switches > 0) {
        EXPECT_GE(sinceSwitch, 0.3f - 1e-4f) << i;
        EXPECT_LE(sinceSwitch, 0.3f + dt + 1e-4f) << i;
      }
      sinceSwitch = 0;
      ++switches;
    }
    if (switches > 0) {
      EXPECT_NE(red.visible, yellow.visible) << i;  // one colour at a time
    }
  }
  EXPECT_GE(switches, 8);  // three seconds
  EXPECT_LE(switches, 10);
  // Switched off with both shown (as the lights action leaves them), the blink leaves them be.
  s.lightsOn = 0;
  red.visible = yellow.visible = false;
  for (int i = 0; i < 20; ++i) {
    sceneTimers().tick(dt);
    s.update(dt);
  }
  EXPECT_FALSE(red.visible);
  EXPECT_FALSE(yellow.visible);
}

TEST_F(AssemblyTest, TheToysStayHiddenUntilTheSpellThenFadeInOverItsLastSecondAndAFifth) {
  Scene& s = scene();
  PlainObject& toys = *s.floeObject(kToys);
  const float dt = 0.02f;
  for (int i = 0; i < 100; ++i) {
    sceneTimers().tick(dt);
    s.update(dt);
  }
  EXPECT_FALSE(toys.visible);
  // The spell: invisible toys and a two-second timer.
  toys.meshes.front().opacity = 0;
  s.toyFadeTimer = 2;
  float t = 0;
  for (int i = 0; i < 150; ++i) {
    sceneTimers().tick(dt);
    s.update(dt);
    t += dt;
    const float opacity = toys.meshes.front().opacity;
    if (t < 2 - dt / 2) {
      EXPECT_TRUE(toys.visible) << t;
    }
    if (t < 0.8f - dt / 2)
      EXPECT_FLOAT_EQ(opacity, 0) << t;
    else if (t < 2 - dt / 2)
      EXPECT_NEAR(opacity, std::min(1.0f, t - 0.8f), dt * 1.5f) << t;
    else
      EXPECT_FLOAT_EQ(opacity, 1) << t;
  }
  EXPECT_TRUE(toys.visible);
  // Frames so long that the fade has no time to finish: the toys are opaque once the timer has run out.
  toys.meshes.front().opacity = 0;
  s.toyFadeTimer = 2;
  for (float step : {0.7f, 0.7f}) {
    sceneTimers().tick(step);
    s.update(step);
  }
  EXPECT_FLOAT_EQ(toys.meshes.front().opacity, 0.7f);
  sceneTimers().tick(0.7f);
  s.update(0.7f);
  EXPECT_FLOAT_EQ(toys.meshes.front().opacity, 1);
}

bool gKeyOneHeld = false;
bool keyOneOnly(int virtualKey) {
  return gKeyOneHeld && virtualKey == '1';
}

TEST_F(AssemblyTest, HoldingKeyOneCastsStarsAgainOnlyWhenTheToysHaveFadedIn) {
  ListTrace trace;
  setTraceSink(&trace);
  Scene& s = scene();
  s.keyDown = &keyOneOnly;
  gKeyOneHeld = true;
  const float dt = 0.05f;
  std::vector<float> casts;
  float t = 0;
  for (int i = 0; i < 100; ++i) {
    const size_t before = trace.adds.size();
    sceneTimers().tick(dt);
    s.update(dt);
    t += dt;
    const auto bursts = std::count(trace.adds.begin() + static_cast<std::ptrdiff_t>(before), trace.adds.end(),
                                   std::string("transientEffects:ParticleSystem"));
    if (bursts > 0) {
      EXPECT_EQ(bursts, 3) << t;
      EXPECT_FLOAT_EQ(s.toyFadeTimer, 2) << t;
      EXPECT_FLOAT_EQ(s.floeObject(kToys)->meshes.front().opacity, 0) << t;
      casts.push_back(t);
    }
  }
  gKeyOneHeld = false;
  s.keyDown = nullptr;
  ASSERT_EQ(casts.size(), 3u);
  EXPECT_NEAR(casts[1] - casts[0], 2.0f, dt * 1.5f);
  EXPECT_NEAR(casts[2] - casts[1], 2.0f, dt * 1.5f);
}

}  // namespace
}  // namespace floeplay
