// The graphics device the scene draws and loads with. The application sets it when the device is created and
// clears it when the device goes; loaders that the design calls without a device argument reach it here.
#pragma once

#include "platform/gfx/GraphicsDevice.h"

namespace floeplay {

gfx::GraphicsDevice* activeDevice();
void setActiveDevice(gfx::GraphicsDevice* device);

}  // namespace floeplay
