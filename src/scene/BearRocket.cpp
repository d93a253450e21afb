// The rocket: the albatross flies in with it, lands on the floe and drags it to the bear; it blows up in his face,
// the view tilts up for five seconds of fireworks and comes back down, and the bear rubs his eyes, dances and
// wipes his face. Also the scene's explosion.
#include <cstring>

#include "audio/AudioSettings.h"
#include "core/Random.h"
#include "objects/SceneTimers.h"
#include "particles/Fireworks.h"
#include "render/Camera.h"
#include "scene/Bear.h"
#include "scene/Birds.h"
#include "scene/Scene.h"

namespace floeplay {

namespace {

constexpr int kPartFace = 1;               // 2 sooty, 3 rubbing the eyes, 0 clean
constexpr float kRocketFall = 100;         // units per second, rocket and bird coming down
constexpr float kRocketDrag = 50;          // units per second, toward the bear
constexpr float kLookAtRate = 100;         // units per second, the view tilting up and down
constexpr float kLookAtSky = 150;          // the look-at height during the fireworks
constexpr float kLookAtFloe = -130;        // the look-at height before and after
constexpr float kFireworksTime = 5;        // seconds
constexpr float kFireworkDistance = 1000;  // from the camera along its line of sight
constexpr int kFireworkScatter = 200;      // units either way on each axis
constexpr float kAlbatrossPerch = 20;
constexpr float kAlbatrossFirstStep = 0.02f;  // seconds
constexpr Vec3 kRocketParked{0, 100, 0};

bool modelDone(const SkinnedModel* m, const char* name) {
  return m && m->finished && std::strcmp(m->animationName(), name) == 0;
}
void modelPlay(SkinnedModel* m, const char* name) {
  if (m) m->play(name);
}

// The three flashes of an explosion: offset from its centre and alpha change per second.
struct Flash {
  Vec3 offset;
  float fade;
};
constexpr Flash kFlashes[] = {{{0, 30, 0}, -200}, {{20, 10, 0}, -170}, {{-20, 20, 0}, -220}};
constexpr float kFlashHalfSize = 50;
constexpr int kFlashFrames = 20;  // "exp_0.tga" .. "exp_19.tga"
constexpr float kFlashFrameTime = 0.03f;

}  // namespace

void Bear::rocketStep(float dt) {
  if (state != BearState::Rocket) return;
  Scene& s = scene();
  PlainObject* rocket = s.prop(kRocket);
  Albatross* bird = s.albatross();
  if (!rocket || !bird) return;
  SkinnedModel* birdModel = bird->models.empty() ? nullptr : bird->models.front().get();
  SkinnedModel* bearModel = model();
  Vec3& rp = rocket->frame.position;
  Vec3& ap = bird->frame.position;
  const float bearY = frame.position.y;
  Camera& cam = camera();

  if (rocketStage == 0) {
    rocketStage = 1;
    s.schedule.effectLatch = 0;
    play("start_wait_rocket");
    rp.set(90, 50, frame.position.z - 80);
    rocket->visible = true;
    ap.set(130, 200, frame.position.z - 80);
    bird->update(kAlbatrossFirstStep);
    bird->visible = true;
    bird->perchHeight = kAlbatrossPerch;
    modelPlay(birdModel, "fly");
    bird->frame.turnToward(bird->frame.up, ap.plus(Vec3{0, 1, 0}));
    bird->frame.turnToward(bird->frame.forward, ap.plus(Vec3{-1, 0, 0}));
    bird->albatrossState = AlbatrossState::RocketRole;
  }
  if (rocketStage == 1) {
    rp.y -= kRocketFall * dt;
    ap.y -= kRocketFall * dt;
    if (rp.y < bearY) rp.y = bearY;
    if (ap.y < bearY + bird->perchHeight) {
      ap.y = bearY + bird->perchHeight;
      modelPlay(birdModel, "down_for_rocket");
      rocketStage = 2;
    }
  }
  if (rocketStage == 2) {
    rp.y = bearY;
    if (birdModel && birdModel->finished) {
      birdModel->play("draw_rocket");
      rocketStage = 3;
    }
  }
  if (rocketStage == 3) {
    rp.y = ap.y = bearY;
    rp.x -= kRocketDrag * dt;
    ap.x -= kRocketDrag * dt;
    if (rp.x < 0) {
      modelPlay(birdModel, "draw_rocket_finish");
      play("rocket_burst");
      rocketStage = 4;
    }
  }
  if (rocketStage == 4) {
    rp.y = ap.y = bearY;
    if (birdModel && birdModel->finished) {
      birdModel->play("wait");
      rocketStage = 5;
    }
  }
  if (rocketStage == 5) {
    rp.y = ap.y = bearY;
    if (playing("rocket_burst") && reached(0.7f)) {
      rocketStage = 6;
      rocket->visible = false;
      rp = kRocketParked;
      if (!rocket->meshes.empty()) rocket->meshes.front().frame.position = kRocketParked;
      s.explode(frame.position);
      if (birdModel) {
        birdModel->play("burst_rocket");
        birdModel->selectSkinFamily(1);
      }
      setPart(kPartFace, 2);
      LaunchTrail& trail = s.append<LaunchTrail>(s.transientEffects, "transientEffects", "LaunchTrail");
      trail.startTrail(frame.position);
      playSound("burst_rocket.wav");
    }
  }
  if (rocketStage == 6) {
    ap.y = bearY;
    if (playing("head_up")) cam.lookAtPoint.y += kLookAtRate * dt;
    if (cam.lookAtPoint.y > kLookAtSky) {
      rocketTimer = kFireworksTime;
      cam.lookAtPoint.y = kLookAtSky;
      rocketStage = 7;
    }
  }
  if (rocketStage == 7) {
    if (sceneTimers().rocketTick.fired()) {
      Vec3 sight = cam.lookAtPoint.minus(cam.position);
      sight.normalize();
      const Vec3 p = cam.position.plus(sight.scaled(kFireworkDistance));
      const int pattern = randomRange(0, 2);
      const float dz = static_cast<float>(randomRange(0, 2 * kFireworkScatter) - kFireworkScatter);
      const float dy = static_cast<float>(randomRange(0, 2 * kFireworkScatter) - kFireworkScatter);
      const float dx = static_cast<float>(randomRange(0, 2 * kFireworkScatter) - kFireworkScatter);
      Firework& fw = s.append<Firework>(s.transientEffects, "transientEffects", "Firework");
      fw.startFirework(p.plus(Vec3{dx, dy, dz}), pattern);
    }
    rocketTimer -= dt;
    if (rocketTimer < 0) rocketStage = 8;
  }
  if (rocketStage == 8) {
    ap.y = bearY;
    cam.lookAtPoint.y -= kLookAtRate * dt;
    if (cam.lookAtPoint.y < kLookAtFloe) {
      modelPlay(birdModel, "head_down");
      play("head_down");
      cam.lookAtPoint.y = kLookAtFloe;
      rocketStage = 9;
    }
  }
  if (rocketStage == 9) {
    if (modelDone(bearModel, "head_down"))
      play("clear_eyes");
    else if (modelDone(bearModel, "clear_eyes"))
      play("firework_dance");
    else if (modelDone(bearModel, "firework_dance"))
      play("clear_face");
    if (playing("clear_eyes") && !finished() && inWindow(0.3f, 0.4f)) setPart(kPartFace, 3);
    if (playing("clear_face") && !finished() && inWindow(0.4f, 0.5f)) setPart(kPartFace, 0);
    if (modelDone(bearModel, "clear_face")) {
      rocketStage = 0;  // the finished flag stays set: the scheduler in force chooses what comes next
      return;
    }
  }

  if (modelDone(birdModel, "burst_rocket")) birdModel->play("head_up_wait");
  if (modelDone(bearModel, "start_wait_rocket"))
    play("wait_rocket");
  else if (modelDone(bearModel, "rocket_burst"))
    play("head_up");
}

void Scene::explode(Vec3 position) {
  for (const Flash& f : kFlashes) {
    ExplosionFlash& flash = append<ExplosionFlash>(transientEffects, "transientEffects", "ExplosionFlash");
    flash.activate();
    const Vec3 p = position.plus(f.offset);
    Sprite& sprite = SceneObject::appendSprite(flash.sprites1);
    sprite.setup(p.x, p.y, p.z, kFlashHalfSize, kFlashHalfSize, "exp_", "tga", 5, 6, 4, 4, 255, 255, 255, 255, 0, 0, 0,
                 f.fade, kFlashFrames, kFlashFrameTime, 1, 0, 0, 0, 0, 0, 0);
  }
}

}  // namespace floeplay
