#include "scene/SceneLights.h"

#include <iomanip>
#include <sstream>
#include <string>
#include <type_traits>

#include "core/Vec3.h"
#include "platform/file/OutsideFile.h"
#include "render/MediaFolder.h"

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

namespace {

constexpr size_t kMaxLightsFileBytes = 1 << 20;  // a real file is a few hundred bytes

// One label word, then a value; false once the stream has failed.
template <class T>
bool readLabelled(std::istream& in, T& value) {
  std::string label;
  if (!(in >> label)) return false;
  if constexpr (std::is_integral_v<T>) {
    // Integers follow C rules: decimal, 0x hexadecimal or leading-zero octal.
    long long v = 0;
    if (!(in >> std::setbase(0) >> v)) return false;
    value = static_cast<T>(v);
  } else {
    if (!(in >> value)) return false;
  }
  return true;
}

bool readColor(std::istream& in, gfx::ColorValue& c) {
  float v[4];
  std::string label;
  if (!(in >> label)) return false;
  for (float& x : v)
    if (!(in >> x)) return false;
  // Each of red, green and blue may keep its default; alpha is read and not used.
  if (v[0] != kKeepDefault) c.r = v[0];
  if (v[1] != kKeepDefault) c.g = v[1];
  if (v[2] != kKeepDefault) c.b = v[2];
  return true;
}

void keepOr(float& field, float value) {
  if (value != kKeepDefault) field = value;
}

}  // namespace

void parseLights(std::string_view text, SceneLights& lights, gfx::GraphicsDevice* device) {
  lights.clear(device);
  std::istringstream in{std::string(text)};
  uint32_t ambient = 0;
  if (!readLabelled(in, ambient)) return;
  lights.ambient = ambient;
  for (;;) {
    gfx::Light light;
    int type = 0;
    if (!readLabelled(in, type)) break;
    light.type = static_cast<uint32_t>(type);
    light.diffuse = {1, 1, 1, 0};
    if (!readColor(in, light.diffuse) || !readColor(in, light.specular) || !readColor(in, light.ambient)) break;
    std::string label;
    float p[3], d[3];
    if (!(in >> label >> p[0] >> p[1] >> p[2])) break;
    if (!(in >> label >> d[0] >> d[1] >> d[2])) break;
    float range, falloff, a0, a1, a2, theta, phi;
    if (!readLabelled(in, range) || !readLabelled(in, falloff) || !readLabelled(in, a0) || !readLabelled(in, a1) ||
        !readLabelled(in, a2) || !readLabelled(in, theta) || !readLabelled(in, phi))
      break;
    light.position = {p[0], p[1], p[2]};
    Vec3 dir{p[0], p[1], p[2]};
    dir.normalize();
    if (d[0] != kKeepDefault) dir = Vec3{d[0], d[1], d[2]};
    light.direction = {dir.x, dir.y, dir.z};
    light.range = 1000;
    keepOr(light.range, range);
    keepOr(light.attenuation0, a0);
    keepOr(light.attenuation1, a1);
    keepOr(light.attenuation2, a2);
    keepOr(light.theta, theta);
    keepOr(light.phi, phi);
    lights.add(light, device);
  }
  if (device) device->setRenderState(gfx::RenderState::Ambient, lights.ambient);
}

void loadLightsFile(const char* name, gfx::GraphicsDevice* device) {
  SceneLights& lights = sceneLights();
  lights.clear(device);
  checkFileExists(name, "Error", "lights file not found", true);
  std::string text;
  // A folder or a named pipe of that name is no lighting file. A file that cannot be read parses as empty: no
  // lights, the ambient colour 0.
  if (file::readFileStart(name, kMaxLightsFileBytes, text) == file::ReadStatus::NotAFile)
    fatalExit("Error", "lights file not found");
  parseLights(text, lights, device);
}

}  // namespace floeplay
