/*
 * Gives each floe a random size, heading and leftward speed at load, then drifts it until it
 * passes a slanted line at the left and clears active.
 */
#include "scene/IceFloe.h"

#include "core/Random.h"

namespace floeplay {

namespace {
constexpr float kLeaveSlope = 0.75f;  // a floe has left the view once x < -500 - 0.75 z
constexpr float kLeaveOffset = -500.0f;
}  // namespace

void IceFloe::load(const char* fileName) {
  PlainObject::load(fileName);
  const float r1 = static_cast<float>(randomRange(0, 100));
  const float r2 = static_cast<float>(randomRange(0, 100));
  const float r3 = static_cast<float>(randomRange(0, 100));
  if (!meshes.empty()) meshes.back().scale = Vec3{1.5f + 0.01f * r3, 1.8f + 0.002f * r2, 1.5f + 0.01f * r1};
  frame.rotateAbout(Vec3{0, 1, 0}, static_cast<float>(randomRange(0, 100) - 50) * 0.01f);
  velocity = Vec3{-30.0f - static_cast<float>(randomRange(0, 20)), 0, 0};
}

void IceFloe::update(float dt) {
  PlainObject::update(dt);
  frame.position.add(velocity.scaled(dt));
  // The line slants with depth: at z = 0 the floe goes on to x = -500, at z = 1000 to -1250.
  if (frame.position.x < kLeaveOffset - kLeaveSlope * frame.position.z) active = false;
}

}  // namespace floeplay
