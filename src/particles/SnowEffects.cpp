#include "particles/SnowEffects.h"

namespace floeplay {

void Snowfall::load(const char*) {}
void Snowfall::update(float dt) {
  PlainObject::update(dt);
}

void TreeSnowPuff::update(float dt) {
  PlainObject::update(dt);
}
void TreeSnowPuff::startPuff(Vec3 position, Vec3 dir, int) {
  activate();
  center = position;
  direction = dir;
}

void FeatherEffect::init() {
  activate();
}
void FeatherEffect::update(float) {}
void FeatherEffect::startBurst() {
  emitting = true;
}

}  // namespace floeplay
