// The bear's short actions: part variants, sounds once and in order, the scene objects they show and move.
#include <algorithm>

#include "scene/BearFixture.h"

namespace floeplay::testing {
namespace {

// With 101 frames an animation's frame f is the fraction f / 101.
TEST_F(BearTest, ActionsSelectTheirPartVariantsInTheirWindows) {
  // Each row is a performance of its own, started afresh, so the rows of one action need not be in
  // frame order: GumTake checks part 3 at frame 62 and then part 4 at frame 50.
  struct Case {
    BearState state;
    const char* animation;
    float frame;
    int part;
    int variant;
  };
  const Case cases[] = {
      {BearState::Harp, "play_harp", 3, 7, 0},
      {BearState::Harp, "play_harp", 50, 7, 1},
      {BearState::Harp, "play_harp", 97, 7, 0},
      {BearState::HarpWithMusic, "play_harp", 50, 7, 1},
      {BearState::DressHat, "dress_hat", 20, 5, 0},
      {BearState::DressHat, "dress_hat", 40, 5, 1},
      {BearState::DressHat, "dress_hat", 40, 2, 0},
      {BearState::DressHat, "dress_hat", 70, 2, 1},
      {BearState::DressHat, "dress_hat", 70, 5, 0},
      {BearState::GumTake, "gum_take", 30, 3, 1},
      {BearState::GumTake, "gum_take", 62, 3, 0},
      {BearState::GumTake, "gum_take", 50, 4, 1},
      {BearState::GumTake, "gum_take", 89, 4, 0},
      {BearState::GumBurst, "gum_burst", 70, 1, 1},
      {BearState::GumBurst, "gum_burst", 89, 1, 0},
      {BearState::Champagne, "open_champagne", 10, 8, 1},
      {BearState::Champagne, "open_champagne", 10, 9, 1},
      {BearState::Champagne, "open_champagne", 30, 8, 2},
      {BearState::Champagne, "open_champagne", 30, 9, 2},
      {BearState::Champagne, "open_champagne", 40, 8, 2},
      {BearState::Champagne, "open_champagne", 40, 9, 0},
      {BearState::Champagne, "open_champagne", 97, 8, 0},
      {BearState::BlowDudka, "blow_dudka", 10, 6, 0},
      {BearState::BlowDudka, "blow_dudka", 30, 6, 1},
      {BearState::BlowDudka, "blow_dudka", 55, 6, 2},
      {BearState::BlowDudka, "blow_dudka", 70, 6, 1},
      {BearState::BlowDudka, "blow_dudka", 90, 6, 0},
  };
  for (const Case& c : cases) {
    // Clears the variant left by the row before, so an expected 1 or 2 can only come from this
    // performance. An expected 0 late in an animation still proves something, because the run has
    // passed through the window that selects another variant: the harp's part 7 is 1 at frame 50
    // and back to 0 at 97.
    model().selectSubmodel(c.part, 0);
    start(c.state, c.animation);
    runToFrame(c.frame);
    EXPECT_EQ(model().shownSubmodel(c.part), c.variant) << c.animation << " frame " << c.frame << " part " << c.part;
  }
}

// The fixture's step() updates the timers, the props and the bear but not the transient effects,
// so puffs pile up in their list and the counts are running totals.
TEST_F(BearTest, TheTreeLosesItsSnowInFourStepsWithPuffsOnlyTheFirstTime) {
  struct Stage {
    float frame;
    int shown;  // the one tree entry visible
    int puffs;  // in the first performance
  };
  // Each of the four changes of tree adds two puffs, 8 in all. The second performance adds none,
  // so its count stays at 8 from the first stage on.
  const Stage stages[] = {{20, kTreeSnow, 0}, {48, kTree1, 2}, {51, kTree2, 4}, {54, kTree3, 6}, {60, kTreeGreen, 8}};
  for (int performance = 0; performance < 2; ++performance) {
    start(BearState::ClearTree, "clear_tree");
    for (const Stage& s : stages) {
      runToFrame(s.frame);
      for (int e = kTreeSnow; e <= kTreeGreen; ++e)
        EXPECT_EQ(scene().floeObject(e)->visible, e == s.shown) << performance << " frame " << s.frame << " " << e;
      EXPECT_EQ(transientCount("TreeSnowPuff"), performance == 0 ? s.puffs : 8);
    }
    EXPECT_EQ(bear().clearTreeStage, 4);
  }
}

TEST_F(BearTest, TheChampagneCorkFeatherAndBurstComeOnceEachInOrder) {
  FeatherEffect& feathers = *scene().feathers();
  // Switched off beforehand, so that the first time the loop sees it on marks the burst of this
  // performance.
  feathers.emitting = false;
  start(BearState::Champagne, "open_champagne");
  int corkFrame = -1, featherFrame = -1, burstFrame = -1;
  // 99 steps of one frame each end short of the animation's 101 frames, so it does not wrap and
  // play its sounds again.
  for (int i = 0; i < 99; ++i) {
    step();
    const float f = model().currentFrame();
    // The first sound is taken for the cork and the second for the feather; the comparison of
    // names after the loop confirms that order.
    if (corkFrame < 0 && !trace.sounds.empty()) corkFrame = static_cast<int>(f);
    if (featherFrame < 0 && trace.sounds.size() > 1) featherFrame = static_cast<int>(f);
    if (burstFrame < 0 && feathers.emitting) burstFrame = static_cast<int>(f);
  }
  EXPECT_EQ(trace.sounds, (std::vector<std::string>{"cork_out.wav", "feather.wav"}));
  EXPECT_EQ(corkFrame, 36);  // the first frame at or past 0.35 of 101
  EXPECT_EQ(featherFrame, 39);
  EXPECT_EQ(burstFrame, 39);
}

TEST_F(BearTest, TheBottleIsThrownOnceAndSplashesBelowTwoHundred) {
  PlainObject& bottle = *scene().prop(kChampagne);
  start(BearState::Champagne, "open_champagne");
  runToFrame(96);
  ASSERT_TRUE(bear().bottleFlying);
  // A copy, taken in the frame of the throw: with the bear at y -185 the bottle leaves the paw at
  // -115.
  const Vec3 thrownFrom = bottle.frame.position;
  EXPECT_NEAR(thrownFrom.y, bear().frame.position.y + 70, 1e-3);
  EXPECT_NEAR(thrownFrom.x, 30, 1e-3);

  // The same animation again near its end while the bottle is in the air: no second throw.
  for (int i = 0; i < 5; ++i) step();
  const Vec3 inFlight = bottle.frame.position;
  start(BearState::Champagne, "open_champagne");
  runToFrame(97);
  EXPECT_TRUE(bear().bottleFlying);
  EXPECT_GT(bottle.frame.position.z, inFlight.z);  // still flying away from the bear, not back in the paw
  EXPECT_TRUE(bottle.visible);

  int frames = 0;
  // The limit of 1000 frames, ten seconds, turns a bottle that never lands into a failed check
  // instead of an endless loop.
  while (bear().bottleFlying && frames < 1000) {
    step();
    ++frames;
  }
  EXPECT_FALSE(bear().bottleFlying);
  EXPECT_FALSE(bottle.visible);
  EXPECT_LE(bottle.frame.position.y, -200);
  // One splash for the whole test, although the animation passed its throwing point twice.
  EXPECT_EQ(std::count(trace.sounds.begin(), trace.sounds.end(), "splash.wav"), 1);
}

// The fixture seeds the random numbers with 7, so the count is the same in every run. The bounds
// are exclusive: of 200 performances, 81 to 119 must go on to the burst.
TEST_F(BearTest, OneGumTakeInTwoGoesOnToTheBurst) {
  int bursts = 0;
  const int performances = 200;
  for (int i = 0; i < performances; ++i) {
    start(BearState::GumTake, "gum_take");
    // runUntilChange returns -1 at its limit, so this stops the test if the animation never gives
    // way to the next.
    ASSERT_GT(runUntilChange(), 0);
    if (bear().state == BearState::GumBurst) {
      ++bursts;
      EXPECT_STREQ(anim(), "gum_burst");
      // The latch must be clear when the burst takes over, as start() leaves it for an action
      // begun by hand.
      EXPECT_EQ(scene().schedule.effectLatch, 0);
    } else {
      EXPECT_EQ(bear().state, BearState::Idle);
    }
  }
  EXPECT_GT(bursts, performances * 2 / 5);
  EXPECT_LT(bursts, performances * 3 / 5);
  EXPECT_EQ(std::count(trace.sounds.begin(), trace.sounds.end(), "gum_eat.wav"), performances);
}

TEST_F(BearTest, TheGumBubbleGrowsThenBursts) {
  PlainObject& ball = *scene().floeObject(kGumBall);
  start(BearState::GumTake, "gum_take");
  runToFrame(95);
  // The burst follows only about half the takes, so the test enters it by hand, with the state,
  // animation and latch that the chain itself would leave.
  bear().state = BearState::GumBurst;
  model().play("gum_burst");
  scene().schedule.effectLatch = 0;
  runToFrame(30);
  EXPECT_FALSE(ball.visible);
  EXPECT_EQ(ball.meshes.front().scale, (Vec3{0.5f, 0.5f, 0.5f}));
  runToFrame(60);
  EXPECT_TRUE(ball.visible);
  // With the bear at (0, -185, 500) the ball hangs at (-3, -98, 420).
  EXPECT_EQ(ball.frame.position, bear().frame.position.plus(Vec3{-3, 87, -80}));
  EXPECT_GT(ball.meshes.front().scale.y, 0.5f);
  runToFrame(70);
  EXPECT_FALSE(ball.visible);
  EXPECT_EQ(trace.sounds, (std::vector<std::string>{"gum_eat.wav", "gum_burst.wav"}));
}

TEST_F(BearTest, TheLightsGoOnInTheFirstPassAndOffInTheSecond) {
  Scene& s = scene();
  // Shown by hand, so that finding it hidden after the second pass proves that switching off hides
  // it.
  s.floeObject(kLightsRed)->visible = true;
  start(BearState::LightsOn, "lights_on_off");
  runToFrame(55);
  // Both passes play the same animation and only the state tells them apart. The switch falls
  // between frames 55 and 62.
  EXPECT_FALSE(s.lightsOn);
  runToFrame(62);
  EXPECT_TRUE(s.lightsOn);
  ASSERT_GT(runUntilChange(), 0);
  EXPECT_EQ(bear().state, BearState::LightsDance);
  EXPECT_STREQ(anim(), "lights_dance");
  ASSERT_GT(runUntilChange(), 0);
  EXPECT_EQ(bear().state, BearState::LightsOff);
  EXPECT_STREQ(anim(), "lights_on_off");
  EXPECT_TRUE(s.lightsOn);
  runToFrame(62);
  EXPECT_FALSE(s.lightsOn);
  EXPECT_FALSE(s.floeObject(kLightsRed)->visible);
  EXPECT_FALSE(s.floeObject(kLightsYellow)->visible);
  // The action counts as done only when the second pass has ended, not when the lights go out.
  EXPECT_EQ(s.schedule.trackActionDone, 0);
  ASSERT_GT(runUntilChange(), 0);
  EXPECT_EQ(bear().state, BearState::Idle);
  EXPECT_EQ(s.schedule.trackActionDone, 1);
}

TEST_F(BearTest, TheHatLeadsToTheWizardsStarsAndTheToys) {
  start(BearState::DressHat, "dress_hat");
  ASSERT_GT(runUntilChange(), 0);
  EXPECT_EQ(bear().state, BearState::Wizard);
  EXPECT_STREQ(anim(), "wizard");
  runToFrame(40);
  EXPECT_EQ(transientCount("ParticleSystem"), 0);
  runToFrame(50);
  EXPECT_EQ(transientCount("ParticleSystem"), 3);
  // Still exactly 2 some frames after the cast, because step() does not run the scene's own
  // update, where the toys fade in.
  EXPECT_FLOAT_EQ(scene().toyFadeTimer, 2);
  EXPECT_EQ(scene().floeObject(kToys)->meshes.front().opacity, 0);
  runToFrame(90);
  // Finished bursts are not purged here, so a second cast would make this 6.
  EXPECT_EQ(transientCount("ParticleSystem"), 3);
  ASSERT_GT(runUntilChange(), 0);
  EXPECT_EQ(bear().state, BearState::Idle);
}

TEST_F(BearTest, TheSparklersBurnOnlyInTheMiddleOfTheDance) {
  struct Case {
    float frame;
    bool burning;
  };
  // One performance serves all the rows, so their frames must rise: runToFrame only goes forward
  // and returns at once when the frame is already past.
  const Case cases[] = {{20, false}, {31, true}, {50, true}, {70, true}, {72, false}, {99, false}};
  start(BearState::BengalDance, "bengal_dance");
  for (const Case& c : cases) {
    runToFrame(c.frame);
    EXPECT_EQ(scene().sparkler(kSparklerRight)->emitting, c.burning) << c.frame;
    EXPECT_EQ(scene().sparkler(kSparklerLeft)->emitting, c.burning) << c.frame;
  }
}

TEST_F(BearTest, ThePipeFrightensTheAlbatrossWithOneBlow) {
  Albatross& bird = *scene().albatross();
  start(BearState::BlowDudka, "blow_dudka");
  runToFrame(49);
  EXPECT_STRNE(bird.model().animationName(), "shocked");
  // Twelve frames carry the bear from 49 to about 61, past the blow. The props are left out,
  // unlike in step(), so the albatross is not updated and keeps the animation the blow gave it.
  for (int i = 0; i < 12; ++i) {
    sceneTimers().tick(kStep);
    bear().update(kStep);
  }
  EXPECT_STREQ(bird.model().animationName(), "shocked");
  EXPECT_EQ(trace.sounds, (std::vector<std::string>{"blow_dudka.wav"}));
}

TEST_F(BearTest, SneezesSoundOnceInEveryStateThatSneezes) {
  struct Case {
    BearState state;
    int sounds;
  };
  const Case cases[] = {{BearState::Idle, 1},
                        {BearState::Handshake, 1},
                        {BearState::GumTake, 1},
                        {BearState::GumBurst, 1},
                        {BearState::SitDance, 0}};
  for (const Case& c : cases) {
    // The trace gathers sounds over the whole test, so it is emptied for each state.
    trace.sounds.clear();
    start(c.state, "sneeze");
    runToFrame(99);
    EXPECT_EQ(std::count(trace.sounds.begin(), trace.sounds.end(), "sneeze.wav"), c.sounds);
  }
}

TEST_F(BearTest, TheHarpTrackIsHeardFromFifteenPercentEvenWithMusicOff) {
  musicSettings().musicOn = false;
  musicSettings().musicVolume = 80;
  player.currentTrack = kHarpTrack;
  start(BearState::HarpWithMusic, "play_harp");
  // Fifteen percent of 101 frames is 15.15, so frame 10 lies before the start of the music and
  // frame 20 after it.
  runToFrame(10);
  EXPECT_EQ(music.plays, 0);
  EXPECT_EQ(music.volumes.back(), -kFullMusicVolume);  // silent
  runToFrame(20);
  EXPECT_EQ(music.plays, 1);
  // Each percent of volume is worth 50 hundredths of a decibel, so 80 gives 4000 above silence,
  // even with the music setting off.
  EXPECT_EQ(music.volumes.back(), 80 * 50 - kFullMusicVolume);
  runToFrame(97);
  EXPECT_EQ(music.plays, 1);
  EXPECT_EQ(music.volumes.back(), -kFullMusicVolume);  // track 8 falls silent near the end
  ASSERT_GT(runUntilChange(), 0);
  EXPECT_EQ(bear().state, BearState::Idle);
}

}  // namespace
}  // namespace floeplay::testing
