#include "particles/Fireworks.h"

namespace floeplay {

Vec3 Sparkler::bearPosition() const {
  return bear_ ? bear_->frame.position : Vec3{};
}
void Sparkler::update(float dt) {
  PlainObject::update(dt);
}
void Sparkler::start(Vec3 offset) {
  activate();
  origin = offset;
}

void Firework::update(float dt) {
  PlainObject::update(dt);
}
void Firework::startFirework(Vec3 position, int p) {
  activate();
  center = position;
  pattern = p;
}

void LaunchTrail::update(float dt) {
  PlainObject::update(dt);
}
void LaunchTrail::startTrail(Vec3 position) {
  activate();
  center = position;
}

void ExplosionFlash::update(float dt) {
  PlainObject::update(dt);
  if (sprites1.empty()) active = false;
}

}  // namespace floeplay
