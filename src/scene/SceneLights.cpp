#include "scene/SceneLights.h"

namespace floeplay {

namespace {
SceneLights gSceneLights;
}

SceneLights& sceneLights() {
  return gSceneLights;
}

void SceneLights::clear(gfx::GraphicsDevice* device) {
  if (device)
    for (size_t i = 0; i < lights_.size() && i < static_cast<size_t>(gfx::kMaxLights); ++i)
      device->lightEnable(static_cast<int>(i), false);
  lights_.clear();
}

void SceneLights::add(const gfx::Light& light, gfx::GraphicsDevice* device) {
  lights_.push_back(light);
  const int index = static_cast<int>(lights_.size()) - 1;
  if (device && index < gfx::kMaxLights) {
    device->setLight(index, light);
    device->lightEnable(index, true);
  }
}

void parseLights(std::string_view, SceneLights& lights, gfx::GraphicsDevice* device) {
  lights.clear(device);
}
void loadLightsFile(const char*, gfx::GraphicsDevice* device) {
  sceneLights().clear(device);
}

}  // namespace floeplay
