// The bear's short actions: each handler acts only in its own state while its own animation plays. Windows are
// fractions of the animation's frame count, both ends included unless said otherwise.
#include <iterator>
#include <string_view>

#include "audio/AudioSettings.h"
#include "audio/MusicPlayer.h"
#include "core/Random.h"
#include "particles/Fireworks.h"
#include "particles/ParticleSystem.h"
#include "particles/SnowEffects.h"
#include "scene/Bear.h"
#include "scene/Birds.h"
#include "scene/Scene.h"

namespace floeplay {

namespace {

// The bear's switchable model parts.
enum BearPart {
  kPartFace = 1,       // gum burst; the rocket's soot
  kPartHatOn = 2,      // the hat worn
  kPartGumLeft = 3,    // gum take
  kPartGumRight = 4,   // gum take
  kPartHatInPaw = 5,   // the hat in the paw
  kPartPipe = 6,       // 1 held, 2 blowing
  kPartHarp = 7,       // the harp in play
  kPartBottle = 8,     // champagne
  kPartBottleTop = 9,  // champagne
};

constexpr float kToyFadeTime = 2;  // seconds

// The four pairs of snow puffs shaken off the tree: offsets from the bear, directions and depth-test flags.
struct Puff {
  Vec3 offset;
  Vec3 direction;
  int depthTest;
};
// Indexed by stage, so the rows keep the order of kTreeStages.
constexpr Puff kTreePuffs[4][2] = {
    {{{85, 70, 50}, {-1, -1, 1}, 1}, {{85, 70, -10}, {-1, -2, -1}, 0}},
    {{{85, 70, 50}, {-1, -2, 1}, 1}, {{85, 70, -10}, {-1, -1, -1}, 0}},
    {{{85, 70, 50}, {-2, -2, 1}, 1}, {{85, 70, -10}, {-1, -2, -1}, 0}},
    {{{85, 70, 50}, {-1, -2, 1}, 1}, {{85, 70, -30}, {-2, -2, -1}, 0}},
};
// The windows of the four tree stages (half open: [from, to)); the last runs to the end.
constexpr float kTreeStageFrom[4] = {0.46f, 0.49f, 0.52f, 0.55f};
// Each end is the next stage's start, so frame 50 of 100 falls in stage 1 alone; 2.0 is beyond the
// last frame, so the green tree's window has no end.
constexpr float kTreeStageTo[4] = {0.49f, 0.52f, 0.55f, 2.0f};
constexpr int kTreeStages[4] = {kTree1, kTree2, kTree3, kTreeGreen};

constexpr float kWizardStarHeights[] = {10, 40, 70};
constexpr Vec3 kWizardStarOffset{90, 0, 30};

constexpr Vec3 kGumBallOffset{-3, 87, -80};
constexpr float kGumBallStartScale = 0.5f;

constexpr float kBottleGravity = 200;  // units per second squared
constexpr float kBottleSplashHeight = -200;
constexpr float kBottleThrowForward = 300;  // units per second
constexpr float kBottleThrowUp = 100;
constexpr float kBottleHeldUp = 70;  // where the bottle leaves the paw
constexpr float kBottleHeldRight = 30;

// Fires once per performance: when the shared latch holds `from`, it moves to from + 1.
bool once(int from) {
  // One counter numbers a performance's effects in order and has to be 0 when the performance
  // starts. The champagne's cork takes it from 0 to 1, its feathers from 1 to 2, and after that
  // both calls return false.
  int& latch = scene().schedule.effectLatch;
  if (latch != from) return false;
  latch = from + 1;
  return true;
}

}  // namespace

// Works out the tree afresh at each call: snowy tree on, the four stages off, then the stage whose
// window holds the current frame. It does nothing once the animation has finished, so the tree
// stays as the last call left it.
void Bear::clearTreeStep() {
  if (state != BearState::ClearTree || !playing("clear_tree") || finished()) return;
  Scene& s = scene();
  PlainObject* snowTree = s.floeObject(kTreeSnow);
  if (snowTree) snowTree->visible = true;
  for (int entry : kTreeStages)
    if (PlainObject* o = s.floeObject(entry)) o->visible = false;

  const float f = model()->currentFrame(), n = model()->frameCount();
  for (int stage = 0; stage < 4; ++stage) {
    if (f < kTreeStageFrom[stage] * n || f >= kTreeStageTo[stage] * n) continue;
    // Only the first performance shakes snow off; the stage counter is never reset.
    if (clearTreeStage == stage) {
      for (const Puff& p : kTreePuffs[stage]) {
        TreeSnowPuff& puff = s.append<TreeSnowPuff>(s.transientEffects, "transientEffects", "TreeSnowPuff");
        puff.startPuff(frame.position.plus(p.offset), p.direction, p.depthTest);
      }
      // Snow falls in stage order, since a stage throws its puffs only when the counter stands at
      // its own number. After the last stage the counter is 4, which matches none.
      clearTreeStage = stage + 1;
    }
    if (PlainObject* o = s.floeObject(kTreeStages[stage])) o->visible = true;
  }

  // The snowy tree goes only if a stage object is really on show; were that object absent from the
  // floe, the snowy tree would stay rather than leave a gap.
  bool stageShown = false;
  for (int entry : kTreeStages)
    if (PlainObject* o = s.floeObject(entry); o && o->visible) stageShown = true;
  if (stageShown && snowTree) snowTree->visible = false;
}

void Bear::harpStep() {
  if (state != BearState::Harp || !playing("play_harp")) return;
  if (finished()) {
    chooseIdle();
    return;
  }
  setPart(kPartHarp, 0);
  if (inWindow(0.05f, 0.95f)) setPart(kPartHarp, 1);
}

void Bear::hatOnStep() {
  if (state != BearState::DressHat || !playing("dress_hat")) return;
  if (finished()) {
    state = BearState::Wizard;
    play("wizard");
    return;
  }
  if (inWindow(0.3f, 0.65f)) setPart(kPartHatInPaw, 1);
  // Comes after the paw's window, so on a frame where both tests hold the hat ends on the head and
  // the paw is empty.
  if (reached(0.65f)) {
    setPart(kPartHatOn, 1);
    setPart(kPartHatInPaw, 0);
  }
}

void Bear::wizardStep() {
  if (state != BearState::Wizard || !playing("wizard")) return;
  if (finished()) {
    chooseIdle();
    return;
  }
  if (!inWindow(0.45f, 0.55f)) {
    // Outside the window the flag goes back to 0, so the next performance can fire its stars
    // again.
    wizardSparksFired = 0;
    return;
  }
  if (wizardSparksFired) return;
  wizardSparksFired = 1;
  Scene& s = scene();
  // Offsets run along the world's axes, not the bear's: with the bear at the origin the bursts
  // start at (90, 10, 30), (90, 40, 30) and (90, 70, 30).
  for (float dy : kWizardStarHeights) {
    ParticleSystem& burst = s.append<ParticleSystem>(s.transientEffects, "transientEffects", "ParticleSystem");
    burst.activate();
    burst.start(frame.position.plus(kWizardStarOffset).plus(Vec3{0, dy, 0}), 40, 150, 50, 50, 60);
  }
  if (PlainObject* toys = s.floeObject(kToys); toys && !toys->meshes.empty()) toys->meshes.front().opacity = 0;
  s.toyFadeTimer = kToyFadeTime;
}

// The lights take three states in turn: LightsOn, LightsDance, LightsOff. The first and last play
// the same "lights_on_off" animation, and the state alone tells whether the switch turns them on
// or off.
void Bear::lightsOnStep() {
  if (state != BearState::LightsOn || !playing("lights_on_off")) return;
  if (finished()) {
    state = BearState::LightsDance;
    play("lights_dance");
    return;
  }
  if (reached(0.6f)) scene().lightsOn = 1;
}

void Bear::lightsOffStep() {
  if (state != BearState::LightsOff || !playing("lights_on_off")) return;
  Scene& s = scene();
  if (finished()) {
    chooseIdle();
    s.schedule.trackActionDone = 1;
    return;
  }
  if (reached(0.6f)) {
    s.lightsOn = 0;
    for (int entry : {kLightsRed, kLightsYellow})
      if (PlainObject* o = s.floeObject(entry)) o->visible = false;
  }
}

void Bear::lightsDanceStep() {
  if (state != BearState::LightsDance || !playing("lights_dance") || !finished()) return;
  play("lights_on_off");
  state = BearState::LightsOff;
}

// The rocket sequence plays "firework_dance" too, but in BearState::Rocket; the state test keeps
// this handler from sending the bear to idle in the middle of it.
void Bear::fireworkDanceStep() {
  if (state == BearState::FireworkDance && playing("firework_dance") && finished()) chooseIdle();
}

void Bear::sparklerDanceStep() {
  if (state != BearState::BengalDance || !playing("bengal_dance")) return;
  // Written to both sparklers at each call, the finishing one included, so neither is left
  // emitting when chooseIdle() takes over.
  const bool burning = !finished() && inWindow(0.3f, 0.7f);
  for (int i : {kSparklerRight, kSparklerLeft})
    if (Sparkler* sp = scene().sparkler(i)) sp->emitting = burning;
  if (finished()) chooseIdle();
}

void Bear::sitDanceStep() {
  if (state == BearState::SitDance && playing("sit_dance") && finished()) chooseIdle();
}

void Bear::gumTakeStep() {
  if (state != BearState::GumTake || !playing("gum_take")) return;
  if (finished()) {
    if (randomRange(0, 2) == 1) {
      state = BearState::GumBurst;
      play("gum_burst");
      // The eating sound has moved the latch to 1; without this reset the burst's once(0) would
      // fail and its sound stay silent.
      scene().schedule.effectLatch = 0;
    } else {
      chooseIdle();
    }
    return;
  }
  // The windows overlap: of 100 frames, the left piece shows from 20 to 60 and the right from 40
  // to 87, so both show between 40 and 60.
  if (inWindow(0.2f, 0.6f)) setPart(kPartGumLeft, 1);
  if (beyond(0.6f)) setPart(kPartGumLeft, 0);
  if (inWindow(0.4f, 0.87f)) setPart(kPartGumRight, 1);
  if (beyond(0.87f)) setPart(kPartGumRight, 0);
  if (reached(0.9f) && once(0)) playSound("gum_eat.wav");
}

void Bear::gumBurstStep(float dt) {
  if (state != BearState::GumBurst || !playing("gum_burst")) return;
  if (finished()) {
    chooseIdle();
    return;
  }
  if (PlainObject* ball = scene().floeObject(kGumBall)) {
    MeshRecord* mesh = ball->meshes.empty() ? nullptr : &ball->meshes.front();
    if (inWindow(0.4f, 0.65f)) {
      ball->frame.position = frame.position.plus(kGumBallOffset);
      ball->visible = true;
      // Grows by one unit of scale a second on each axis: from 0.5, half a second in the window
      // brings it to 1.0.
      if (mesh) mesh->scale.add(Vec3{dt, dt, dt});
    } else {
      // The bubble starts round each time (all three axes, so it does not grow from one performance to the next).
      if (mesh) mesh->scale = Vec3{kGumBallStartScale, kGumBallStartScale, kGumBallStartScale};
      ball->visible = false;
    }
  }
  if (inWindow(0.65f, 0.87f)) {
    setPart(kPartFace, 1);
    if (once(0)) playSound("gum_burst.wav");
  }
  if (beyond(0.87f)) setPart(kPartFace, 0);
}

void Bear::champagneStep() {
  if (state != BearState::Champagne || !playing("open_champagne")) return;
  if (finished()) {
    chooseIdle();
    return;
  }
  // Bottle and top share this first window, so they go from 1 to 2 on the same frame. The top
  // disappears after 0.35, as the cork sounds, while the bottle stays in the paw until 0.95, where
  // bottleToss() throws the loose one.
  if (inWindow(0.075f, 0.175f))
    setPart(kPartBottle, 1);
  else if (inWindow(0.175f, 0.95f))
    setPart(kPartBottle, 2);
  else
    setPart(kPartBottle, 0);
  if (inWindow(0.075f, 0.175f))
    setPart(kPartBottleTop, 1);
  else if (inWindow(0.175f, 0.35f))
    setPart(kPartBottleTop, 2);
  else
    setPart(kPartBottleTop, 0);
  if (reached(0.35f) && once(0)) playSound("cork_out.wav");
  if (reached(0.38f) && once(1)) playSound("feather.wav");
  if (inWindow(0.38f, 0.5f))
    if (FeatherEffect* feathers = scene().feathers(); feathers && !feathers->emitting) feathers->startBurst();
}

// Tests no state, so a thrown bottle keeps falling after champagneStep() has gone to idle. Flight
// comes before the throw: a bottle thrown in this call first moves in the next.
void Bear::bottleToss(float dt) {
  PlainObject* bottle = scene().prop(kChampagne);
  if (!bottle) return;
  MotionFrame& b = bottle->frame;
  if (bottleFlying) {
    if (b.position.y > kBottleSplashHeight) {
      bottle->visible = true;
    } else {
      playSound("splash.wav");
      bottleFlying = 0;
      bottle->visible = false;
    }
    // Moves with the old velocity, then applies gravity: thrown by an upright bear with dt 0.1,
    // the bottle rises 10 units and its upward speed drops from 100 to 80.
    b.position.add(bottleVelocity.scaled(dt));
    bottleVelocity.y -= kBottleGravity * dt;
    b.rotateAbout(Vec3{1, 0, 0}, bottleSpin.x * dt);
    b.rotateAbout(Vec3{0, 1, 0}, bottleSpin.y * dt);
    b.rotateAbout(Vec3{0, 0, 1}, bottleSpin.z * dt);
  }
  if (playing("open_champagne") && inWindow(0.95f, 1.0f) && !bottleFlying) {
    bottleVelocity = frame.forward.scaled(kBottleThrowForward).plus(frame.up.scaled(kBottleThrowUp));
    b.position = frame.position.plus(frame.up.scaled(kBottleHeldUp)).plus(frame.right.scaled(kBottleHeldRight));
    const float sx = static_cast<float>(randomRange(0, 3) + 1);
    const float sy = static_cast<float>(randomRange(0, 3) + 1);
    const float sz = static_cast<float>(randomRange(0, 3) + 1);
    bottleSpin = Vec3{sx, sy, sz};
    b.turnToward(b.forward, b.position.plus(Vec3{0, 1, 0}));
    bottleFlying = 1;
  }
}

void Bear::pipeStep() {
  if (state != BearState::BlowDudka || !playing("blow_dudka")) return;
  if (finished()) {
    chooseIdle();
    return;
  }
  setPart(kPartPipe, 0);
  if (inWindow(0.2f, 0.5f)) setPart(kPartPipe, 1);
  if (inWindow(0.5f, 0.6f)) {
    if (Albatross* bird = scene().albatross(); bird && !bird->models.empty()) {
      // The name test keeps "shocked" from starting again at each call while it plays;
      // Albatross::flyPast() sees that name and drives the bird back.
      SkinnedModel& m = *bird->models.front();
      if (std::string_view(m.animationName()) != "shocked") m.play("shocked");
    }
    setPart(kPartPipe, 2);
    if (once(0)) playSound("blow_dudka.wav");
  }
  if (inWindow(0.6f, 0.85f)) setPart(kPartPipe, 1);
}

void Bear::sneezeSoundStep() {
  // The sneeze has no state of its own: it is an animation played within these four, so the
  // handler accepts them all.
  const bool sneezer = state == BearState::Idle || state == BearState::Handshake || state == BearState::GumTake ||
                       state == BearState::GumBurst;
  if (!sneezer || !playing("sneeze") || finished()) return;
  if (reached(0.4f) && once(0)) playSound("sneeze.wav");
}

void Bear::harpWithMusicStep() {
  if (state != BearState::HarpWithMusic || !playing("play_harp")) return;
  if (finished()) {
    chooseIdle();
    return;
  }
  setPart(kPartHarp, 0);
  if (inWindow(0.05f, 0.95f)) setPart(kPartHarp, 1);
  // The harp track follows the bear's playing, whether music is switched on or not.
  followHarp(player(), model()->currentFrame(), model()->frameCount(), harpMusicStarted, musicSettings().musicVolume);
}

}  // namespace floeplay
