#include "scene/Scene.h"

#include "particles/Fireworks.h"
#include "particles/SnowEffects.h"
#include "platform/trace/Trace.h"
#include "scene/Bear.h"
#include "scene/Birds.h"

namespace floeplay {

namespace {
Scene gScene;

template <class T>
T* entry(const ObjectList& list, size_t i) {
  return i < list.size() ? static_cast<T*>(list[i].get()) : nullptr;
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
Sparkler* Scene::sparkler(int i) const {
  return entry<Sparkler>(effects, static_cast<size_t>(i));
}
PlainObject* Scene::floeObject(int i) const {
  return entry<PlainObject>(floeGroup, static_cast<size_t>(i));
}
PlainObject* Scene::prop(int i) const {
  return entry<PlainObject>(props, static_cast<size_t>(i));
}

void Scene::noteAdded(const char* listName, const char* className) {
  if (assembled && traceSink()) traceSink()->listChange(true, listName, className);
}

void Scene::assemble() {}
void Scene::drawMeshPass(gfx::GraphicsDevice&) {}
void Scene::drawSpritePass(gfx::GraphicsDevice&) {}
void Scene::restore() {}
void Scene::destroyAll() {}
void Scene::update(float) {}

}  // namespace floeplay
