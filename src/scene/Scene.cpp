/*
 * Builds the show's cast, advances it tick by tick, draws it and takes it down again. assemble
 * fills the object lists in a fixed order, and the accessors find the bear, the props, the floe
 * group and the effects by their place in those lists. update then moves everything on by dt,
 * brings on floes, aircraft and star bursts, and retires finished objects into the recycled pools.
 * Drawing takes two passes, drawMeshPass for the sky, sea and meshes and drawSpritePass for the
 * sprites. Sky and water are not in the lists and are handled by separate calls in each stage.
 */
#include "scene/Scene.h"

#include <algorithm>
#include <typeinfo>

#include "audio/AudioSettings.h"
#include "core/Random.h"
#include "objects/Aircraft.h"
#include "objects/SceneTimers.h"
#include "particles/Fireworks.h"
#include "particles/SnowEffects.h"
#include "platform/trace/Trace.h"
#include "render/ActiveDevice.h"
#include "render/Camera.h"
#include "render/MeshRecord.h"
#include "render/Sprite.h"
#include "render/ViewVolume.h"
#include "scene/Bear.h"
#include "scene/Birds.h"
#include "scene/IceFloe.h"

namespace floeplay {

// restore acquires these meshes ahead of time. A file that update loads for a newly spawned object
// belongs here too, together with any mesh that object brings along, such as a propeller.
const char* const kSpawnedMeshFiles[kSpawnedMeshCount] = {"ice_1.x",    "ice_2.x",  "cessna.x",
                                                          "ces_prop.x", "resque.x", "res_prop.x"};
// The position in this table is also the object's index in floeGroup, so the order must agree with
// kTreeSnow, kToys, kGumBall, kLightsRed and kLightsYellow.
const char* const kFloeGroupFiles[kFloeGroupSize] = {"iceberg.x",  "tree_snow.x", "tree_1.x", "tree_2.x",
                                                     "tree_3.x",   "tree_gre.x",  "toys.x",   "lights_r.x",
                                                     "lights_y.x", "gum_ball.x"};

namespace {
Scene gScene;
// A set bit leaves that part out of drawing; 0 draws everything. update does not look at it, so
// parts left out keep moving.
unsigned gPartsLeftOut = 0;  // ScenePart bits

// The cast is unchecked: T must be the class that assemble put at index i. An index past the end
// gives null, which is what the accessors return before assembly and after destroyAll.
template <class T>
T* entry(const ObjectList& list, size_t i) {
  return i < list.size() ? static_cast<T*>(list[i].get()) : nullptr;
}

constexpr Vec3 kBearStart{0, -185, 500};
constexpr float kFloeGroupScale = 2.3f;
constexpr int kInitialFloes = 10;
constexpr int kSnowWarmUpSteps = 500;
constexpr float kSnowWarmUpStep = 0.03f;
constexpr int kKeyOne = 0x31;
constexpr int kKeyTwo = 0x32;
constexpr float kToyFadeTime = 2.0f;
// Room made in the lists that come and go at assembly: as many as the pools keep.
constexpr size_t kTransientEffectsRoom = kFireworksKept + kTrailsKept + kFlashesKept + kStarBurstsKept + kSnowPuffsKept;
// Two aircraft classes, each with its own pool of kAircraftKept: 2 x 2 = 4 places.
constexpr size_t kPlanesRoom = 2 * kAircraftKept;

// The first cast that matches wins, so a class derived from another one tested here must come
// before its base. A class without a line here is traced as "PlainObject".
const char* classNameOf(const SceneObject& o) {
  if (dynamic_cast<const LightPlane*>(&o)) return "LightPlane";
  if (dynamic_cast<const RescueHelicopter*>(&o)) return "RescueHelicopter";
  if (dynamic_cast<const IceFloe*>(&o)) return "IceFloe";
  if (dynamic_cast<const TreeSnowPuff*>(&o)) return "TreeSnowPuff";
  if (dynamic_cast<const Firework*>(&o)) return "Firework";
  if (dynamic_cast<const LaunchTrail*>(&o)) return "LaunchTrail";
  if (dynamic_cast<const ParticleSystem*>(&o)) return "ParticleSystem";
  if (dynamic_cast<const ExplosionFlash*>(&o)) return "ExplosionFlash";
  return "PlainObject";
}

// Touches just the first mesh and does nothing when there is none, so it has to follow load.
void setMeshScale(PlainObject& o, float s) {
  if (!o.meshes.empty()) o.meshes.front().scale = Vec3{s, s, s};
}
void setMeshOpacity(PlainObject& o, float a) {
  if (!o.meshes.empty()) o.meshes.front().opacity = a;
}
}  // namespace

Scene& scene() {
  return gScene;
}

Bear* Scene::bear() const {
  return entry<Bear>(bears, 0);
}
Albatross* Scene::albatross() const {
  return entry<Albatross>(props, kAlbatross);
}
FeatherEffect* Scene::feathers() const {
  return entry<FeatherEffect>(effects, kFeathers);
}
// i is an index into effects, where assemble puts the right sparkler first, the left one second
// and the feather effect after them.
Sparkler* Scene::sparkler(int i) const {
  return entry<Sparkler>(effects, static_cast<size_t>(i));
}
PlainObject* Scene::floeObject(int i) const {
  return entry<PlainObject>(floeGroup, static_cast<size_t>(i));
}
PlainObject* Scene::prop(int i) const {
  return entry<PlainObject>(props, static_cast<size_t>(i));
}

// Silent until assemble has finished, so the opening cast is not reported as additions. purge has
// no such test.
void Scene::noteAdded(const char* listName, const char* className) {
  if (assembled && traceSink()) traceSink()->listChange(true, listName, className);
}

// Drops inactive objects and keeps the order of the rest. The class name is traced before
// recycled.keep, which may take the object out of *it; if the pool refuses it, erase deletes it.
// erase returns the next position, so the iterator advances by hand just for objects that stay.
void Scene::purge(ObjectList& list, const char* listName) {
  for (auto it = list.begin(); it != list.end();) {
    if ((*it)->active) {
      ++it;
      continue;
    }
    if (traceSink()) traceSink()->listChange(false, listName, classNameOf(**it));
    recycled.keep(*it);
    it = list.erase(it);
  }
}

// Expects empty lists, since it appends without clearing: after a second call without destroyAll
// the accessors would still find the first cast. The order of the append calls fixes the indices
// the accessors use.
void Scene::assemble() {
  gfx::GraphicsDevice* device = activeDevice();
  assembled = false;

  // The bear, the floe group and the props.
  Bear& b = append<Bear>(bears, "bears", "Bear");
  b.activate();
  b.frame.position = kBearStart;
  b.load("bear.mdl");

  for (int i = 0; i < kFloeGroupSize; ++i) {
    PlainObject& o = append<PlainObject>(floeGroup, "floeGroup", "PlainObject");
    o.activate();
    o.load(kFloeGroupFiles[i]);
    setMeshScale(o, kFloeGroupScale);
    if (i == kToys) setMeshOpacity(o, 0);
    if (i == kGumBall) setMeshOpacity(o, 0.8f);
    // What follows the snowy tree in the table starts hidden and is shown when its moment in the
    // show comes.
    if (i > kTreeSnow) o.visible = false;
  }

  PlainObject& bottle = append<PlainObject>(props, "props", "PlainObject");
  bottle.activate();
  bottle.load(kChampagneFile);
  setMeshScale(bottle, kFloeGroupScale);
  bottle.visible = false;
  PlainObject& rocket = append<PlainObject>(props, "props", "PlainObject");
  rocket.activate();
  rocket.load(kRocketFile);
  setMeshScale(rocket, 1.2f);
  rocket.visible = false;
  Albatross& bird = append<Albatross>(props, "props", "Albatross");
  bird.activate();
  bird.load("albatros.mdl");
  bird.visible = false;

  // The sparklers and the feather effect: initialised, not activated.
  Sparkler& right = append<Sparkler>(effects, "effects", "Sparkler");
  Sparkler& left = append<Sparkler>(effects, "effects", "Sparkler");
  FeatherEffect& feather = append<FeatherEffect>(effects, "effects", "FeatherEffect");
  right.follow(&b);
  left.follow(&b);
  right.start(Vec3{160, 0, 0});
  left.start(Vec3{-120, 0, 0});
  feather.init();

  // Gulls: the three draws for one gull in the order z, y, x.
  const int gullCount = 7 + randomRange(0, 7);
  for (int i = 0; i < gullCount; ++i) {
    Gull& g = append<Gull>(gulls, "gulls", "Gull");
    g.activate();
    // Separate statements pin down the order of the draws. As arguments of one call they could be
    // evaluated in any order, and the same random sequence would give different positions.
    const float z = static_cast<float>(randomRange(0, 5000));
    const float y = static_cast<float>(randomRange(0, 1000) + 200);
    const float x = static_cast<float>(randomRange(0, 4000) - 2000);
    g.frame.position.set(x, y, z);
    g.load("gull1.mdl");
  }

  // Ten drifting floes across the view; draws in the order z, x.
  for (int i = 0; i < kInitialFloes; ++i) {
    // Each floe has its own 700-unit slot, from -3500 for the first to 2800 for the tenth. The
    // random shift of up to 500 stays inside the slot, so the floes begin spread across the view.
    const float x0 = -3500.0f + 700.0f * static_cast<float>(i);
    IceFloe& f = append<IceFloe>(iceFloes, "iceFloes", "IceFloe");
    f.activate();
    const float z = 2500.0f + static_cast<float>(randomRange(0, 6000));
    const float x = x0 + static_cast<float>(randomRange(0, 500));
    f.frame.position.set(x, -70, z);
    f.load(randomRange(0, 2) == 1 ? "ice_1.x" : "ice_2.x");
    f.update(0.01f);
  }

  Snowfall& s = append<Snowfall>(snow, "snow", "Snowfall");
  s.activate();
  s.load("snow.jpg");

  cloudLayers[0].setup(0.03f, 0.02f, 6, 300);
  cloudLayers[1].setup(-0.012f, 0.015f, 4, 250);
  if (device) water.setup("water1_", "tga", 20, 5, 20, 20, 60, *device);

  Camera& cam = camera();
  // -130 is also kLookAtFloe in BearRocket.cpp, the height the view returns to after the
  // fireworks; change both together or the view will end up at a different height after a rocket.
  cam.lookAtPoint.set(b.frame.position.x, -130, b.frame.position.z);
  sceneTimers().setForScene();
  schedule.introStep = 0;
  schedule.playlistStep = 0;
  frameTime = 0.03f;
  cam.position.set(b.frame.position.x, kCameraHeight, b.frame.position.z - kCameraBehind);

  // 500 steps of 0.03 s run 15 seconds of snowfall in advance, so the first frame shows snow
  // already under way.
  for (int i = 0; i < kSnowWarmUpSteps; ++i) s.update(kSnowWarmUpStep);

  // What comes and goes in the show is made now, so that no frame allocates it.
  transientEffects.reserve(kTransientEffectsRoom);
  iceFloes.reserve(kFloesKept);
  planes.reserve(kPlanesRoom);
  recycled.fill();
  assembled = true;
}

// Replaces the whole set of bits; it does not add to the earlier ones.
void setScenePartsLeftOut(unsigned parts) {
  gPartsLeftOut = parts;
}

// Draws from back to front: sky, far sea plane, meshes, then the water surface. If the one-pass
// sky is unavailable or drawWith returns false, the cloud layers are drawn one after the other
// instead.
void Scene::drawMeshPass(gfx::GraphicsDevice& device) {
  const Camera& cam = camera();
  forgetBoundTexture();
  // The far plane paints over the sky it hides, so the sky leaves those cells out. The two cloud layers go in one
  // draw where the device can lay one texture over another.
  if (!(gPartsLeftOut & kPartSky) && !(skyOnePass() && cloudLayers[0].drawWith(device, cloudLayers[1], cam)))
    for (SkyLayer& layer : cloudLayers) layer.draw(device, cam);
  // From here, in a frame the camera has begun, what lies wholly outside its view is not drawn.
  const ViewVolume volume = cam.frameVolume(device);
  // Culling holds until the end of this method. With a null volume nothing is culled, which is the
  // case when the camera has not begun a frame on this device. volume is declared first so that it
  // outlives the scope pointing to it.
  CullingScope culling(cam.framesOn(device) ? &volume : nullptr);
  if (!(gPartsLeftOut & kPartSea)) water.drawFarPlane(cam, device);
  forgetLastSpriteTexture();
  if (!(gPartsLeftOut & kPartMeshes))
    for (ObjectList* list : {&bears, &gulls, &props, &iceFloes, &floeGroup, &planes})
      for (auto& o : *list) o->drawMeshes(device);
  // The surface is translucent, so it comes last and blends over the far plane and the parts of
  // the meshes below the water.
  if (!(gPartsLeftOut & kPartSea)) water.drawSurface(cam, device);
}

void Scene::drawSpritePass(gfx::GraphicsDevice& device) {
  using gfx::RenderState;
  using gfx::StageState;
  // The sprites' common setup: world-quad vertices, no world transform.
  resetWorldTransform(device);
  device.setVertexFormat(gfx::kFvfWorldQuad);
  device.setRenderState(RenderState::Lighting, 0);
  device.setRenderState(RenderState::AlphaBlendEnable, 1);
  device.setRenderState(RenderState::FogEnable, 0);
  device.setTextureStageState(0, StageState::MipFilter, gfx::kFilterPoint);
  device.setTextureStageState(0, StageState::MinFilter, gfx::kFilterLinear);
  device.setTextureStageState(0, StageState::MagFilter, gfx::kFilterLinear);
  device.setTextureStageState(0, StageState::ColorArg1, gfx::kArgTexture);
  device.setTextureStageState(0, StageState::AlphaArg1, gfx::kArgTexture);
  forgetLastSpriteTexture();
  const Camera& cam = camera();
  // Returns after the states are set, so the device is left in the same state whether or not
  // sprites are drawn.
  if (gPartsLeftOut & kPartSprites) return;
  for (ObjectList* list : {&bears, &gulls, &props, &snow, &transientEffects, &effects})
    for (auto& o : *list) o->drawSprites(cam, device);
}

void Scene::restore() {
  gfx::GraphicsDevice* device = activeDevice();
  // What the show brings on later (drifting ice, the aircraft and their propellers) is read now, while the
  // loading screen is up, so no frame waits for a file.
  if (device)
    for (const char* name : kSpawnedMeshFiles) meshStore().acquire(name);
  for (ObjectList* list : {&bears, &gulls, &props})
    for (auto& o : *list) o->restore();
  if (device)
    for (SkyLayer& layer : cloudLayers) layer.restore(*device);
  for (ObjectList* list : {&iceFloes, &floeGroup, &snow, &planes, &transientEffects, &effects})
    for (auto& o : *list) o->restore();
  if (device) water.restore(*device);
}

// The effects go after the bear that the sparklers were told to follow, so their destructors must
// not reach for him. Timers, schedule and camera are left alone here; assemble sets them again.
void Scene::destroyAll() {
  assembled = false;
  for (ObjectList* list : {&bears, &gulls, &props, &iceFloes, &floeGroup, &snow}) list->clear();
  for (SkyLayer& layer : cloudLayers) layer.release();
  for (ObjectList* list : {&planes, &transientEffects, &effects}) list->clear();
  recycled.clear();
  water.release();
}

void Scene::update(float dt) {
  SceneTimers& timers = sceneTimers();
  Bear* b = bear();

  // Ice floes: purge, update, and now and then a new one beyond the right edge of the view.
  purge(iceFloes, "iceFloes");
  for (auto& o : iceFloes) o->update(dt);
  // The random draw is made just when the timer has fired, because && stops at the first false
  // operand.
  if (timers.floeSpawn.fired() && randomRange(0, 10) == 1) {
    IceFloe& f = append<IceFloe>(iceFloes, "iceFloes", "IceFloe");
    f.activate();
    const float z = static_cast<float>(randomRange(0, 6000) + 2500);
    f.frame.position.set(2500, -70, z);
    // The two 2500s cancel, leaving x = 0.85 z: a floe at z = 4000 starts at x = 3400. The view
    // widens with distance, so farther floes must start farther right to come in from outside it.
    f.frame.position.x = f.frame.position.x + 0.85f * z - 2500;
    f.load(randomRange(0, 2) == 1 ? "ice_1.x" : "ice_2.x");
  }

  // An aircraft every 40 seconds.
  if (timers.planeSpawn.fired()) {
    PlainObject* craft;
    if (randomRange(0, 2) == 1) {
      LightPlane& p = append<LightPlane>(planes, "planes", "LightPlane");
      p.activate();
      p.load("cessna.x");
      craft = &p;
    } else {
      RescueHelicopter& h = append<RescueHelicopter>(planes, "planes", "RescueHelicopter");
      h.activate();
      h.load("resque.x");
      craft = &h;
    }
    // The planes loop further down gives the new craft its first update in this same tick, whereas
    // a new floe waits for the next one.
    craft->frame.position.set(static_cast<float>(randomRange(0, 8000) - 4000), 50, 4000);
  }

  // Tree lights: red and yellow alternate while they are on.
  PlainObject* red = floeObject(kLightsRed);
  PlainObject* yellow = floeObject(kLightsYellow);
  // fired() is asked only while the lights are on. If both strings are hidden, the first blink
  // shows yellow.
  if (lightsOn && timers.lightsBlink.fired() && red && yellow) {
    if (yellow->visible) {
      yellow->visible = false;
      red->visible = true;
    } else {
      yellow->visible = true;
      red->visible = false;
    }
  }

  // Toys fade in after the wizard's spell.
  if (PlainObject* toys = floeObject(kToys); toys && !toys->meshes.empty()) {
    // The timer runs down without a floor. Set to 2 s, it leaves the toys transparent until it
    // drops below 1.2, then opacity grows by dt and reaches 1 about a second later, near 0.2.
    // Below zero opacity is held at 1, but visible is not touched, so toys not yet conjured stay
    // hidden.
    toyFadeTimer -= dt;
    MeshRecord& m = toys->meshes.front();
    if (toyFadeTimer >= 0) {
      toys->visible = true;
      if (toyFadeTimer < 1.2f) m.opacity = std::min(1.0f, m.opacity + dt);
    }
    if (toyFadeTimer < 0) m.opacity = 1;
  }

  // Props go before the bears because Bear::rocketStep moves the rocket and the albatross, and its
  // positions must stand for this tick. It also adds to transientEffects, which is walked later,
  // so new bursts start at once.
  for (ObjectList* list : {&props, &bears, &floeGroup, &gulls})
    for (auto& o : *list) o->update(dt);
  purge(planes, "planes");
  for (auto& o : planes) o->update(dt);
  purge(transientEffects, "transientEffects");
  // An update called from this loop must not append to transientEffects: growth of the list would
  // invalidate the iterators.
  for (auto& o : transientEffects) o->update(dt);
  for (auto& o : effects) o->update(dt);
  // Comes after the bears, whose rocket sequence may have tilted the camera in this tick.
  for (SkyLayer& layer : cloudLayers) layer.update(camera(), dt);
  water.update(dt);
  for (auto& o : snow) o->update(dt);

  if (timers.albatrossCheck.fired() && randomRange(0, 30) == 1)
    if (Albatross* a = albatross()) a->startFlyPast();

  // The music running order, every half second while the player is ready and the last track has ended.
  MusicPlayer& player = musicPlayer();
  if (timers.playlistCheck.fired() && player.ready && !player.isPlaying()) {
    schedule.trackActionDone = 0;
    // b is tested last, so the running order advances even without a bear. For a harp step the
    // bear's action starts right here, and trackActionDone is set to match.
    if (advanceRunningOrder(player, schedule.playlistStep, musicSettings()) == RunningOrderStep::Harp && b) {
      schedule.trackActionDone = 1;
      b->state = BearState::HarpWithMusic;
      b->play("play_harp");
    }
  }

  // Keys "1" (star bursts and the toys) and "2" (the feather).
  if (keyDown && b) {
    // The timer test keeps a held key from firing on each tick: the next bursts wait until the 2 s
    // fade has run out.
    if (keyDown(kKeyOne) && toyFadeTimer <= 0) {
      const Vec3 p = b->frame.position;
      for (float dy : {0.0f, 30.0f, 60.0f}) {
        ParticleSystem& burst = append<ParticleSystem>(transientEffects, "transientEffects", "ParticleSystem");
        burst.activate();
        burst.start(p.plus(Vec3{90, dy, 30}), 40, 100, 50, 15, 70);
      }
      // The fade only adds to opacity, and the block above has left it at 1, so it must go back to
      // 0 for the toys to appear again.
      if (PlainObject* toys = floeObject(kToys)) setMeshOpacity(*toys, 0);
      toyFadeTimer = kToyFadeTime;
    }
    // Has no timer of its own: startBurst is called on every update while the key is down.
    if (keyDown(kKeyTwo))
      if (FeatherEffect* f = feathers()) f->startBurst();
  }
}

}  // namespace floeplay
