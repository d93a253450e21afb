// The rocket sequence and the explosion.
#include <algorithm>

#include "scene/BearFixture.h"

namespace floeplay::testing {
namespace {

// Collapses a run of equal values into one entry, so 0, 0, 2, 2, 3 becomes 0, 2, 3. A value that
// comes back later is recorded again, which is how the face list can end in 0.
template <class T>
void appendChanged(std::vector<T>& seen, T value) {
  if (seen.empty() || seen.back() != value) seen.push_back(value);
}

TEST_F(BearTest, TheRocketRunsItsStagesInOrderWithFireworksUnderARaisedView) {
  for (bool ready : {true, false}) {
    SCOPED_TRACE(ready ? "music" : "no music");
    player.ready = ready;
    player.currentTrack = 11;
    music.positionNow = 20;
    // The track's own action counts as done and the three opening actions as played, so the
    // scheduler that takes over at the end does not start the rocket again.
    scene().schedule.trackActionDone = 1;
    scene().schedule.introStep = 3;
    scene().transientEffects.clear();
    trace.sounds.clear();
    model().selectSubmodel(1, 0);
    // The albatross is back at rest (it has flown off since the last rocket).
    scene().albatross()->albatrossState = AlbatrossState::Resting;
    scene().albatross()->model().play("idle");
    start(BearState::Rocket, "start_wait_rocket");
    bear().rocketStage = 0;

    Camera& cam = camera();
    std::vector<int> stages, faces;
    std::vector<std::string> bearAnims;
    int fires = 0;
    float fireworksTime = 0;
    bool done = false;
    for (int i = 0; i < 5000 && !done; ++i) {
      const int before = bear().rocketStage;
      step();
      const int after = bear().rocketStage;
      // Zeros before the first stage are skipped, so the list begins at 1. Once it has an entry,
      // the closing 0 is kept.
      if (after != 0 || !stages.empty()) appendChanged(stages, after);
      appendChanged(faces, model().shownSubmodel(1));
      appendChanged(bearAnims, std::string(anim()));
      // A step belongs to the fireworks if it began in stage 7, or if it moved from 6 to 7 or
      // beyond and so may already have run them.
      const bool fireworksRan = before == 7 || (before == 6 && after >= 7);
      if (fireworksRan) {
        // Read after the step, so this is the timer state the bear saw during that frame.
        fires += sceneTimers().rocketTick.fired();
        fireworksTime += kStep;
      }
      if (after == 7) {
        ASSERT_FLOAT_EQ(cam.lookAtPoint.y, 150);
      }
      if (after == 4) {
        ASSERT_NEAR(scene().prop(kRocket)->frame.position.x, 0, 1);
      }
      // The end is the change from 9 to 0. Stage 0 alone would not do, since it also holds before
      // the first stage.
      done = before == 9 && after == 0;
    }
    ASSERT_TRUE(done) << ::testing::PrintToString(stages) << " " << ::testing::PrintToString(bearAnims);
    EXPECT_EQ(stages, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 0}));
    EXPECT_EQ(faces, (std::vector<int>{0, 2, 3, 0}));
    const std::vector<std::string> order = {"start_wait_rocket", "wait_rocket", "rocket_burst",   "head_up",
                                            "head_down",         "clear_eyes",  "firework_dance", "clear_face"};
    // The extra entry is the animation the scheduler picked after clear_face.
    ASSERT_GE(bearAnims.size(), order.size() + 1);
    EXPECT_EQ(std::vector<std::string>(bearAnims.begin(), bearAnims.begin() + order.size()), order);
    EXPECT_NE(bear().state, BearState::Rocket);  // the scheduler took over in the last frame
    EXPECT_STRNE(anim(), "clear_face");

    EXPECT_FLOAT_EQ(cam.lookAtPoint.y, -130);
    EXPECT_NEAR(fireworksTime, 5, 0.02);
    // Five seconds with one firework every half second gives ten, and one either way is allowed
    // for where the first and last ticks fall.
    EXPECT_GE(fires, 9);
    EXPECT_LE(fires, 11);
    // Holds if every firing adds exactly one Firework and the bursts are still in the list at the
    // end.
    EXPECT_EQ(transientCount("Firework"), fires);
    EXPECT_EQ(transientCount("ExplosionFlash"), 3);
    EXPECT_EQ(transientCount("LaunchTrail"), 1);
    ASSERT_FALSE(trace.sounds.empty());
    EXPECT_EQ(trace.sounds.front(), "burst_rocket.wav");  // then each firework's bang
    EXPECT_EQ(std::count(trace.sounds.begin(), trace.sounds.end(), "burst_rocket.wav"), 1);

