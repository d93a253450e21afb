// The aircraft that cross the sky every 40 seconds: a light plane with a spinning propeller and a rescue
// helicopter with a spinning rotor. Each flies straight at constant speed toward a point behind the camera and
// retires itself once it has passed.
#pragma once

#include "objects/SceneObject.h"

namespace floeplay {

class LightPlane : public PlainObject {
 public:
  // The body file, then "ces_prop.x"; both at scale 8.
  void load(const char* fileName) override;
  void update(float dt) override;

  float flightSpeed = 0;  // units per second
};

class RescueHelicopter : public PlainObject {
 public:
  // The body file, then "res_prop.x"; both at scale 7.
  void load(const char* fileName) override;
  void update(float dt) override;

  float flightSpeed = 0;  // units per second
};

}  // namespace floeplay
