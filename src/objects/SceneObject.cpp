/*
 * Carries the attachments of scene objects through their life: loading, per-frame update, drawing,
 * reload and release. Each frame update runs timers, sprites and models, and the two draw calls
 * then show the result if the object is both visible and active. Sprites are owned by the lists,
 * but destroy must be called on each before it is dropped. Model slots may be null after
 * releaseModels, so the loops over them test for that.
 */
#include "objects/SceneObject.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "render/ActiveDevice.h"
#include "render/MediaFolder.h"
#include "render/TextureCache.h"

namespace floeplay {

namespace {

// The model textures cache of the render layer, as the model store and the skinned drawing see it.
class CachedModelTextures : public ModelTextureCache {
 public:
  // Does nothing without an active device. The folder scope lasts until the return, so it covers
  // the load.
  void loadDefault(const std::string& name) override {
    gfx::GraphicsDevice* device = activeDevice();
    if (!device) return;
    MediaFolderScope folder("model");
    modelTextures().loadDefault(name.c_str(), *device);
  }
  const gfx::Texture* find(std::string_view name) const override {
    // A fixed buffer, not a string: drawing looks textures up every frame.
    char n[kTextureNameBytes];
    // Longer names are cut to fit, leaving one byte for the terminator, since a string_view need
    // not end in one.
    const size_t len = std::min(name.size(), sizeof n - 1);
    std::memcpy(n, name.data(), len);
    n[len] = '\0';
    TextureCache& cache = modelTextures();
    return cache.textureAt(cache.find(n));
  }
};

CachedModelTextures gSceneModelTextures;

void purge(std::vector<std::unique_ptr<Sprite>>& list) {
  // Removes the sprites that are no longer visible and keeps the order of the rest. Each is
  // destroyed inside the test, while its pointer is still intact.
  list.erase(std::remove_if(list.begin(), list.end(),
                            [](const std::unique_ptr<Sprite>& s) {
                              if (s->visible) return false;
                              s->destroy();
                              return true;
                            }),
             list.end());
}

}  // namespace

ModelTextureCache& sceneModelTextures() {
  return gSceneModelTextures;
}

// Calls from a destructor reach this class's own versions, not a subclass's overrides. Models go
// first because clearAttachments drops them without releasing their vertex buffers.
SceneObject::~SceneObject() {
  releaseModels();
  clearAttachments();
}

Sprite& SceneObject::appendSprite(std::vector<std::unique_ptr<Sprite>>& list) {
  list.push_back(std::make_unique<Sprite>());
  return *list.back();
}

void SceneObject::activate() {
  visible = true;
  active = true;
}

void SceneObject::restore() {
  gfx::GraphicsDevice* device = activeDevice();
  if (device) {
    for (auto* list : {&sprites1, &sprites2, &sprites3})
      for (auto& s : *list) s->reload(*device);
  }
  for (MeshRecord& m : meshes) {
    // Copied first, so the text passed to attach does not depend on the record being changed.
    const std::string name = m.name();
    m.attach(name.c_str());
  }
}

void SceneObject::update(float dt) {
  for (RepeatTimer& t : timers) t.tick(dt);
  for (auto* list : {&sprites1, &sprites2, &sprites3})
    for (auto& s : *list) s->update(dt);
  // Purging follows the updates, so a sprite that hides itself in this step is gone before the
  // next draw.
  for (auto* list : {&sprites1, &sprites2, &sprites3}) purge(*list);
  for (auto& m : models) {
    if (!m) continue;
    m->advance(dt);
    m->update(dt);
  }
}

void SceneObject::drawMeshes(gfx::GraphicsDevice& device) {
  if (!visible || !active) return;
  for (MeshRecord& m : meshes) m.draw(device);
  for (auto& m : models)
    if (m) m->draw(device, sceneModelTextures());
}

void SceneObject::drawSprites(const Camera& camera, gfx::GraphicsDevice& device) {
  if (!visible || !active) return;
  for (auto* list : {&sprites1, &sprites2, &sprites3}) {
    for (auto& s : *list) {
      if (s->billboard)
        s->drawBillboard(camera, device);
      else
        s->drawOriented(device);
    }
  }
}

void SceneObject::clearAttachments() {
  for (auto* list : {&sprites1, &sprites2, &sprites3}) {
    // Sprites are destroyed from last to first. Timers are not touched here.
    for (auto it = list->rbegin(); it != list->rend(); ++it) (*it)->destroy();
    list->clear();
  }
  meshes.clear();
  models.clear();
}

void SceneObject::releaseModels() {
  for (auto& m : models) {
    if (!m) continue;
    m->releaseVertexBuffer();
    // Empties the slot but keeps it, so the list's size and the other models' indices do not
    // change.
    m.reset();
  }
}

// The placement is copied after the base update, and only to the first model and first mesh;
// others keep their own.
void PlainObject::update(float dt) {
  SceneObject::update(dt);
  if (!models.empty() && models.front()) models.front()->frame = frame;
  if (!meshes.empty()) meshes.front().frame = frame;
}

void PlainObject::load(const char* fileName) {
  // A null or empty name has no last letter and so takes the skeletal branch with an empty name.
  const size_t n = fileName ? std::strlen(fileName) : 0;
  const char last = n ? fileName[n - 1] : '\0';
  if (last == 'x' || last == 'X') {
    meshes.emplace_back();
    MeshRecord& m = meshes.back();
    m.initInstance();
    m.attach(fileName);
    m.frame.position.set(kParkedMeshPosition, kParkedMeshPosition, kParkedMeshPosition);
  } else {
    models.push_back(std::make_unique<SkinnedModel>(fileName ? fileName : "", Vec3{0, 0, 0}, activeDevice()));
  }
}

}  // namespace floeplay
