// The pieces of the scene the director moves: drifting floes, aircraft, gulls and the albatross's steering.
#include <gtest/gtest.h>

#include <cmath>

#include "core/Random.h"
#include "objects/Aircraft.h"
#include "objects/SceneTimers.h"
#include "platform/gfx/RecordingDevice.h"
#include "render/ActiveDevice.h"
#include "render/MediaFixture.h"
#include "scene/Birds.h"
#include "scene/IceFloe.h"
#include "scene/SceneFixtures.h"

namespace floeplay {
namespace {

// The smallest mesh that loads: one triangle. SetUp writes it under every file name these tests
// use, since they check movement and scale rather than shape.
constexpr const char* kTinyX = R"(xof 0303txt 0032
Mesh m { 3; 0.0; 0.0; 0.0;, 1.0; 0.0; 0.0;, 0.0; 1.0; 0.0;; 1; 3; 0, 1, 2;; }
)";

// Gives every test mesh files, an active device and a fixed random seed. The device is set before
// the mesh store is rebuilt on it, and the store is released before the device is taken away.
class SceneObjectsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* n : {"ice_1.x", "cessna.x", "ces_prop.x", "resque.x", "res_prop.x"})
      media.writeText(std::string("xfiles/") + n, kTinyX);
    setActiveDevice(&device);
    meshStore().rebuild(&device);
    randomSeed(7);
  }
  void TearDown() override {
    meshStore().release();
    setActiveDevice(nullptr);
  }
  testing::MediaFixture media;
  gfx::RecordingDevice device;
};

TEST_F(SceneObjectsTest, FloeLeavesOnTheLeftAtItsDepth) {
  struct Case {
    // The limit moves out with depth as 0.75 z + 500: depth 2500 gives 1875 + 500 = 2375, and
    // depth 8500 gives 6375 + 500 = 6875.
    float z, leaveX;
  } cases[] = {{2500, -2375}, {8500, -6875}};
  for (const Case& c : cases) {
    IceFloe f;
    f.activate();
    // One unit inside the limit. At 49 a second the first update moves less than 0.05 and the floe
    // stays, while at 30 a second the second moves 3 and takes it out.
    f.frame.position.set(c.leaveX + 1, -70, c.z);
    f.load("ice_1.x");
    EXPECT_LE(f.velocity.x, -30);
    EXPECT_GE(f.velocity.x, -49);
    const Vec3 s = f.meshes.back().scale;
    EXPECT_GE(s.x, 1.5f);
    EXPECT_LT(s.x, 2.5f);
    EXPECT_GE(s.y, 1.8f);
    EXPECT_LT(s.y, 2.0f);
    f.update(0.001f);
    EXPECT_TRUE(f.active);
    f.update(0.1f);
    EXPECT_FALSE(f.active) << c.z;
  }
}

TEST_F(SceneObjectsTest, AircraftFlyTowardTheCameraAndRetirePastZeroZ) {
  LightPlane plane;
  plane.activate();
  plane.load("cessna.x");
  plane.frame.position.set(1000, 50, 4000);
  EXPECT_FLOAT_EQ(plane.flightSpeed, 400);
  EXPECT_NEAR(plane.frame.forward.z, -1, 1e-4);
  ASSERT_EQ(plane.meshes.size(), 2u);
  EXPECT_FLOAT_EQ(plane.meshes[1].scale.x, 8);
  int steps = 0;
  while (plane.active && steps < 1000) {
    // A copy from before the update, because the propeller is placed from the craft's old frame.
    const MotionFrame body = plane.frame;
    plane.update(0.1f);
    ++steps;
    // The propeller sits 55 ahead and 3 below, whatever the heading (placed before the craft flies on).
    const Vec3 expected = body.position.plus(body.forward.scaled(55)).plus(body.up.scaled(-3));
    EXPECT_NEAR(distance(plane.meshes[1].frame.position, expected), 0, 1e-2);
  }
  EXPECT_FALSE(plane.active);
  // 4000 units at 400 a second take ten seconds, or about 100 steps. The bounds leave room for a
  // heading that is not straight down z.
  EXPECT_GT(steps, 80);  // some ten seconds at 400 units per second
  EXPECT_LT(steps, 160);
  EXPECT_NEAR(plane.frame.position.y, 50, 1);  // keeps its height

  RescueHelicopter heli;
  heli.activate();
  heli.load("resque.x");
  heli.frame.position.set(0, 50, -1);
  heli.update(0.03f);
  EXPECT_FALSE(heli.active);  // placed behind z = 0: retired at once
}

