/*
 * Moves three kinds of light debris. Snowfall adds flakes near the camera on the shared animation
 * tick, sways them sideways and lets its own spawn odds wander by a timer. A puff is one sprite
 * that flies straight until it expires and ends the object. The feather's sprite is made once by
 * init, stays hidden until startBurst, and then swings down until it passes the floor.
 */
#include "particles/SnowEffects.h"

#include <algorithm>

#include "core/Random.h"
#include "objects/SceneTimers.h"
#include "render/Camera.h"

namespace floeplay {

namespace {
constexpr float kOddsPeriod = 10, kOddsPeriodHigh = 20;  // seconds between steps of the odds walk
constexpr float kFlakeLife = 25;                         // seconds
constexpr float kMaxSway = 10;                           // sideways units per second
constexpr float kPuffSpeed = 150;                        // units per second
constexpr float kFeatherSwing = 20;                      // units either side of the start
constexpr float kFeatherTurn = 300;                      // velocity change per second
constexpr float kFeatherFloor = -300;
constexpr Vec3 kFeatherStart{0, -10, 370};
// Room for the flakes at once: a flake on one tick in ten at the most, 25 ticks a second, each living 25 seconds
// (about 62 on average at those odds).
constexpr size_t kFlakesReserve = 128;

float oddsPeriod(int odds) {
  return odds > 20 ? kOddsPeriodHigh : kOddsPeriod;
}

void faceCamera(Sprite& s) {
  // Up is set back to vertical first, so no roll builds up over repeated calls; then the forward
  // axis is aimed at the camera.
  s.frame.turnToward(s.frame.up, s.frame.position.plus(Vec3{0, 1, 0}));
  s.frame.turnToward(s.frame.forward, camera().position);
}
}  // namespace

void Snowfall::load(const char*) {
  minOdds = 10;
  maxOdds = 19;
  spawnOdds = randomRange(0, 10) + 10;
  sprites1.reserve(kFlakesReserve);
  timers.assign(1, RepeatTimer{});
  timers[0].set(oddsPeriod(spawnOdds), kRepeatForever);
}

void Snowfall::update(float dt) {
  PlainObject::update(dt);
  // One value out of spawnOdds makes a flake, so a larger number means thinner snow: at 25 ticks a
  // second, odds of 10 give about 2.5 flakes a second.
  if (sceneTimers().animTick.fired() && randomRange(0, spawnOdds) == 1) {
    const float speed = static_cast<float>(randomRange(0, 5) + 10);
    const float z = static_cast<float>(randomRange(0, 200) + 100);
    const float x = static_cast<float>(randomRange(0, 300) - 150);
    const Vec3 p = camera().position.plus(Vec3{x, 130, z});
    Sprite& s = appendSprite(sprites1);
    s.setup(p.x, p.y, p.z, 1.3f, 1.3f, "snow", "tga", 5, 6, 6, 5, 255, 255, 255, 155, 0, 0, 0, 0, 1, kFlakeLife, 0, 0,
            -1, 0, speed, 0, 0);
    // userVector.x is the flake's sideways speed, which starts within 5 units a second either way.
    s.userVector.x = static_cast<float>(randomRange(0, 200) - 100) * 0.05f;
  }
  for (auto& s : sprites1) {
    // A nudge of at most 0.5 per update makes the sway wander smoothly, and the clamp keeps the
    // sum of nudges from running away.
    s->userVector.x += static_cast<float>(randomRange(0, 200) - 100) * 0.005f;
    s->userVector.x = std::clamp(s->userVector.x, -kMaxSway, kMaxSway);
    s->frame.position.x += dt * s->userVector.x;
  }
  if (!timers.empty() && timers[0].fired()) {
    spawnOdds += randomRange(0, 2) == 1 ? 1 : -1;
    spawnOdds = std::clamp(spawnOdds, minOdds, maxOdds);
    // The timer is set again because its period depends on the odds just changed.
    timers[0].set(oddsPeriod(spawnOdds), kRepeatForever);
  }
}

void TreeSnowPuff::startPuff(Vec3 position, Vec3 dir, int depthTest) {
  activate();
  center = position;
  direction = dir;
  // Unit length makes the puff's speed independent of how long a vector the caller passes.
  direction.normalize();
  appendSprite(sprites1).setup(center.x, center.y, center.z, 25, 25, "tree_snow_", "tga", 5, 6, 6, 5, 255, 255, 255,
                               100, 0, 0, 0, -100, 3, 0.3f, 1, 0, 0, 0, 0, 0, depthTest);
}

void TreeSnowPuff::update(float dt) {
  PlainObject::update(dt);
  if (sprites1.empty()) {
    active = false;
    // Leaving here keeps front() below from being called on an empty list.
    return;
  }
  sprites1.front()->frame.position.add(direction.scaled(dt * kPuffSpeed));
}

// startBurst adds no sprite, so init has to run first; the sprite repeats forever and serves later
// bursts too.
void FeatherEffect::init() {
  activate();
  Sprite& s = appendSprite(sprites1);
  s.setup(0, 0, 0, 15, 7, "feather", "tga", 5, 6, 4, 4, 255, 255, 255, 255, 0, 0, 0, 0, 1, 1.0f, kRepeatForever, 0, 0,
          0, 0, 0, 1);
  s.billboard = 0;
  faceCamera(s);
  velocityY = -100;
  velocityX = -100;
  emitting = false;
}

void FeatherEffect::startBurst() {
  emitting = true;
  frame.position = kFeatherStart;
  origin = kFeatherStart;
  velocityY = -100;
  velocityX = -100;
}

void FeatherEffect::update(float dt) {
  visible = false;
  if (!emitting) return;
  visible = true;
  PlainObject::update(dt);
  Vec3& p = frame.position;
  if (!sprites1.empty()) faceCamera(*sprites1.front());
  p.y += dt * velocityY;
  p.x += dt * velocityX;
  const float w = dt * kFeatherTurn;
  // More than 20 units from the start the sideways speed is turned round at 300 a second. Braking
  // from 100 to 0 covers another 17 units or so, so a swing reaches about 37 units out.
  if (p.x < origin.x - kFeatherSwing && velocityX < 100) velocityX += w;
  if (p.x > origin.x + kFeatherSwing && velocityX > -100) velocityX -= w;
  // Moving towards negative x the fall speeds up to at most 100, and moving back it slows to 30.
  // It stays downward throughout, so the feather is sure to reach the floor.
  if (velocityX < 0) {
    velocityY -= w;
    if (velocityY < -100) velocityY = -100;
  }
  if (velocityX > 0) {
    velocityY += w;
    if (velocityY > -30) velocityY = -30;
  }
  if (!sprites1.empty()) sprites1.front()->frame.position = p;
  if (p.y < kFeatherFloor) emitting = false;
}

}  // namespace floeplay
