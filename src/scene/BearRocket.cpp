#include "scene/Bear.h"
#include "scene/Scene.h"

namespace floeplay {

void Bear::rocketStep(float) {}

void Scene::explode(Vec3) {}

}  // namespace floeplay
