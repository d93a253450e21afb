// The festive effects: the bear's two sparklers, the fireworks of the rocket's finale, the trail under the launched
// rocket and the flashes of an explosion.
#pragma once

#include "particles/ParticleSystem.h"

namespace floeplay {

class Sparkler : public PlainObject {
 public:
  void update(float dt) override;
  // offset from the bear (held in origin).
  virtual void start(Vec3 offset);
  // The object the sparkler follows: the bear, handed over by the scene as a plain scene object.
  void follow(const SceneObject* bear) { bear_ = bear; }

  bool emitting = false;

 private:
  Vec3 bearPosition() const;
  const SceneObject* bear_ = nullptr;
};

enum FireworkPattern { kPatternRing = 0, kPatternRays = 1 };

class Firework : public ParticleSystem {
 public:
  void update(float dt) override;
  virtual void startFirework(Vec3 position, int pattern);

  int pattern = kPatternRing;
};

class LaunchTrail : public ParticleSystem {
 public:
  void update(float dt) override;
  virtual void startTrail(Vec3 position);
};

class ExplosionFlash : public PlainObject {
 public:
  void update(float dt) override;
};

}  // namespace floeplay
