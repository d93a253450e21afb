/*
 * Holds one unowned device pointer in a global, null until the setter stores one.
 */
#include "render/ActiveDevice.h"

namespace floeplay {

namespace {
gfx::GraphicsDevice* gActiveDevice = nullptr;
}

gfx::GraphicsDevice* activeDevice() {
  return gActiveDevice;
}
void setActiveDevice(gfx::GraphicsDevice* device) {
  gActiveDevice = device;
}

}  // namespace floeplay