TEST_F(SceneObjectsTest, RotorSpinsAboutItsOwnUpParallelToTheCraft) {
  RescueHelicopter heli;
  heli.activate();
  heli.load("resque.x");
  heli.frame.position.set(0, 50, 4000);
  // This first update places the rotor, so the frame copied next already belongs to a rotor in
  // motion.
  heli.update(0.05f);
  const MotionFrame before = heli.meshes[1].frame;
  const MotionFrame craft = heli.frame;
  heli.update(0.05f);
  const MotionFrame& after = heli.meshes[1].frame;
  EXPECT_NEAR(after.up.dot(heli.frame.up), 1, 1e-3);
  // The rotor's position was set from the craft before it flew on.
  const Vec3 expected = craft.position.plus(craft.forward.scaled(10)).plus(craft.up.scaled(12));
  EXPECT_NEAR(distance(after.position, expected), 0, 1e-2);
  // The rotor turns 20 radians a second, which is one radian in this step.
  EXPECT_NEAR(angleBetween(before.forward, after.forward), 20 * 0.05f, 0.02f);
}

TEST(SteerTowardTest, NeverOvershoots) {
  MotionFrame f;  // facing +z
  const Vec3 target{100, 0, 0};
  // A large dt: the step would pass the target, so forward lands on it exactly.
  steerToward(f, f.forward, target, 0.2f, 10, 10);
  EXPECT_NEAR(f.forward.x, 1, 1e-5);
  MotionFrame g;
  steerToward(g, g.forward, target, 0.2f, 10, 0.01f);
  const float a = angleBetween(g.forward, Vec3{0, 0, 1});
  // The turn grows with the angle left: (1.571 * 10 + 1) * 0.2 * 0.01 is about 0.033 radians.
  EXPECT_NEAR(a, (3.14159265f / 2 * 10 + 1) * 0.2f * 0.01f, 1e-4);
  EXPECT_GT(g.forward.x, 0);  // toward the target
}

TEST_F(SceneObjectsTest, GullsStayInsideTheirBoxAndTurnGently) {
  testing::installModel(testing::sequenceModel({{"idle1", 10}, {"fly1", 5}, {"to_idle1", 5}, {"from_idle1", 5}}),
                        "gull1.mdl");
  sceneTimers().setForScene();
  Gull g;
  g.activate();
  // Ten units from two sides of the box, so the gull has to turn back soon after it starts.
  g.frame.position.set(1990, 500, 2990);
  g.load("gull1.mdl");
  ASSERT_FALSE(g.models.empty());
  EXPECT_FLOAT_EQ(g.models[0]->scale.x, 0.3f);
  float lastRate = g.turnRate;
  for (int i = 0; i < 3000; ++i) {
    sceneTimers().tick(0.02f);
    // Read after the timers advance and before the gull does, so it tells whether this update may
    // change the turn rate. Between ticks the rate must stay as it was.
    const bool tick = sceneTimers().animTick.fired();
    g.update(0.02f);
    EXPECT_LE(std::fabs(g.turnRate), 0.3f + 1e-6);
    if (!tick) {
      EXPECT_FLOAT_EQ(g.turnRate, lastRate);
    } else {
      EXPECT_LE(std::fabs(g.turnRate - lastRate), 0.05f + 1e-6);
    }
    lastRate = g.turnRate;
    EXPECT_GE(g.frame.position.x, -2000);
    EXPECT_LE(g.frame.position.x, 2000);
    EXPECT_GE(g.frame.position.z, -1000);
    EXPECT_LE(g.frame.position.z, 3000);
    EXPECT_FLOAT_EQ(g.frame.position.y, 500);
  }
  // TearDown releases the mesh store but not the models, so they are released here while the
  // device is still set.
  modelStore().release();
}

}  // namespace
}  // namespace floeplay
