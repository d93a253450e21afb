/*
 * Builds effects from sprites: sparklers that brighten and fade, bursts that shed sparks, a rising
 * trail and a flash. A start method activates the object, and update then runs PlainObject::update
 * before it moves, fades or appends sprites. Firework and LaunchTrail call that base directly and
 * pass over ParticleSystem::update, so its spiral and depth sort do not run for them. New sparks
 * and trail stars are paced by the shared ticks of sceneTimers, and an object turns inactive when
 * its sprites or its timer have run out.
 */
#include "particles/Fireworks.h"

#include "audio/AudioSettings.h"
#include "core/Random.h"
#include "objects/SceneTimers.h"
#include "render/Camera.h"

namespace floeplay {

namespace {
constexpr float kSparklerDark = 2;  // alpha at which a sparkler is hidden
constexpr float kSparklerBright = 254;
constexpr float kSparklerFade = 100;  // alpha per second
constexpr int kRingStars = 30;
constexpr double kRingStep = 0.20943951023931953;  // 2 pi / 30
constexpr float kStarOffset = 10;
constexpr float kRingSpeed = 200, kRaySpeed = 150;  // units per second
constexpr float kTrailPeriod = 2;                   // seconds
constexpr float kTrailRise = 300;                   // units per second, five times a tick
const char* const kBurstSounds[4] = {"salute_1.wav", "salute_2.wav", "salute_3.wav", "salute_4.wav"};

void appendStar(ParticleSystem& fw, Vec3 position, Vec3 drift, float speed) {
  Sprite& s = SceneObject::appendSprite(fw.sprites1);
  s.setup(position.x, position.y, position.z, 5, 5, "star", "tga", 5, 6, 5, 5, 255, 255, 255, 255, 0, 0, 0, -250, 1,
          1.0f, 1, drift.x, drift.y, drift.z, speed, 0.05f, 0);
  s.setGrowth(5, 5);
}
}  // namespace

Vec3 Sparkler::bearPosition() const {
  // With nothing to follow the base is the zero vector, so the offset then serves as the position
  // itself.
  return bear_ ? bear_->frame.position : Vec3{};
}

void Sparkler::start(Vec3 offset) {
  activate();
  origin = offset;
  frame.position = bearPosition().plus(offset);
  Sprite& s = appendSprite(sprites1);
  s.setup(frame.position.x, frame.position.y, frame.position.z, 15, 45, "bengal_", "tga", 5, 6, 5, 4, 255, 255, 255, 5,
          0, 0, 0, 0, 7, 0.1f, kRepeatForever, 0, 0, 0, 0, 0, 1);
  s.billboard = 0;
  const Vec3 eye = camera().position;
  // The target takes the sprite's own y, so the forward axis is aimed level and the sparkler does
  // not tilt towards a higher or lower camera.
  s.frame.turnToward(s.frame.forward, Vec3{eye.x, s.frame.position.y, eye.z});
  emitting = false;
}

void Sparkler::update(float dt) {
  PlainObject::update(dt);
  if (sprites1.empty()) return;
  Sprite& s = *sprites1.front();
  // Alpha is pinned to exactly the dark value, so the fade below stops there while emission can
  // still climb from it. A full climb from 2 to 254 at 100 a second takes about 2.5 seconds.
  if (s.colour.a <= kSparklerDark) {
    visible = false;
    s.colour.a = kSparklerDark;
  } else {
    visible = true;
    // origin holds the offset from the followed object, so the place is worked out anew while
    // visible. Adding halfHeight raises the sprite above the offset point.
    frame.position = bearPosition().plus(origin).plus(Vec3{0, s.halfHeight, 0});
    s.frame.position = frame.position;
  }
  if (emitting) {
    if (s.colour.a < kSparklerBright) s.colour.a += dt * kSparklerFade;
  } else if (s.colour.a > kSparklerDark) {
    s.colour.a -= dt * kSparklerFade;
  }
}

void Firework::startFirework(Vec3 position, int p) {
  activate();
  center = position;
  pattern = p;
  if (pattern == kPatternRing) {
    for (int i = 0; i < kRingStars; ++i) {
      // The turn is applied to the frame the previous star left, so the angles add up: in steps of
      // 12 degrees the first stars lie at 0, 12, 36 and 72. The frame stays turned after the loop.
      frame.rotateAbout(frame.forward, static_cast<float>(i * kRingStep));
      appendStar(*this, center.plus(frame.up.scaled(kStarOffset)), frame.up, kRingSpeed);
    }
  } else if (pattern == kPatternRays) {
    const Vec3 f = frame.forward, r = frame.right, u = frame.up;
    const Vec3 rays[14] = {f,          f.negated(),          r,         r.negated(),
                           u,          u.negated(),          f.plus(u), f.negated().plus(u),
                           f.minus(u), f.negated().minus(u), r.plus(u), r.negated().plus(u),
                           r.minus(u), r.negated().minus(u)};
    for (Vec3 d : rays) {
      // The diagonals are sums of two axes and about 1.41 long; without this their stars would
      // start some 14 units out instead of 10.
      d.normalize();
      appendStar(*this, center.plus(d.scaled(kStarOffset)), d, kRaySpeed);
    }
  }
  // The index must stay within the four entries of kBurstSounds, so the bound and the table change
  // together.
  const int k = randomRange(0, 4);  // drawn whether or not sound is on
  playSound(kBurstSounds[k]);
}

void Firework::update(float dt) {
  PlainObject::update(dt);
  // sprites1 holds the burst's stars and sprites3 the sparks they shed, so the firework lives on
  // until both are gone.
  if (sprites1.empty() && sprites3.empty()) active = false;
  const SceneTimers& t = sceneTimers();
  const bool sparks =
      (pattern == kPatternRing && t.fireworkTick.fired()) || (pattern == kPatternRays && t.animTick.fired());
  if (!sparks) return;
  // Sparks go to sprites3, so the list being walked does not grow and sparks shed no sparks of
  // their own.
  for (auto& star : sprites1) {
    const float z = static_cast<float>(randomRange(0, 20) - 10);
    const float y = static_cast<float>(randomRange(0, 20) - 10);
    const float x = static_cast<float>(randomRange(0, 20) - 10);
    Vec3 d{x, y, z};
    d.normalize();
    const float speed = static_cast<float>(randomRange(0, 10) + 10);
    const float k = static_cast<float>(randomRange(0, 3) + 3);
    const Vec3 p = star->frame.position.plus(d.scaled(k));
    Sprite& s = appendSprite(sprites3);
    s.setup(p.x, p.y, p.z, 3, 3, "star", "tga", 5, 6, 6, 5, 255, 255, 255, 255, 0, 0, 0, -300, 1, 1.0f, 1, d.x, d.y,
            d.z, speed, 0.05f, 0);
    s.setGrowth(-2, -2);
  }
}

void LaunchTrail::startTrail(Vec3 position) {
  activate();
  center = position;
  // assign replaces an earlier timer, so a restarted trail gets its full two seconds.
  timers.assign(1, RepeatTimer{});
  timers[0].set(kTrailPeriod, 0);
}

void LaunchTrail::update(float dt) {
  PlainObject::update(dt);
  if (timers.empty()) return;
  const RepeatTimer& t = timers[0];
  if (t.remaining == 0) active = false;
  // Stars are emitted while more than one of the two seconds remains; the rest lets those already
  // out finish before the trail turns inactive.
  if (t.remaining > 1 && sceneTimers().animTick.fired()) {
    for (int i = 0; i < 5; ++i) {
      // The centre climbs before each star, which spreads the five along the path: at a dt of 0.04
      // that is 12 units a star and 60 a tick.
      center.y += dt * kTrailRise;
      const float dz = static_cast<float>(randomRange(0, 20) - 10);
      // At least 20 downwards against at most 10 sideways on either axis, so the stars stream
      // mainly down, behind the climb.
      const float dy = static_cast<float>(-20 - randomRange(0, 40));
      const float dx = static_cast<float>(randomRange(0, 20) - 10);
      Vec3 d{dx, dy, dz};
      d.normalize();
      const float pz = static_cast<float>(randomRange(0, 6) - 3);
      const float px = static_cast<float>(randomRange(0, 6) - 3);
      const Vec3 p = center.plus(Vec3{px, 0, pz});
      Sprite& s = appendSprite(sprites1);
      s.setup(p.x, p.y, p.z, 3, 3, "star", "tga", 5, 6, 6, 5, 255, 255, 255, 255, 0, 0, 0, -300, 1, 1.0f, 1, d.x, d.y,
              d.z, 100, 0.03f, 0);
      s.setGrowth(-2, -2);
    }
  }
}

// Nothing here adds sprites, so they must be in sprites1 before the first update or the flash ends
// at once.
void ExplosionFlash::update(float dt) {
  PlainObject::update(dt);
  if (sprites1.empty()) active = false;
}

}  // namespace floeplay
