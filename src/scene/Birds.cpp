/*
 * Moves the gulls and the albatross a step at a time, choosing the next animation by the one that
 * has just finished. A gull roams inside a fixed box on a wandering heading. The albatross follows
 * albatrossState: startFlyPast() sends it across the view, while Bear::rocketStep() gives it the
 * rocket role and plays its clips up to "head_down", after which it dances and flies off here.
 * Both routes end in Resting with the bird hidden, and a new fly-past needs Resting.
 * Bear::pipeStep() can break in with "shocked", which turns a fly-past round.
 */
#include "scene/Birds.h"

#include <algorithm>
#include <cstring>

#include "audio/MusicPlayer.h"
#include "core/Random.h"
#include "objects/SceneTimers.h"
#include "render/ActiveDevice.h"
#include "scene/Bear.h"
#include "scene/Scene.h"

namespace floeplay {

namespace {
constexpr float kGullScale = 0.3f;
constexpr float kGullSpeed = 100.0f;  // units per second
constexpr float kGullMinX = -2000, kGullMaxX = 2000, kGullMinZ = -1000, kGullMaxZ = 3000;
constexpr float kMaxTurnRate = 0.3f;  // radians per second

constexpr float kFlyPastSpeed = 80.0f;    // units per second
constexpr float kBlownBackSpeed = 50.0f;  // units per second
constexpr float kFlyPastLeftEdge = -300.0f, kFlyPastRightEdge = 350.0f;
constexpr Vec3 kFlyPastStart{350, -20, 500};
constexpr float kFlyOffHeight = 100.0f;
constexpr float kFlyOffSpeed = 100.0f;  // climbing, units per second
constexpr float kPerchRate = 40.0f;     // perch height change per second
constexpr int kDancePasses = 12;        // "dance" ends after this many more passes than the first
constexpr int kRocketTrack = 11, kChampagneTrack = 12;

bool playing(const SkinnedModel& m, const char* name) {
  return std::strcmp(m.animationName(), name) == 0;
}
bool completed(const SkinnedModel& m, const char* name) {
  return m.finished && playing(m, name);
}
}  // namespace

void Gull::load(const char*) {
  models.push_back(std::make_unique<SkinnedModel>("gull1.mdl", Vec3{0, 0, 0}, activeDevice()));
  SkinnedModel& m = *models.back();
  m.scale = Vec3{kGullScale, kGullScale, kGullScale};
  // Radians: 0 to 6.28 is a full turn, so the flock does not all head one way.
  frame.rotateAbout(Vec3{0, 1, 0}, static_cast<float>(randomRange(0, 628)) * 0.01f);
  m.play("idle1");
  timers.assign(1, RepeatTimer{});
  timers[0].set(static_cast<float>(randomRange(0, 4) + 3), 0);
}

void Gull::update(float dt) {
  SceneObject::update(dt);
  if (models.empty() || !models.front()) return;
  SkinnedModel& m = *models.front();
  m.frame = frame;
  frame.position.add(frame.forward.scaled(dt * kGullSpeed));
  Vec3& p = frame.position;
  // At the edge only the coordinate is held; the gull slides along it until its turning leads it
  // back inside.
  p.z = std::clamp(p.z, kGullMinZ, kGullMaxZ);
  p.x = std::clamp(p.x, kGullMinX, kGullMaxX);
  // The turn rate drifts by at most 0.05 a tick: a draw of 750 adds 0.025.
  if (sceneTimers().animTick.fired()) turnRate += static_cast<float>(randomRange(0, 1000) - 500) * 0.0001f;
  turnRate = std::clamp(turnRate, -kMaxTurnRate, kMaxTurnRate);
  frame.rotateAbout(Vec3{0, 1, 0}, dt * turnRate);

  RepeatTimer& countdown = timers[0];
  if (completed(m, "idle1")) {
    if (countdown.remaining <= 0) {
      // Set on leaving "idle1", so the time covers "from_idle1" as well as "fly1".
      countdown.set(static_cast<float>(randomRange(0, 3) + 1), 0);
      m.play("from_idle1");
    }
  } else if (completed(m, "fly1")) {
    if (countdown.remaining <= 0) {
      countdown.set(static_cast<float>(randomRange(0, 10) + 3), 0);
      m.play("to_idle1");
    }
  } else if (completed(m, "to_idle1")) {
    m.play("idle1");
  } else if (completed(m, "from_idle1")) {
    m.play("fly1");
  }
}

void Albatross::load(const char* fileName) {
  PlainObject::load(fileName);
  albatrossState = AlbatrossState::Resting;
  flyingOff = 0;
  direction = -1;
  perchHeight = 0;
}

void Albatross::update(float dt) {
  PlainObject::update(dt);
  if (models.empty() || !models.front()) return;
  rocketRole(dt);
  flyPast(dt);
}

void Albatross::startFlyPast() {
  if (albatrossState != AlbatrossState::Resting || models.empty() || !models.front()) return;
  // Not during the rocket's or the champagne's track, nor in a track's last 20 units, of the music the bear follows.
  const Bear* b = scene().bear();
  if (!b) return;
  MusicPlayer& player = b->player();
  if (player.ready &&
      (player.currentTrack == kRocketTrack || player.currentTrack == kChampagneTrack || player.endsWithin(20)))
    return;
  if (b->state != BearState::Idle && b->state != BearState::Handshake) return;
  model().play("fly2");
  direction = -1;
  for (int i = 0; i < 2; ++i) {
    frame.turnToward(frame.up, frame.position.plus(Vec3{0, 1, 0}));
    frame.turnToward(frame.forward, frame.position.plus(Vec3{direction, 0, 0}));
  }
  albatrossState = AlbatrossState::FlyPast;
  // Starts exactly on the right edge, x = 350; the test in flyPast() is strict, so the bird is not
  // taken as gone at once.
  frame.position = kFlyPastStart;
  visible = true;
}

void Albatross::flyPast(float dt) {
  if (albatrossState != AlbatrossState::FlyPast) return;
  SkinnedModel& m = model();
  frame.turnToward(frame.up, frame.position.plus(Vec3{0, 1, 0}));
  if (playing(m, "fly2")) {
    frame.position.add(frame.forward.scaled(kFlyPastSpeed * dt));
    steerToward(frame, frame.forward, frame.position.plus(Vec3{direction, 0, 0}), 0.2f, 10, dt);
  }
  if (playing(m, "shocked")) {
    direction = 1;
    if (m.finished) m.play("fly2");
    // Through the first 70% of the clip the bird is pushed to the right at 50 units a second,
    // while steering waits for "fly2".
    if (m.currentFrame() <= 0.7f * m.frameCount()) frame.position.x += dt * direction * kBlownBackSpeed;
  }
  m.selectSubmodel(1, 0);
  if (frame.position.x < kFlyPastLeftEdge || frame.position.x > kFlyPastRightEdge) {
    albatrossState = AlbatrossState::Resting;
    visible = false;
  }
}

void Albatross::rocketRole(float dt) {
  if (albatrossState != AlbatrossState::RocketRole) return;
  SkinnedModel& m = model();
  frame.turnToward(frame.up, frame.position.plus(Vec3{0, 1, 0}));
  if (flyingOff) {
    frame.position.y += kFlyOffSpeed * dt;
    if (frame.position.y > kFlyOffHeight) {
      albatrossState = AlbatrossState::Resting;
      // Undoes the skin that Bear::rocketStep() picked when the rocket burst, so the next fly-past
      // starts with skin 0.
      m.selectSkinFamily(0);
      flyingOff = 0;
      visible = false;
    }
  }
  m.selectSubmodel(1, 1);
  const Bear* b = scene().bear();
  const float bearY = b ? b->frame.position.y : 0;
  // In these clips the bird stands at its perch height; changes to perchHeight below take effect
  // at the next call.
  if (playing(m, "head_down") || playing(m, "dance") || playing(m, "ready_fly") || playing(m, "down_for_rocket"))
    frame.position.y = bearY + perchHeight;
  if (completed(m, "head_down")) {
    m.play("dance");
    danceCount = 0;
  } else if (completed(m, "dance")) {
    danceCount += 1;
    if (danceCount > kDancePasses) m.play("ready_fly");
  } else if (completed(m, "ready_fly")) {
    m.play("fly");
    flyingOff = 1;
  }
  if (playing(m, "ready_fly")) perchHeight += kPerchRate * dt;
  if (playing(m, "down_for_rocket")) {
    // From the 20 that Bear::rocketStep() sets, the perch sinks to 0 in half a second.
    perchHeight -= kPerchRate * dt;
    if (perchHeight < 0) perchHeight = 0;
  }
  if (playing(m, "dance")) frame.rotateAbout(frame.up, 0.5f * dt);
}

void steerToward(MotionFrame& frame, Vec3 forward, Vec3 target, float rate, float gain, float dt) {
  Vec3 d = target.minus(frame.position);
  d.normalize();
  const float a = angleBetween(d, forward);
  // The 1 keeps a small angle closing, and the limit below stops overshoot. With rate 0.2, gain 10
  // and dt 0.1, an angle of 1 turns by 0.22; an angle of 0.01 allows 0.022, so just 0.01 is
  // turned.
  const float step = (a * gain + 1) * rate * dt;
  frame.rotateAbout(d.cross(forward), step < a ? step : a);
}

}  // namespace floeplay
