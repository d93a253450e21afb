/*
 * Runs the particle effects in small fixed time steps without drawing them, and checks how many
 * sprites they hold, where those lie and when the effect ends. Bursts, fireworks, the launch trail
 * and snow advance through step(), which moves the shared scene timers first; the sparkler,
 * feather and puff are updated directly. The random generator, scene timers, camera, sound
 * settings and trace sink are shared by the whole program, so a test depends on the state it
 * starts from. Loops that wait for an end have a frame limit, so an effect that never ends fails
 * its test and does not hang it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "audio/AudioSettings.h"
#include "core/Random.h"
#include "core/TrigTable.h"
#include "objects/SceneTimers.h"
#include "particles/Fireworks.h"
#include "particles/ParticleSystem.h"
#include "particles/SnowEffects.h"
#include "platform/trace/Trace.h"
#include "render/Camera.h"

namespace floeplay {
namespace {

struct SoundLog : TraceSink {
  std::vector<std::string> sounds;
  void anim(const char*, const char*) override {}
  void sound(const char* name) override { sounds.emplace_back(name); }
  void track(int) override {}
  void listChange(bool, const char*, const char*) override {}
};

// Puts the shared state back before each test; the fixed seed makes the random draws repeat from
// run to run. The sound setting is not among what is reset, so a test that changes it must leave
// it usable.
class ParticlesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    trigTable().build();
    randomSeed(11);
    sceneTimers().setForScene();
    camera().reset();
    camera().position.set(0, -140, 100);
  }
  // Advances the scene timers and then the effect, as the frame step does.
  template <class E>
  bool step(E& e, float dt) {
    sceneTimers().tick(dt);
    // Read before the update, so the result tells whether the animation timer fired in the very
    // step the effect is about to see.
    const bool tick = sceneTimers().animTick.fired();
    e.update(dt);
    return tick;
  }
};

TEST_F(ParticlesTest, StarBurstEmitsFiveStarsOnlyOnTicksAndSortsBackToFront) {
  ParticleSystem burst;
  burst.activate();
  burst.start(Vec3{0, -100, 500}, 40, 150, 50, 50, 60);
  ASSERT_EQ(burst.sprites1.size(), 1u);
  for (int i = 0; i < 40; ++i) {
    const Vec3 centre = burst.center;
    const float radius = burst.radius;
    const size_t before = burst.sprites1.size();
    const bool tick = step(burst, 0.01f);
    if (!tick) {
      EXPECT_EQ(burst.center, centre);
      EXPECT_EQ(burst.radius, radius);
      EXPECT_EQ(burst.sprites1.size(), before);
    } else if (burst.center.y - 0.01f * 150 < -100 + 60) {
      EXPECT_EQ(burst.sprites1.size(), before + 5);
    }
    // Checked on frames without a tick too; equal distances are allowed.
    for (size_t k = 1; k < burst.sprites1.size(); ++k)
      EXPECT_GE(distanceSquared(camera().position, burst.sprites1[k - 1]->frame.position),
                distanceSquared(camera().position, burst.sprites1[k]->frame.position));
  }
}

TEST_F(ParticlesTest, BurstOfHeightZeroNeverEmitsAndEndsAfterItsFirstStar) {
  ParticleSystem burst;
  burst.activate();
  burst.start(Vec3{0, 0, 0}, 40, 100, 50, 15, 0);
  int frames = 0;
  while (burst.active && frames < 200) {
    step(burst, 0.02f);
    EXPECT_LE(burst.sprites1.size(), 1u);
    ++frames;
  }
  EXPECT_FALSE(burst.active);
  // One second is 50 steps of 0.02; the tolerance admits 48 to 52.
  EXPECT_NEAR(frames * 0.02f, 1.0f, 0.05f);
}

// The salute a firework started now will play: the next draw of randomRange(0, 4), the generator left as it was.
std::string nextSalute() {
  // Looks ahead by drawing and then seeding with the saved state. It foretells the right salute
  // only when called directly before startFirework, with no other draw between; a draw of 2 gives
  // salute_3.wav.
  const uint32_t state = randomState();
  const int k = randomRange(0, 4);
  randomSeed(state);
  return "salute_" + std::to_string(k + 1) + ".wav";
}

TEST_F(ParticlesTest, FireworksCountTheirStarsAndAlwaysDrawTheSound) {
  SoundLog log;
  setTraceSink(&log);
  // Sound off comes last, so it has to be turned on again before the seeds below are tried.
  for (bool soundOn : {true, false}) {
    soundSettings().soundOn = soundOn;
    log.sounds.clear();
    std::vector<std::string> salutes;
    const uint32_t before = randomState();
    Firework ring, rays, none;
    salutes.push_back(nextSalute());
    ring.startFirework(Vec3{0, 500, 1000}, kPatternRing);
    salutes.push_back(nextSalute());
    rays.startFirework(Vec3{0, 500, 1000}, kPatternRays);
    salutes.push_back(nextSalute());
    // Pattern 7 makes no stars, yet its salute is still drawn and logged like the others.
    none.startFirework(Vec3{0, 500, 1000}, 7);
    EXPECT_EQ(ring.sprites1.size(), 30u);
    EXPECT_EQ(rays.sprites1.size(), 14u);
    EXPECT_TRUE(none.sprites1.empty());
    EXPECT_NE(randomState(), before);
    // One salute per firework, the one its draw picked; none at all with sound off.
    EXPECT_EQ(log.sounds, soundOn ? salutes : std::vector<std::string>{});
    // Ring stars lie 10 from the centre, drifting outward.
    for (auto& s : ring.sprites1) EXPECT_NEAR(distance(s->frame.position, ring.center), 10, 1e-3);
  }
  // Over many seeds every one of the four salutes is heard.
  soundSettings().soundOn = true;
  log.sounds.clear();
  for (uint32_t seed = 0; seed < 64; ++seed) {
    randomSeed(seed);
    Firework fw;
    fw.startFirework(Vec3{0, 500, 1000}, kPatternRing);
  }
  EXPECT_EQ(std::set<std::string>(log.sounds.begin(), log.sounds.end()),
            (std::set<std::string>{"salute_1.wav", "salute_2.wav", "salute_3.wav", "salute_4.wav"}));
  // The log is a local object, so the sink must be detached before it goes out of scope.
  setTraceSink(nullptr);
}

TEST_F(ParticlesTest, FireworkStaysUntilTheLastSparkIsGone) {
  Firework fw;
  fw.startFirework(Vec3{0, 500, 1000}, kPatternRing);
  bool sawOnlySparks = false;
  int frames = 0;
  while (fw.active && frames < 500) {
    step(fw, 0.03f);
    // Proves the firework outlives its stars: sprites1 has run empty while sprites3 still holds
    // sparks.
    if (fw.sprites1.empty() && !fw.sprites3.empty()) sawOnlySparks = true;
    ++frames;
  }
  EXPECT_TRUE(sawOnlySparks);
  EXPECT_FALSE(fw.active);
}

TEST_F(ParticlesTest, LaunchTrailEmitsInItsFirstSecondAndEndsAtTwo) {
  LaunchTrail trail;
  trail.startTrail(Vec3{0, -185, 500});
  float t = 0;
  int emittingTicks = 0;
  while (trail.active && t < 5) {
    const size_t before = trail.sprites1.size();
    const float remaining = trail.timers[0].remaining;
    const bool tick = step(trail, 0.02f);
    t += 0.02f;
    if (trail.sprites1.size() > before) {
      EXPECT_TRUE(tick);
      // The timer's value after this step; emission stops at about 1, and 0.01 is left for
      // rounding.
      EXPECT_GT(remaining - 0.02f, 0.99f);
    }
    if (tick && trail.timers[0].remaining > 1) {
      // Five sparks a tick, born around a centre that climbed 300 x dt before each, falling away below it.
      ++emittingTicks;
      ASSERT_EQ(trail.sprites1.size(), before + 5) << t;
      // Each spark lifts the centre by 0.02 x 300 = 6, so a tick lifts it by 30: after the first
      // it stands at -155.
      EXPECT_NEAR(trail.center.y, -185 + emittingTicks * 5 * 0.02f * 300, 1e-2);
      for (size_t i = before; i < trail.sprites1.size(); ++i) {
        const Sprite& s = *trail.sprites1[i];
        // Works back from the final centre: the first of the five was born four climbs, or 24,
        // below it, the last at the centre itself.
        const float centreThen = trail.center.y - static_cast<float>(before + 4 - i) * 0.02f * 300;
        EXPECT_NEAR(s.frame.position.y, centreThen, 1e-2);
        EXPECT_LE(std::fabs(s.frame.position.x), 3);
        EXPECT_LE(std::fabs(s.frame.position.z - 500), 3);
        EXPECT_LT(s.frame.moveDirection.y, -0.7f);  // y of -20..-59 against x and z within 10
        EXPECT_FLOAT_EQ(s.frame.moveSpeed, 100);
      }
    }
  }
  // About 25 ticks of 0.04 s fall in the first second.
  EXPECT_GE(emittingTicks, 20);
  EXPECT_NEAR(t, 2.0f, 0.03f);
}

TEST_F(ParticlesTest, SparklerFadesInWhenLitAndHidesWhenDark) {
  PlainObject bear;
  bear.frame.position.set(0, -185, 500);
  Sparkler s;
  s.follow(&bear);
  s.start(Vec3{160, 0, 0});
  EXPECT_FLOAT_EQ(s.sprites1[0]->colour.a, 5);
  for (int i = 0; i < 10; ++i) s.update(0.03f);
  // After 0.3 s dark the alpha is down from 5 to 2 and the sparkler is hidden; a single lit step
  // brings the alpha back to 5.
  EXPECT_FLOAT_EQ(s.sprites1[0]->colour.a, 2);
  EXPECT_FALSE(s.visible);
  s.emitting = true;
  s.update(0.03f);
  EXPECT_FLOAT_EQ(s.sprites1[0]->colour.a, 5);
  s.update(0.03f);
  EXPECT_TRUE(s.visible);
  EXPECT_FLOAT_EQ(s.frame.position.x, 160);
  // The height comes from the followed object, 45 above its -185, as the offset given to start has
  // y 0.
  EXPECT_FLOAT_EQ(s.frame.position.y, -185 + 45);
}

TEST_F(ParticlesTest, SnowOddsWalkStaysInItsBoundsAndFlakesSwayGently) {
  Snowfall snow;
  snow.activate();
  snow.load("snow.jpg");
  EXPECT_GE(snow.spawnOdds, 10);
  EXPECT_LE(snow.spawnOdds, 19);
  EXPECT_FLOAT_EQ(snow.timers[0].period, 10);
  // A thousand seconds, about a hundred periods of the ten-second timer, give the odds time to
  // wander to their bounds.
  for (int i = 0; i < 20000; ++i) {
    step(snow, 0.05f);
    EXPECT_GE(snow.spawnOdds, 10);
    EXPECT_LE(snow.spawnOdds, 19);
    for (auto& f : snow.sprites1) EXPECT_LE(std::fabs(f->userVector.x), 10);
  }
  EXPECT_FALSE(snow.sprites1.empty());
}

TEST_F(ParticlesTest, FeatherSwingsAboutItsStartAndStopsBelowThreeHundred) {
  FeatherEffect f;
  f.init();
  f.update(0.03f);
  EXPECT_FALSE(f.visible);
  f.startBurst();
  f.update(0.01f);
  // The first 0.01 s moves the feather by -1 in both x and y from its start at (0, -10, 370),
  // which is 100 per second on each axis.
  EXPECT_NEAR(f.frame.position.x, -1, 1e-4);
  EXPECT_NEAR(f.frame.position.y, -11, 1e-4);
  int frames = 0;
  // Even at the slowest fall of 30 per second, the 290 down to -300 take under ten seconds, well
  // inside the limit.
  while (f.emitting && frames < 10000) {
    f.update(0.01f);
    EXPECT_GE(f.velocityY, -100);
    EXPECT_LE(f.velocityY, -30 + 1e-4);
    EXPECT_GT(f.frame.position.x, -80);
    EXPECT_LT(f.frame.position.x, 80);
    ++frames;
  }
  EXPECT_FALSE(f.emitting);
  EXPECT_LT(f.frame.position.y, -300);
  // A second burst starts from the same place again, not from where the feather stopped.
  f.startBurst();
  EXPECT_EQ(f.frame.position, (Vec3{0, -10, 370}));
}

TEST_F(ParticlesTest, PuffFliesAlongItsDirectionAndEnds) {
  TreeSnowPuff puff;
  puff.startPuff(Vec3{85, -115, 550}, Vec3{-1, -1, 1}, 1);
  const Vec3 start = puff.sprites1[0]->frame.position;
  puff.update(0.1f);
  // 15 in 0.1 s is 150 per second along the path, although the direction passed in has a length of
  // about 1.73.
  EXPECT_NEAR(distance(puff.sprites1[0]->frame.position, start), 15, 1e-3);
  int frames = 0;
  while (puff.active && frames < 100) {
    puff.update(0.05f);
    ++frames;
  }
  EXPECT_FALSE(puff.active);
}

}  // namespace
}  // namespace floeplay
