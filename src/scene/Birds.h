// The birds: a flock of gulls circling over the sea, gliding and flapping; and one albatross that now and then
// flies past the floe and plays its part in the rocket sequence.
#pragma once

#include "objects/SceneObject.h"

namespace floeplay {

class Gull : public PlainObject {
 public:
  void load(const char* fileName) override;  // always "gull1.mdl"
  void update(float dt) override;

  float turnRate = 0;  // radians per second, within -0.3..0.3
};

enum class AlbatrossState { Resting, RocketRole, FlyPast };

class Albatross : public PlainObject {
 public:
  void load(const char* fileName) override;
  void update(float dt) override;
  void startFlyPast();

  SkinnedModel& model() { return *models.front(); }

  AlbatrossState albatrossState = AlbatrossState::Resting;
  int danceCount = 0;
  uint8_t flyingOff = 0;
  float direction = -1;   // the x direction of the fly-past
  float perchHeight = 0;  // above the bear's height, while standing on the floe

 private:
  void rocketRole(float dt);
  void flyPast(float dt);
};

// Turns frame so that its forward moves toward target at a bounded angular speed: (angle x gain + 1) x rate x dt
// radians at most, never past the target direction.
void steerToward(MotionFrame& frame, Vec3 forward, Vec3 target, float rate, float gain, float dt);

}  // namespace floeplay
