// The one scene: the bear and his floe, the tree and its decorations, the props, the birds, the drifting ice, the
// snow, the sparklers and feathers, the clouds and the sea; its assembly, its two drawing passes, its restore and
// teardown, and the director that runs it every frame.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "objects/SceneObject.h"
#include "render/SkyLayer.h"
#include "render/WaterSurface.h"
#include "scene/RecycledObjects.h"

namespace floeplay {

class Bear;
class Albatross;
class FeatherEffect;
class Sparkler;

// Shared by the bear, his actions and the director.
struct ActionSchedule {
  int introStep = 0;            // opening actions the random scheduler has started (0..3)
  uint8_t trackActionDone = 0;  // the current track's action has started
  int playlistStep = 0;         // the director's place in the music running order
  int effectLatch = 0;          // makes a sound or effect fire once per performance
};

// Indices of the floe group.
enum FloeGroupEntry {
  kFloe = 0,
  kTreeSnow = 1,
  kTree1 = 2,
  kTree2 = 3,
  kTree3 = 4,
  kTreeGreen = 5,
  kToys = 6,
  kLightsRed = 7,
  kLightsYellow = 8,
  kGumBall = 9,
  kFloeGroupSize = 10,
};
enum PropEntry { kChampagne = 0, kRocket = 1, kAlbatross = 2 };

// The X files the scene shows: the floe group by entry, the two mesh props, and those that come and go in the show
// (read at every restore, so no frame reads a file).
constexpr int kSpawnedMeshCount = 6;
extern const char* const kFloeGroupFiles[kFloeGroupSize];
extern const char* const kSpawnedMeshFiles[kSpawnedMeshCount];
constexpr const char* kChampagneFile = "champagne.x";
constexpr const char* kRocketFile = "rocket.x";
enum EffectEntry { kSparklerRight = 0, kSparklerLeft = 1, kFeathers = 2 };

using ObjectList = std::vector<std::unique_ptr<SceneObject>>;

// Parts of the picture that the drawing passes can leave out, to measure what each costs (the capture tool's
// --leave-out); the show draws them all.
enum ScenePart : unsigned { kPartSky = 1, kPartSea = 2, kPartMeshes = 4, kPartSprites = 8 };
void setScenePartsLeftOut(unsigned parts);

class Scene {
 public:
  void assemble();
  void drawMeshPass(gfx::GraphicsDevice& device);
  void drawSpritePass(gfx::GraphicsDevice& device);
  void restore();
  void destroyAll();
  void update(float dt);
  // Three explosion flashes at a world position.
  void explode(Vec3 position);

  // Appends a new object to a list (traced as a list change) and returns it. Objects of the classes the show
  // brings on again and again come from their pools.
  template <class T>
  T& append(ObjectList& list, const char* listName, const char* className) {
    list.push_back(recycled.make<T>());
    noteAdded(listName, className);
    return static_cast<T&>(*list.back());
  }

  // Takes the dead objects out of a list (traced), keeping the order of the others; each goes back to its pool,
  // or is deleted when its class is not kept or its pool is full.
  void purge(ObjectList& list, const char* listName);

  Bear* bear() const;
  Albatross* albatross() const;
  FeatherEffect* feathers() const;
  Sparkler* sparkler(int i) const;
  PlainObject* floeObject(int i) const;
  PlainObject* prop(int i) const;

  ObjectList gulls;
  ObjectList iceFloes;
  ObjectList snow;
  ObjectList planes;
  ObjectList floeGroup;
  ObjectList bears;
  ObjectList props;
  ObjectList transientEffects;
  ObjectList effects;
  static constexpr size_t kObjectListCount = 9;
  // Every list above, for counting and checking (the update and the passes take them in orders of their own).
  std::array<ObjectList*, kObjectListCount> allLists() {
    return {&gulls, &iceFloes, &snow, &planes, &floeGroup, &bears, &props, &transientEffects, &effects};
  }
  std::array<const ObjectList*, kObjectListCount> allLists() const {
    return {&gulls, &iceFloes, &snow, &planes, &floeGroup, &bears, &props, &transientEffects, &effects};
  }
  RecycledObjects recycled;
  SkyLayer cloudLayers[2];
  WaterSurface water;
  uint8_t lightsOn = 0;
  float toyFadeTimer = 0;  // seconds
  ActionSchedule schedule;
  float frameTime = 0.03f;  // the smoothed frame time, seconds
  bool assembled = false;
  // Whether a key (a Windows virtual-key code) is held; the application installs the input's answer.
  bool (*keyDown)(int virtualKey) = nullptr;

 private:
  void noteAdded(const char* listName, const char* className);
};

Scene& scene();

}  // namespace floeplay
