#include "particles/ParticleSystem.h"

namespace floeplay {

void ParticleSystem::update(float dt) {
  PlainObject::update(dt);
}

void ParticleSystem::start(Vec3 position, float r, float rise, float spin, float shrink, float h) {
  center = position;
  origin = position;
  radius = r;
  riseRate = rise;
  spinRate = spin;
  shrinkRate = shrink;
  height = h;
}

void ParticleSystem::depthSort() {}

}  // namespace floeplay