    PlainObject& rocket = *scene().prop(kRocket);
    EXPECT_FALSE(rocket.visible);
    EXPECT_EQ(rocket.frame.position, (Vec3{0, 100, 0}));
    EXPECT_EQ(scene().albatross()->albatrossState, AlbatrossState::RocketRole);
    EXPECT_EQ(scene().albatross()->model().skin(), 1);
  }
}

TEST_F(BearTest, FireworksStartAThousandUnitsAlongTheLineOfSight) {
  Camera& cam = camera();
  start(BearState::Rocket, "head_up");
  bear().rocketStage = 7;
  bear().rocketTimer = 5;
  cam.lookAtPoint.y = 150;
  sceneTimers().rocketTick.set(0.5f, kRepeatForever);  // fired
  // The bear is updated directly, with no timer tick in between, so he still sees rocketTick as
  // fired.
  bear().update(kStep);
  ASSERT_EQ(scene().transientEffects.size(), 1u);
  auto* fw = dynamic_cast<Firework*>(scene().transientEffects.front().get());
  ASSERT_NE(fw, nullptr);
  // Normalising first makes the scaling by 1000 a distance in units, however far away the look-at
  // point is.
  Vec3 sight = cam.lookAtPoint.minus(cam.position);
  sight.normalize();
  const Vec3 p = cam.position.plus(sight.scaled(1000));
  // The burst may be scattered by up to 200 on each axis around that point.
  EXPECT_LE(std::abs(fw->center.x - p.x), 200);
  EXPECT_LE(std::abs(fw->center.y - p.y), 200);
  EXPECT_LE(std::abs(fw->center.z - p.z), 200);
  EXPECT_TRUE(fw->pattern == kPatternRing || fw->pattern == kPatternRays);
}

TEST_F(BearTest, AnExplosionIsThreeFlashesThatEndWithTheirSprites) {
  struct Flash {
    Vec3 offset;
    float fade;
  };
  // The order matters: entry i is compared with transientEffects[i], so explode has to add the
  // flashes in this sequence.
  const Flash flashes[] = {{{0, 30, 0}, -200}, {{20, 10, 0}, -170}, {{-20, 20, 0}, -220}};
  const Vec3 at{10, -180, 420};
  scene().explode(at);
  ASSERT_EQ(transientCount("ExplosionFlash"), 3);
  for (size_t i = 0; i < 3; ++i) {
    SceneObject& flash = *scene().transientEffects[i];
    EXPECT_TRUE(flash.active && flash.visible);
    ASSERT_EQ(flash.sprites1.size(), 1u);
    const Sprite& s = *flash.sprites1.front();
    EXPECT_EQ(s.frame.position, at.plus(flashes[i].offset));
    EXPECT_FLOAT_EQ(s.colourRate.a, flashes[i].fade);
    EXPECT_FLOAT_EQ(s.halfWidth, 50);
    ASSERT_EQ(s.frameNames().size(), 20u);
    EXPECT_EQ(s.frameNames().front(), "exp_0.tga");
    EXPECT_EQ(s.frameNames().back(), "exp_19.tga");
    EXPECT_EQ(s.billboard, 1);
    EXPECT_EQ(s.depthTest, 0);
    EXPECT_EQ(s.srcBlend, 5u);
    EXPECT_EQ(s.destBlend, 6u);
    EXPECT_EQ(s.alphaOp, 4u);
  }
  // The objects are updated in place without a purge, so the finished ones are still in the list
  // to be checked.
  for (int i = 0; i < 100; ++i)
    for (auto& o : scene().transientEffects) o->update(kStep);
  for (auto& o : scene().transientEffects) EXPECT_FALSE(o->active);
}

}  // namespace
}  // namespace floeplay::testing
