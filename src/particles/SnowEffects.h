// The quieter effects: the snowfall around the camera, the puffs of snow shaken off the tree, and the feather that
// swings down when the champagne cork pops.
#pragma once

#include "particles/ParticleSystem.h"

namespace floeplay {

class Snowfall : public PlainObject {
 public:
  void load(const char* fileName) override;  // the name is not used
  void update(float dt) override;

  int spawnOdds = 0;  // a new flake on a tick with odds 1 in spawnOdds
  int minOdds = 0, maxOdds = 0;
};

class TreeSnowPuff : public ParticleSystem {
 public:
  void update(float dt) override;
  virtual void startPuff(Vec3 position, Vec3 direction, int depthTest);

  Vec3 direction;  // unit; the puff flies along it at 150 units per second
};

class FeatherEffect : public PlainObject {
 public:
  void init() override;
  void update(float dt) override;
  void startBurst();

  bool emitting = false;
  float velocityX = 0, velocityY = 0;  // units per second
};

}  // namespace floeplay
