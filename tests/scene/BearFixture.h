// A small scene around the real bear: writer-built "bear.mdl" and "albatros.mdl" with every animation the bear's
// actions play, the floe group, the props and the effects as plain objects, a music player over a fake backend,
// and a trace sink that records the sounds played.
#pragma once

#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include "audio/AudioSettings.h"
#include "audio/MusicBackend.h"
#include "audio/MusicPlayer.h"
#include "core/Random.h"
#include "objects/ModelError.h"
#include "objects/ModelFiles.h"
#include "objects/ModelStore.h"
#include "objects/ModelWriter.h"
#include "objects/SceneTimers.h"
#include "particles/Fireworks.h"
#include "particles/SnowEffects.h"
#include "platform/trace/Trace.h"
#include "render/Camera.h"
#include "scene/Bear.h"
#include "scene/Birds.h"
#include "scene/Scene.h"

namespace floeplay::testing {

// Every animation lasts one second unless listed: 101 frames at 100 frames a second, so that one update of
// 0.01 s moves one frame and frame f is the fraction f / 101.
constexpr int kFrames = 101;
constexpr float kFps = 100;
constexpr float kStep = 0.01f;

inline const char* const kBearAnimations[] = {
    "idle",         "wave_hand",    "sad_wait",       "wild_wait",         "sneeze",        "cheer_foot",
    "shake_hand_1", "shake_hand_2", "shake_head",     "gum_take",          "gum_burst",     "dress_hat",
    "wizard",       "bengal_dance", "clear_tree",     "firework_dance",    "lights_on_off", "lights_dance",
    "play_harp",    "sit_dance",    "open_champagne", "start_wait_rocket", "wait_rocket",   "rocket_burst",
    "head_up",      "head_down",    "clear_eyes",     "clear_face",        "blow_dudka"};
inline const char* const kAlbatrossAnimations[] = {
    "idle", "fly",          "fly2",         "shocked",   "down_for_rocket", "draw_rocket", "draw_rocket_finish",
    "wait", "burst_rocket", "head_up_wait", "head_down", "dance",           "ready_fly"};

// One bone, one texture in two skin families, body parts 0..9 with the variants the actions select.
inline ModelDesc characterModel(const char* const* names, size_t count, const std::map<std::string, int>& longer) {
  ModelDesc d;
  ModelDesc::Bone root;
  root.name = "root";
  d.bones = {root};
  for (size_t i = 0; i < count; ++i) {
    ModelDesc::Sequence s;
    s.name = names[i];
    s.fps = kFps;
    auto it = longer.find(names[i]);
    s.frames = it == longer.end() ? kFrames : it->second;
    d.sequences.push_back(s);
  }
  d.textures = {{"skin.png", 0, 64, 32}};
  d.skinFamilies = {{0}, {0}};
  ModelDesc::Submodel sub;
  sub.vertices = {{0, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
  sub.normals = {{0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}};
  ModelDesc::Mesh mesh;
  mesh.normalCount = 3;
  mesh.groups = {{false, {{0, 0, 0, 0}, {1, 1, 64, 0}, {2, 2, 0, 32}}}};
  sub.meshes = {mesh};
  const int variants[10] = {1, 4, 2, 2, 2, 2, 3, 2, 3, 3};
  int base = 1;
  for (int p = 0; p < 10; ++p) {
    ModelDesc::BodyPart part;
    part.name = "part" + std::to_string(p);
    part.base = base;
    part.submodels.assign(static_cast<size_t>(variants[p]), sub);
    d.bodyParts.push_back(part);
    base *= variants[p];
  }
  return d;
}

// The music system: open, playing, position and length as the test sets them; the volumes and starts it got.
class FakeMusic : public MusicBackend {
 public:
  bool open() override { return opens; }
  void close() override {}
  bool load(const std::string&) override { return true; }
  void play() override { ++plays; }
  void stop() override {}
  bool isPlaying() override { return playing; }
  float position() override { return positionNow; }
  float length() override { return lengthNow; }
  void setMasterVolume(int hundredthsDb) override { volumes.push_back(hundredthsDb); }

  bool opens = true;
  bool playing = true;
  float positionNow = 0;
  float lengthNow = 1000;
  int plays = 0;
  std::vector<int> volumes;
};

class SoundTrace : public TraceSink {
 public:
  void anim(const char*, const char*) override {}
  void sound(const char* name) override { sounds.emplace_back(name); }
  void track(int) override {}
  void listChange(bool, const char*, const char*) override {}
  std::vector<std::string> sounds;
};

[[noreturn]] inline void refuseModel(const std::string& line) {
  throw std::runtime_error(line);
}

class BearTest : public ::testing::Test {
 protected:
  void SetUp() override {
    randomSeed(7);
    modelStore().release();
    modelStore().create();
    modelStore().setFiles(&files);
    previousHook = setModelErrorHook(refuseModel);
    add(characterModel(kBearAnimations, std::size(kBearAnimations), bearLengths()), "bear.mdl");
    add(characterModel(kAlbatrossAnimations, std::size(kAlbatrossAnimations), {}), "albatros.mdl");
    setTraceSink(&trace);
    sceneTimers().setForScene();
    soundSettings() = SoundSettings{};
    musicSettings() = MusicSettings{};

    Scene& s = scene();
    s.schedule = ActionSchedule{};
    s.lightsOn = 0;
    s.toyFadeTimer = 0;
    Bear& b = s.append<Bear>(s.bears, "bears", "Bear");
    b.activate();
    b.frame.position = Vec3{0, -185, 500};
    b.load("bear.mdl");
    for (int i = 0; i < kFloeGroupSize; ++i) {
      PlainObject& o = s.append<PlainObject>(s.floeGroup, "floeGroup", "PlainObject");
      o.activate();
      o.meshes.emplace_back();
      o.visible = i <= kTreeSnow;
    }
    for (int i = 0; i < 2; ++i) {
      PlainObject& o = s.append<PlainObject>(s.props, "props", "PlainObject");
      o.activate();
      o.meshes.emplace_back();
      o.visible = false;
    }
    Albatross& bird = s.append<Albatross>(s.props, "props", "Albatross");
    bird.activate();
    bird.load("albatros.mdl");
    bird.visible = false;
    s.append<Sparkler>(s.effects, "effects", "Sparkler");
    s.append<Sparkler>(s.effects, "effects", "Sparkler");
    s.append<FeatherEffect>(s.effects, "effects", "FeatherEffect").init();

    Camera& cam = camera();
    cam.reset();
    cam.lookAtPoint.set(0, -130, 500);
    cam.position.set(0, kCameraHeight, 500 - kCameraBehind);

    player.openMusic();  // ready while the fake opens
    player.cueTimes.assign(13, 10.0f);
    player.names.assign(13, "track.mid");
    bear().music = &player;
  }
  void TearDown() override {
    scene().destroyAll();
    setTraceSink(nullptr);
    modelStore().setFiles(nullptr);
    modelStore().release();
    setModelErrorHook(previousHook);
  }
  // Animations that last longer than one second. The rocket waits for the albatross's "draw_rocket_finish" (one
  // second) before it can blow up at 0.7 of "rocket_burst", so that must last longer than 1 / 0.7 seconds.
  static std::map<std::string, int> bearLengths() {
    return {{"firework_dance", 401}, {"wild_wait", 201}, {"rocket_burst", 201}};
  }
  void add(const ModelDesc& d, const std::string& name) {
    for (auto& [file, bytes] : writeModel(d, name)) files.add(file, std::move(bytes));
  }

  Bear& bear() { return *scene().bear(); }
  SkinnedModel& model() { return *bear().model(); }
  const char* anim() { return model().animationName(); }
  void noMusic() { player.ready = false; }

  // One frame the way the director runs it: the scene timers, the props (the albatross), then the bear.
  void step(float dt = kStep) {
    sceneTimers().tick(dt);
    for (auto& o : scene().props) o->update(dt);
    bear().update(dt);
  }
  // Starts an action by hand, as a scheduler would.
  void start(BearState state, const char* animation) {
    bear().state = state;
    model().play(animation);
    scene().schedule.effectLatch = 0;
  }
  // Runs frames until the current animation is at frame f or beyond (at most one pass).
  void runToFrame(float f) {
    for (int i = 0; i < kFrames && model().currentFrame() < f; ++i) step();
  }
  // Runs frames until the animation playing now has been replaced, restarted or has wrapped; returns the frames
  // run (-1: not within the limit).
  int runUntilChange(int limit = 2000) {
    const std::string before = anim();
    for (int i = 1; i <= limit; ++i) {
      const float f = model().currentFrame();
      step();
      if (before != anim() || model().currentFrame() < f) return i;
    }
    return -1;
  }
  int transientCount(const char* className) {
    int n = 0;
    for (auto& o : scene().transientEffects) {
      const SceneObject& object = *o;
      const bool match = (std::string(className) == "TreeSnowPuff" && dynamic_cast<TreeSnowPuff*>(o.get())) ||
                         (std::string(className) == "Firework" && dynamic_cast<Firework*>(o.get())) ||
                         (std::string(className) == "LaunchTrail" && dynamic_cast<LaunchTrail*>(o.get())) ||
                         (std::string(className) == "ExplosionFlash" && dynamic_cast<ExplosionFlash*>(o.get())) ||
                         (std::string(className) == "ParticleSystem" && typeid(object) == typeid(ParticleSystem));
      n += match;
    }
    return n;
  }

  MemoryModelFiles files;
  ModelErrorHook previousHook = nullptr;
  SoundTrace trace;
  FakeMusic music;
  MusicPlayer player{&music};
};

}  // namespace floeplay::testing
