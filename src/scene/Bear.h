// The bear: a skeletal model on its floe in front of the camera, performing one animation after another. Its
// action handlers run every frame in a fixed order, each only in its own state; two schedulers (one following the
// music, one random) choose what comes next.
#pragma once

#include <cstdint>

#include "objects/SceneObject.h"

namespace floeplay {

class MusicPlayer;

enum class BearState {
  WaveHand,
  LightsOn,
  LightsOff,
  Harp,
  LightsDance,
  FireworkDance,
  BengalDance,
  GumTake,
  GumBurst,
  Champagne,
  DressHat,
  Wizard,
  SitDance,
  Rocket,
  BlowDudka,
  ClearTree,
  Handshake,
  Idle,
  HarpWithMusic,
};

constexpr float kBobPeriod = 3.14f;     // seconds; not quite pi
constexpr float kBobHeight = 5;         // units
constexpr float kShadeAlpha = 80;       // the shade's alpha while the bear stands
constexpr float kShadeAlphaDance = 30;  // while he dances or clears the tree
constexpr float kShadeFadeRate = 30;    // alpha per second
constexpr float kShadeHalfSize = 100;   // units
// A model that cannot give a different idle or handshake (fewer than two of them) stops the redraws here.
constexpr int kMaxRedraws = 1000;

class Bear : public PlainObject {
 public:
  void load(const char* fileName) override;  // the name is ignored: the bear is "bear.mdl"
  void update(float dt) override;

  void chooseIdle();
  void chooseFillIn();

  // The bear's model (the first of models), or null before load.
  SkinnedModel* model() const { return models.empty() ? nullptr : models.front().get(); }
  // The model's finished flag: a pass of the current animation has just completed.
  bool finished() const;
  // Selects variant v of the model's switchable part k.
  void setPart(int k, int v);
  // Plays a named animation on the bear's model.
  void play(const char* name);
  // True when the current animation is the named one.
  bool playing(const char* name) const;
  // The current frame as a fraction of the frame count, and the window tests of the actions.
  float fraction() const;
  bool inWindow(float a, float b) const;
  bool reached(float a) const;  // f >= a n
  bool beyond(float a) const;   // f > a n

  BearState state = BearState::WaveHand;
  Vec3 shadePosition;
  float shadeGrowRate = 0;
  float shadeAlphaTarget = 80;
  int clearTreeStage = 0;  // 0..4: puffs shaken off the tree, only in the first performance
  int rocketStage = 0;     // 0..9; while non-zero no scheduler runs
  float rocketTimer = 0;   // seconds left of the fireworks
  uint8_t bottleFlying = 0;
  uint8_t wizardSparksFired = 0;
  int handshakeWaits = 10;
  int harpMusicStarted = 0;

  // The music player the schedulers follow; null: the process-wide one (tests give the bear their own).
  MusicPlayer* music = nullptr;
  MusicPlayer& player() const;

  // The flying champagne bottle.
  Vec3 bottleVelocity;  // units per second
  Vec3 bottleSpin;      // radians per second about x, y and z

  // The action handlers, in the order update runs them.
  void clearTreeStep();
  void harpStep();
  void hatOnStep();
  void wizardStep();
  void lightsOnStep();
  void lightsOffStep();
  void lightsDanceStep();
  void fireworkDanceStep();
  void sparklerDanceStep();
  void sitDanceStep();
  void gumTakeStep();
  void gumBurstStep(float dt);
  void champagneStep();
  void bottleToss(float dt);
  void rocketStep(float dt);
  void pipeStep();
  void sneezeSoundStep();
  void harpWithMusicStep();
  void musicFillIn();
  void musicScheduler();
  void randomScheduler();
  void shadeStep(float dt);
  void pipeTrigger();

  RepeatTimer& bobTimer() { return timers.front(); }
  Sprite* shade() { return sprites3.empty() ? nullptr : sprites3.front().get(); }
};

}  // namespace floeplay
