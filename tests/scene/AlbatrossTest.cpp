// The albatross on its own: when a fly-past may start, where it leaves, and its dance after the rocket.
#include <cmath>
#include <string>

#include "scene/BearFixture.h"

namespace floeplay::testing {
namespace {

constexpr Vec3 kFlyPastStart{350, -20, 500};

class AlbatrossTest : public BearTest {
 protected:
  Albatross& bird() { return *scene().albatross(); }
  // The bird alone, one frame: the bear stands still and cannot blow his pipe at it.
  void birdStep(float dt = kStep) {
    sceneTimers().tick(dt);
    bird().update(dt);
  }
};

TEST_F(AlbatrossTest, AFlyPastStartsOnlyWhileTheBearIdlesOrShakesHandsAwayFromTheRocketAndChampagneTracks) {
  struct Case {
    bool ready;      // the music player is ready
    int track;       // the current track
    float position;  // the track's position; its length is 1000
    BearState bear;
    AlbatrossState bird;
    bool starts;
  };
  const Case cases[] = {
      {true, 0, 0, BearState::Idle, AlbatrossState::Resting, true},
      {true, 0, 0, BearState::Handshake, AlbatrossState::Resting, true},
      {true, 10, 500, BearState::Idle, AlbatrossState::Resting, true},
      {true, 11, 0, BearState::Idle, AlbatrossState::Resting, false},  // the rocket's track
      {true, 12, 0, BearState::Idle, AlbatrossState::Resting, false},  // the champagne's track
      {true, 0, 980, BearState::Idle, AlbatrossState::Resting, true},  // 20 before the end is not yet within 20
      {true, 0, 981, BearState::Idle, AlbatrossState::Resting, false},
      {true, 0, 1000, BearState::Handshake, AlbatrossState::Resting, false},
      {false, 11, 990, BearState::Idle, AlbatrossState::Resting, true},  // no music: only the bear counts
      {true, 0, 0, BearState::Idle, AlbatrossState::FlyPast, false},
      {true, 0, 0, BearState::Idle, AlbatrossState::RocketRole, false},
  };
  for (const Case& c : cases) {
    player.ready = c.ready;
    player.currentTrack = c.track;
    music.positionNow = c.position;
    music.lengthNow = 1000;
    bear().state = c.bear;
    Albatross& a = bird();
    a.albatrossState = c.bird;
    a.visible = false;
    a.frame.reset();
    a.model().play("idle");
    a.startFlyPast();
    const std::string where = std::to_string(c.ready) + " track " + std::to_string(c.track) + " at " +
                              std::to_string(c.position) + " bear " + std::to_string(int(c.bear));
    if (c.starts) {
      EXPECT_EQ(a.albatrossState, AlbatrossState::FlyPast) << where;
      EXPECT_TRUE(a.visible) << where;
      EXPECT_EQ(a.frame.position, kFlyPastStart) << where;
      EXPECT_STREQ(a.model().animationName(), "fly2") << where;
      EXPECT_EQ(a.direction, -1);
      EXPECT_LT(a.frame.forward.x, -0.999f) << where;  // heading for -x, upright
      EXPECT_GT(a.frame.up.y, 0.999f) << where;
    } else {
      EXPECT_EQ(a.albatrossState, c.bird) << where;
      EXPECT_FALSE(a.visible) << where;
      EXPECT_EQ(a.frame.position, (Vec3{0, 0, 0})) << where;
      EXPECT_STREQ(a.model().animationName(), "idle") << where;
    }
  }
  // Every other state of the bear keeps the bird resting.
  player.ready = false;
  for (int s = 0; s <= int(BearState::HarpWithMusic); ++s) {
    const auto state = static_cast<BearState>(s);
    bear().state = state;
    bird().albatrossState = AlbatrossState::Resting;
    bird().startFlyPast();
    const bool may = state == BearState::Idle || state == BearState::Handshake;
    EXPECT_EQ(bird().albatrossState == AlbatrossState::FlyPast, may) << s;
  }
}

TEST_F(AlbatrossTest, AnUnfrightenedBirdLeavesOnTheLeftAFrightenedOneOnTheRight) {
  for (bool frightened : {false, true}) {
    bear().state = BearState::Idle;
    noMusic();
    bird().albatrossState = AlbatrossState::Resting;
    bird().startFlyPast();
    ASSERT_EQ(bird().albatrossState, AlbatrossState::FlyPast);
    float lastX = bird().frame.position.x;
    bool shocked = false;
    int frames = 0;
    while (bird().albatrossState == AlbatrossState::FlyPast && frames < 100000) {
      if (frightened && !shocked && lastX < 300) {
        bird().model().play("shocked");  // as the bear's pipe does
        shocked = true;
      }
      birdStep();
      ++frames;
      const float x = bird().frame.position.x;
      if (bird().albatrossState == AlbatrossState::FlyPast) {
        EXPECT_GE(x, -300);
        EXPECT_LE(x, 350);
        EXPECT_TRUE(bird().visible);
        if (!frightened) {
          EXPECT_NEAR(bird().frame.position.z, 500, 25);  // it crosses near the bear's depth
        }
        if (!shocked) {
          EXPECT_LT(x, lastX);
        }
      }
      lastX = x;
    }
    EXPECT_EQ(bird().albatrossState, AlbatrossState::Resting) << frightened;
    EXPECT_FALSE(bird().visible);
    if (frightened) {
      EXPECT_GT(lastX, 350);
      EXPECT_EQ(bird().direction, 1);
    } else {
      EXPECT_LT(lastX, -300);
      EXPECT_EQ(bird().direction, -1);
    }
    // Resting, the bird stays where it left and hidden.
    for (int i = 0; i < 50; ++i) birdStep();
    EXPECT_FLOAT_EQ(bird().frame.position.x, lastX);
    EXPECT_FALSE(bird().visible);
  }
}

TEST_F(AlbatrossTest, AfterTheRocketTheBirdDancesThirteenPassesThenFliesOff) {
  Albatross& a = bird();
  a.albatrossState = AlbatrossState::RocketRole;
  a.visible = true;
  a.perchHeight = 20;
  a.model().selectSkinFamily(1);
  a.model().play("head_down");
  const float bearY = bear().frame.position.y;
  int dancePasses = 0;
  bool sawReadyFly = false;
  float perchAtReady = 0;
  int frames = 0;
  while (a.albatrossState == AlbatrossState::RocketRole && frames < 100000) {
    const std::string before = a.model().animationName();
    const Vec3 forwardBefore = a.frame.forward;
    const float perchBefore = a.perchHeight;  // the height is set before the perch moves in the same update
    birdStep();
    ++frames;
    const std::string now = a.model().animationName();
    // A completed pass either restarts "dance" (finished set) or hands over to "ready_fly" (whose play clears it).
    if (before == "dance" && (a.model().finished || now == "ready_fly")) ++dancePasses;
    if (now == "dance") {
      EXPECT_FALSE(sawReadyFly);
      EXPECT_FLOAT_EQ(a.frame.position.y, bearY + perchBefore);
      // Turning slowly about its up axis: 0.5 rad/s.
      if (before == "dance") {
        EXPECT_NEAR(std::acos(std::min(1.0f, a.frame.forward.dot(forwardBefore))), 0.005, 1e-3);
      }
    }
    if (now == "ready_fly") {
      if (!sawReadyFly) {
        EXPECT_EQ(dancePasses, 13);
        EXPECT_EQ(a.danceCount, 13);
        perchAtReady = a.perchHeight;
      }
      sawReadyFly = true;
      EXPECT_FLOAT_EQ(a.frame.position.y, bearY + perchBefore);
    }
  }
  EXPECT_TRUE(sawReadyFly);
  EXPECT_EQ(dancePasses, 13);
  // One second of "ready_fly" raised the perch by 40.
  EXPECT_NEAR(a.perchHeight - perchAtReady, 40, 1);
  EXPECT_EQ(a.albatrossState, AlbatrossState::Resting);
  EXPECT_FALSE(a.visible);
  EXPECT_GT(a.frame.position.y, 100);
  EXPECT_EQ(a.flyingOff, 0);
  EXPECT_EQ(a.model().skin(), 0);
}

}  // namespace
}  // namespace floeplay::testing
