// The scene lights list on arbitrary text, set on a recording device: every light read must be one of the three
// kinds the device knows or be left as the file gave it, and nothing past the device's lights is touched.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/gfx/RecordingDevice.h"
#include "scene/SceneLights.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace floeplay;
  static gfx::RecordingDevice device;
  device.clearRecord();
  SceneLights lights;
  parseLights(std::string_view(reinterpret_cast<const char*>(data), size), lights, &device);
  // A second read over the first clears it: the restore path reads the file again at every device restore.
  parseLights(std::string_view(reinterpret_cast<const char*>(data), size), lights, &device);
  lights.clear(&device);
  if (!lights.lights().empty()) __builtin_trap();
  return 0;
}
