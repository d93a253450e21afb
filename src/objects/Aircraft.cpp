/*
 * Loads and flies two craft, each a body mesh followed by a spinning mesh. An update first places
 * and turns the spinner from the body's frame, then moves the body and aims it again. Passing z =
 * 0 clears active.
 */
#include "objects/Aircraft.h"

namespace floeplay {

namespace {
constexpr float kCruiseSpeed = 400.0f;  // units per second
constexpr float kPlaneScale = 8.0f;
constexpr float kPropellerAhead = 55.0f, kPropellerUp = -3.0f;
constexpr float kPropellerSpin = 40.0f;  // radians per second
constexpr float kHelicopterScale = 7.0f;
constexpr float kRotorAhead = 10.0f, kRotorUp = 12.0f;
constexpr float kRotorSpin = 20.0f;   // radians per second
constexpr float kHeadingZ = -200.0f;  // the point behind the camera every craft heads for

void loadCraft(PlainObject& craft, const char* body, const char* spinner, float scale) {
  // The qualified call bypasses the override, which would otherwise call loadCraft again without
  // end.
  craft.PlainObject::load(body);
  if (!craft.meshes.empty()) craft.meshes.back().scale = Vec3{scale, scale, scale};
  craft.PlainObject::load(spinner);
  if (!craft.meshes.empty()) craft.meshes.back().scale = Vec3{scale, scale, scale};
  MotionFrame& f = craft.frame;
  f.turnToward(f.forward, f.position.plus(Vec3{0, 0, -1}));
  f.turnToward(f.up, f.position.plus(Vec3{0, 1, 0}));
  // Forward is aimed again after up, so the last turn settles the heading.
  f.turnToward(f.forward, f.position.plus(Vec3{0, 0, -1}));
}

void fly(PlainObject& craft, float speed, float dt) {
  MotionFrame& f = craft.frame;
  // Moves along the heading left by the previous aim: at 400 units per second, a dt of 0.05 covers
  // 20 units.
  f.position.add(f.forward.scaled(dt * speed));
  f.turnToward(f.up, f.position.plus(Vec3{0, 1, 0}));
  // The target takes the craft's own height, so the path stays level while drawing in toward x =
  // 0.
  f.turnToward(f.forward, Vec3{0, f.position.y, kHeadingZ});
  if (f.position.z < 0) craft.active = false;
}
}  // namespace

void LightPlane::load(const char* fileName) {
  loadCraft(*this, fileName, "ces_prop.x", kPlaneScale);
  flightSpeed = kCruiseSpeed;
}

void LightPlane::update(float dt) {
  PlainObject::update(dt);
  // The spinner is the second mesh; with only a body loaded, the craft still flies.
  if (meshes.size() > 1) {
    MotionFrame& p = meshes[1].frame;
    p.position = frame.position.plus(frame.forward.scaled(kPropellerAhead)).plus(frame.up.scaled(kPropellerUp));
    p.turnToward(p.forward, p.position.plus(frame.forward));
    p.rotateAbout(p.forward, dt * kPropellerSpin);
  }
  fly(*this, flightSpeed, dt);
}

void RescueHelicopter::load(const char* fileName) {
  loadCraft(*this, fileName, "res_prop.x", kHelicopterScale);
  flightSpeed = kCruiseSpeed;
}

void RescueHelicopter::update(float dt) {
  PlainObject::update(dt);
  if (meshes.size() > 1) {
    MotionFrame& r = meshes[1].frame;
    r.position = frame.position.plus(frame.forward.scaled(kRotorAhead)).plus(frame.up.scaled(kRotorUp));
    // The rotor keeps its up axis on the body's and spins about it, where the propeller uses
    // forward.
    r.turnToward(r.up, r.position.plus(frame.up));
    r.rotateAbout(r.up, dt * kRotorSpin);
  }
  fly(*this, flightSpeed, dt);
}

}  // namespace floeplay
