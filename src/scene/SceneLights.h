// The lights of the 3D scene, read from "lights1.txt" at every device restore: one ambient colour and any number
// of point, spot or directional lights.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/gfx/GraphicsDevice.h"

namespace floeplay {

constexpr float kKeepDefault = 9999;  // a file value meaning "keep the default"

class SceneLights {
 public:
  // Disables every light on the device and forgets them.
  void clear(gfx::GraphicsDevice* device);
  // Appends a light, sets it on the device at its index and enables it.
  void add(const gfx::Light& light, gfx::GraphicsDevice* device);

  const std::vector<gfx::Light>& lights() const { return lights_; }
  uint32_t ambient = 0;  // ARGB

 private:
  std::vector<gfx::Light> lights_;
};

SceneLights& sceneLights();

// Reads the lights from text into lights (cleared first) and sets the ambient light; see loadLightsFile.
void parseLights(std::string_view text, SceneLights& lights, gfx::GraphicsDevice* device);
// Clears the lights, checks the file exists ("lights file not found", caption "Error", exit 1), reads it.
void loadLightsFile(const char* name, gfx::GraphicsDevice* device);

}  // namespace floeplay
