#include "particles/ParticleSystem.h"

#include <utility>

#include "objects/SceneTimers.h"
#include "render/Camera.h"

namespace floeplay {

namespace {
constexpr int kStarsPerTick = 5;
constexpr float kStepScale = 0.2f;     // each of the five stars takes a fifth of the rates
constexpr float kOutwardDrift = 1.0f;  // units per second away from the burst's axis
}  // namespace

void ParticleSystem::start(Vec3 position, float r, float rise, float spin, float shrink, float h) {
  center = position;
  origin = position;
  radius = r;
  riseRate = rise;
  spinRate = spin;
  shrinkRate = shrink;
  height = h;
  // A nearly transparent star keeps the burst alive until its first emission tick.
  appendSprite(sprites1).setup(center.x, center.y, center.z, 5, 5, "star", "tga", 5, 6, 6, 5, 1, 1, 1, 1, 0, 0, 0, 0, 1,
                               1.0f, 1, 0, 0, 0, 0, 0, 1);
}

void ParticleSystem::update(float dt) {
  PlainObject::update(dt);
  if (sprites1.empty()) active = false;
  if (center.y < origin.y + height && sceneTimers().animTick.fired()) {
    for (int i = 0; i < kStarsPerTick; ++i) {
      frame.rotateAbout(Vec3{0, 1, 0}, dt * spinRate * kStepScale);
      center.y += dt * riseRate * kStepScale;
      radius -= dt * shrinkRate * kStepScale;
      const Vec3 p = center.plus(frame.forward.scaled(radius));
      const int depth = p.z < origin.z ? 0 : 1;
      Sprite& s = appendSprite(sprites1);
      s.setup(p.x, p.y, p.z, 3, 3, "star", "tga", 5, 6, 6, 5, 255, 255, 255, 255, 0, 0, 0, -300, 1, 1.0f, 1, 0, 0, 0, 0,
              0, depth);
      s.setGrowth(-2, -2);
    }
  }
  for (auto& s : sprites1) {
    Vec3 d = s->frame.position.minus(center);
    d.y = 0;
    d.normalize();
    s->frame.position.add(d.scaled(dt * kOutwardDrift));
  }
  depthSort();
}

void ParticleSystem::depthSort() {
  const Vec3 eye = camera().position;
  // The keys have a fixed capacity; sprites past it keep their place at the end.
  const size_t n = std::min(sprites1.size(), static_cast<size_t>(kDepthKeys));
  for (size_t i = 0; i < n; ++i) depthKeys_[i] = distanceSquared(eye, sprites1[i]->frame.position);
  for (size_t i = 0; i < n; ++i) {
    for (size_t j = i + 1; j < n; ++j) {
      if (depthKeys_[i] < depthKeys_[j]) {
        std::swap(sprites1[i], sprites1[j]);
        std::swap(depthKeys_[i], depthKeys_[j]);
      }
    }
  }
}

}  // namespace floeplay
