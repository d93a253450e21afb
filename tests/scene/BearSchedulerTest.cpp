// The bear's update, his idles and fill-ins, and the two schedulers that choose what comes next.
#include <algorithm>
#include <cmath>
#include <set>

#include "platform/gfx/RecordingDevice.h"
#include "scene/BearFixture.h"

namespace floeplay::testing {
namespace {

// The animations that count as actions. Idles and fill-ins are left out, so a test can pick the
// actions out of everything the bear plays.
const std::set<std::string> kActions = {"clear_tree",    "play_harp",         "dress_hat",
                                        "sit_dance",     "bengal_dance",      "open_champagne",
                                        "lights_on_off", "start_wait_rocket", "firework_dance"};

TEST_F(BearTest, LoadsWavingWithAFlatShade) {
  EXPECT_STREQ(anim(), "wave_hand");
  EXPECT_EQ(bear().state, BearState::WaveHand);
  EXPECT_EQ(model().scale, (Vec3{2, 2, 2}));
  ASSERT_EQ(bear().timers.size(), 2u);
  EXPECT_FLOAT_EQ(bear().bobTimer().period, kBobPeriod);
  Sprite* shade = bear().shade();
  ASSERT_NE(shade, nullptr);
  EXPECT_EQ(shade->billboard, 0);
  // With billboarding off the sprite keeps its own orientation, and a forward vector pointing
  // straight up lays it flat.
  EXPECT_NEAR(shade->frame.forward.y, 1, 1e-5);
  EXPECT_EQ(shade->frameNames().front(), "shade.tga");
  EXPECT_FLOAT_EQ(shade->colour.a, 80);
  EXPECT_EQ(bear().origin, (Vec3{0, -185, 500}));
}

// The shade is one quad. Its corners share a single height and lie 100 from the centre in x and z,
// which is its half width, and the top byte of the vertex colour carries the alpha of 80.
TEST_F(BearTest, TheShadeIsDrawnFlatOnTheFloeUnderTheBear) {
  step();
  gfx::RecordingDevice device;
  bear().drawSprites(camera(), device);
  ASSERT_EQ(device.draws().size(), 1u);
  const gfx::DrawRecord& d = device.draws().front();
  ASSERT_EQ(d.vertexCount(), 4u);
  const Vec3 at = bear().shade()->frame.position;
  for (uint32_t i = 0; i < 4; ++i) {
    const auto v = d.vertex<gfx::WorldVertex>(i);
    EXPECT_NEAR(v.y, at.y, 1e-3);
    EXPECT_NEAR(std::abs(v.x - at.x), 100, 1e-2);
    EXPECT_NEAR(std::abs(v.z - at.z), 100, 1e-2);
    EXPECT_EQ(v.color >> 24, 80u);
  }
}

TEST_F(BearTest, BobsAndCarriesTheFloeGroupWithTheModelOneFrameBehind) {
  for (int i = 0; i < 40; ++i) {
    // Taken before the step, because the model is expected to show this older position afterwards.
    const Vec3 before = bear().frame.position;
    step();
    const Vec3 p = bear().frame.position;
    // The bob swings 5 units around the resting height, so y stays between -190 and -180.
    EXPECT_FLOAT_EQ(p.y, std::sin(2 * bear().bobTimer().remaining) * 5 - 185);
    EXPECT_EQ(model().frame.position, before);  // copied before the bob
    // The floe group gets the new position in the same frame, so it leads the model by one frame
    // of bobbing.
    for (auto& o : scene().floeGroup) EXPECT_EQ(o->frame.position, p);
    // The shade sits 1 above and 9 nearer in z than the bear, then 5 along his heading, so it
    // follows him when he turns.
    EXPECT_EQ(bear().shade()->frame.position, p.plus(Vec3{0, 1, -9}).plus(bear().frame.forward.scaled(5)));
    EXPECT_FLOAT_EQ(bear().shade()->halfWidth, 100);
  }
}

TEST_F(BearTest, WithoutMusicTheFirstActionsAreTreeHarpHat) {
  noMusic();
  // Several seeds show that the opening order does not depend on the random numbers.
  for (uint32_t seed : {1u, 7u, 42u, 1234u, 99999u}) {
    randomSeed(seed);
    // The step counter has to go back to zero for every seed, since the previous pass left it at
    // 3.
    scene().schedule.introStep = 0;
    start(BearState::WaveHand, "wave_hand");
    std::vector<std::string> actions;
    for (int i = 0; i < 20000 && actions.size() < 3; ++i) {
      const std::string before = anim();
      step();
      // An action is noted when the animation name changes to one in kActions, so idles and
      // fill-ins between the actions do not matter.
      if (before != anim() && kActions.count(anim())) actions.emplace_back(anim());
    }
    EXPECT_EQ(actions, (std::vector<std::string>{"clear_tree", "play_harp", "dress_hat"})) << "seed " << seed;
    EXPECT_EQ(scene().schedule.introStep, 3);
  }
}

// Each choice is compared with the animation playing just before it. Four hundred draws are enough
// for every idle and every fill-in to turn up.
TEST_F(BearTest, IdlesAndFillInsNeverRepeatThemselves) {
  std::map<std::string, int> idles;
  for (int i = 0; i < 400; ++i) {
    const std::string before = anim();
    bear().chooseIdle();
    EXPECT_NE(before, anim());
    EXPECT_EQ(bear().state, BearState::Idle);
    ++idles[anim()];
  }
  EXPECT_EQ(idles.size(), 4u);
  EXPECT_GT(idles["wild_wait"], idles["sneeze"]);  // 45 against 15 in a hundred

  std::set<std::string> fillIns;
  for (int i = 0; i < 400; ++i) {
    const std::string before = anim();
    // Going back to Idle makes every call a new choice. Left in a handshake, the next call could
    // carry on with it, which is what the next test relies on.
    bear().state = BearState::Idle;
    bear().chooseFillIn();
    EXPECT_NE(before, anim());
    fillIns.insert(anim());
  }
  EXPECT_EQ(fillIns, (std::set<std::string>{"shake_hand_1", "shake_hand_2", "shake_head", "gum_take"}));
}

// Counts how many calls in a row belong to one handshake. The count starts at 1 and grows while
// handshakeWaits is not zero. One such call makes it 2, and a following call that leaves the
// counter at zero records 2 and starts again at 1.
TEST_F(BearTest, AHandshakePlaysTwoToFourPassesInARow) {
  std::set<int> runs;
  bear().state = BearState::Idle;
  bear().chooseFillIn();
  int passes = 1;
  for (int i = 0; i < 600; ++i) {
    bear().chooseFillIn();
    // The gum is not a handshake, so its pass is not recorded. The state goes back to Idle and a
    // new fill-in begins the next count.
    if (bear().state == BearState::GumTake) {
      bear().state = BearState::Idle;
      bear().chooseFillIn();
      passes = 1;
      continue;
    }
    if (bear().handshakeWaits == 0) {
      runs.insert(passes);
      passes = 1;
    } else {
      ++passes;
    }
  }
  EXPECT_EQ(runs, (std::set<int>{2, 3, 4}));
}

TEST_F(BearTest, DuringTrackThreeEveryFillInShakesTheHead) {
  player.currentTrack = 3;
  music.positionNow = 50;
  // Track three would otherwise start clear_tree, as the table of tracks below shows.
  scene().schedule.trackActionDone = 1;
  // Lets the animation from loading finish first. From the next step on every frame has to show
  // the head shake.
  ASSERT_GT(runUntilChange(), 0);
  for (int i = 0; i < 1500; ++i) {
    step();
    ASSERT_STREQ(anim(), "shake_head") << "frame " << i;
  }
}

// The music moves past the cue half a second into a two-second animation. The action must wait for
// that animation to finish, come next, and not be started again while the position stays beyond
// the cue.
TEST_F(BearTest, APassedCueStartsItsActionOnceAtTheNextFinishedAnimation) {
  player.currentTrack = 12;
  music.positionNow = 5;
  start(BearState::Idle, "wild_wait");  // two seconds
  for (int i = 0; i < 50; ++i) step();
  music.positionNow = 12;  // the cue passes while the bear is busy
  std::vector<std::string> started;
  for (int i = 0; i < 2000; ++i) {
    const std::string before = anim();
    const float f = model().currentFrame();
    step();
    // A start is either a new name or a frame number that drops back. The second catches an
    // animation that follows itself, which the name alone would miss.
    if (before != anim() || model().currentFrame() < f) started.emplace_back(anim());
  }
  ASSERT_FALSE(started.empty());
  EXPECT_EQ(started.front(), "open_champagne");
  EXPECT_EQ(std::count(started.begin(), started.end(), "open_champagne"), 1);
}

TEST_F(BearTest, EachTrackStartsItsOwnAction) {
  struct Case {
    int track;
    const char* animation;
    BearState state;
    int done;
  };
  // Tracks 1 and 6 wave again and leave the action unmarked. For them runUntilChange has to count
  // a restart of the same animation as a change.
  const Case cases[] = {
      {0, "dress_hat", BearState::DressHat, 1},
      {1, "wave_hand", BearState::WaveHand, 0},
      {2, "bengal_dance", BearState::BengalDance, 1},
      {3, "clear_tree", BearState::ClearTree, 1},
      {4, "firework_dance", BearState::FireworkDance, 1},
      {5, "lights_on_off", BearState::LightsOn, 0},  // the lights sequence marks it done when it ends
      {6, "wave_hand", BearState::WaveHand, 0},
      {7, "play_harp", BearState::Harp, 1},
      {8, "play_harp", BearState::Harp, 1},
      {10, "sit_dance", BearState::SitDance, 1},
      {11, "start_wait_rocket", BearState::Rocket, 1},
      {12, "open_champagne", BearState::Champagne, 1},
  };
  music.positionNow = 20;
  for (const Case& c : cases) {
    player.currentTrack = c.track;
    // Cleared for every case, since the previous one may have left it at 1 and the action would
    // then be skipped.
    scene().schedule.trackActionDone = 0;
    scene().schedule.effectLatch = 5;
    start(BearState::WaveHand, "wave_hand");
    ASSERT_GT(runUntilChange(), 0) << c.track;
    EXPECT_STREQ(anim(), c.animation) << c.track;
    EXPECT_EQ(bear().state, c.state) << c.track;
    EXPECT_EQ(scene().schedule.trackActionDone, c.done) << c.track;
    if (c.track == 11) {
      EXPECT_EQ(bear().rocketStage, 0);
    }
  }
}

// The rocket stage alone holds the schedulers back, even though the state is Idle. Once it returns
// to zero the next finished animation leads to a new choice.
TEST_F(BearTest, NoSchedulerRunsWhileTheRocketStageIsSet) {
  for (bool ready : {true, false}) {
    player.ready = ready;
    player.currentTrack = 12;
    // With track 12 beyond its cue and its action not done, the champagne is waiting to start, so
    // a scheduler that ran would show itself.
    music.positionNow = 20;
    scene().schedule.trackActionDone = 0;
    start(BearState::Idle, "sad_wait");
    bear().rocketStage = 4;
    // Long enough for sad_wait to end, so the animation has to be repeating rather than still in
    // its first pass.
    for (int i = 0; i < 350; ++i) step();
    EXPECT_STREQ(anim(), "sad_wait") << ready;
    EXPECT_EQ(bear().state, BearState::Idle);
    bear().rocketStage = 0;
    EXPECT_GT(runUntilChange(), 0);
    EXPECT_STRNE(anim(), "sad_wait") << ready;
  }
}

// Each step changes the alpha by 0.3. Fifty steps take it from 80 to 65, and 150 more would reach
// 20 but it stops at 30. In the idle it climbs at the same rate, to 60 after a hundred steps, and
// then stops at 80 where another hundred would give 90.
TEST_F(BearTest, TheShadeLightensDuringTheDancesAtThirtyASecond) {
  Sprite& shade = *bear().shade();
  start(BearState::FireworkDance, "firework_dance");  // four seconds
  for (int i = 0; i < 50; ++i) step();
  EXPECT_NEAR(shade.colour.a, 80 - 15, 0.05);
  for (int i = 0; i < 150; ++i) step();
  EXPECT_FLOAT_EQ(shade.colour.a, 30);
  start(BearState::Idle, "wild_wait");
  for (int i = 0; i < 100; ++i) step();
  EXPECT_NEAR(shade.colour.a, 60, 0.05);
  for (int i = 0; i < 100; ++i) step();
  EXPECT_FLOAT_EQ(shade.colour.a, 80);
}

// Three conditions must hold together: the bird is in FlyPast, its direction is -1, and its x lies
// from 250 to 320 with both ends included. The cases at 249 and 321 sit just outside, and the last
// three each break one of the other conditions.
TEST_F(BearTest, HeBlowsHisPipeAtAnAlbatrossPassingInTheBand) {
  struct Case {
    float x;
    float direction;
    AlbatrossState birdState;
    bool blows;
  };
  const Case cases[] = {
      {249, -1, AlbatrossState::FlyPast, false}, {250, -1, AlbatrossState::FlyPast, true},
      {300, -1, AlbatrossState::FlyPast, true},  {320, -1, AlbatrossState::FlyPast, true},
      {321, -1, AlbatrossState::FlyPast, false}, {300, 1, AlbatrossState::FlyPast, false},
      {300, -1, AlbatrossState::Resting, false}, {300, -1, AlbatrossState::RocketRole, false},
  };
  for (bool ready : {true, false}) {
    for (const Case& c : cases) {
      player.ready = ready;
      // With the track action and the opening actions done, neither scheduler has a fixed action
      // that would come before the pipe.
      scene().schedule.trackActionDone = 1;
      scene().schedule.introStep = 3;
      Albatross& bird = *scene().albatross();
      start(BearState::Idle, "sad_wait");
      // The bird holds still for the test: only the bear is updated.
      bird.albatrossState = c.birdState;
      bird.direction = c.direction;
      bird.frame.position.x = c.x;
      // Runs until the first animation after sad_wait, which is the choice being tested.
      for (int i = 0; i < kFrames && std::string(anim()) == "sad_wait"; ++i) {
        // The shared timers are advanced by hand, because step is not used here.
        sceneTimers().tick(kStep);
        bear().update(kStep);
      }
      EXPECT_EQ(bear().state == BearState::BlowDudka, c.blows) << c.x << " " << c.direction << " " << ready;
      EXPECT_EQ(std::string(anim()) == "blow_dudka", c.blows);
    }
  }
}

// Puts a bear without a loaded model through the schedulers, the update and both choosers. There
// are no animation names to compare, so the test asks that every call returns and that the model
// is still null.
TEST_F(BearTest, WithoutAModelNothingBreaks) {
  scene().bears.clear();
  Bear& b = scene().append<Bear>(scene().bears, "bears", "Bear");
  b.music = &player;
  b.activate();
  // A loaded bear has two timers. This one was never loaded, so they are added by hand for the
  // update to use.
  b.timers.resize(2);
  const BearState states[] = {BearState::WaveHand, BearState::ClearTree,     BearState::Champagne, BearState::Rocket,
                              BearState::GumBurst, BearState::HarpWithMusic, BearState::Handshake};
  for (bool ready : {true, false}) {
    player.ready = ready;
    for (BearState s : states) {
      b.state = s;
      for (int i = 0; i < 20; ++i) step();
      b.chooseIdle();
      b.chooseFillIn();
    }
  }
  EXPECT_EQ(b.model(), nullptr);
}

// Twenty minutes of the random show: every action comes round, and each performance's sounds keep their order.
TEST_F(BearTest, TheRandomShowPlaysEveryActionWithItsSoundsInOrder) {
  noMusic();
  randomSeed(2024);
  Scene& s = scene();
  std::set<std::string> seen;
  // 40000 frames of 0.03 seconds make 1200 seconds.
  for (int i = 0; i < 40000; ++i) {
    // The timers go first, so everything updated in this frame sees the same ticks.
    sceneTimers().tick(0.03f);
    for (auto& o : s.props) o->update(0.03f);
    bear().update(0.03f);
    // Finished effects are removed before the rest are updated, which keeps the list from growing
    // over the whole run.
    s.purge(s.transientEffects, "transientEffects");
    for (auto& o : s.transientEffects) o->update(0.03f);
    for (auto& o : s.effects) o->update(0.03f);
    // The pipe needs a bird in flight, so passes are started here at random. Without them
    // blow_dudka would have no chance to appear.
    if (sceneTimers().albatrossCheck.fired() && randomRange(0, 30) == 1) s.albatross()->startFlyPast();
    seen.insert(anim());
  }
  // The animation named idle is exempt, and every other one has to have been seen.
  for (const char* name : kBearAnimations) EXPECT_TRUE(std::string(name) == "idle" || seen.count(name)) << name;

  int corks = 0, feathers = 0, eats = 0, bursts = 0;
  for (const std::string& sound : trace.sounds) {
    if (sound == "cork_out.wav") ++corks;
    if (sound == "feather.wav") {
      // Equality at each feather means cork and feather alternate: the third feather needs exactly
      // three corks before it.
      EXPECT_EQ(++feathers, corks);
    }
    if (sound == "gum_eat.wav") ++eats;
    if (sound == "gum_burst.wav") {
      // An inequality, because gum may be eaten without a burst, but no burst may come before its
      // gum.
      EXPECT_LE(++bursts, eats);
    }
  }
  EXPECT_GT(feathers, 0);
  EXPECT_GT(bursts, 0);
  EXPECT_EQ(std::count(trace.sounds.begin(), trace.sounds.end(), "splash.wav"), feathers);
}

}  // namespace
}  // namespace floeplay::testing
