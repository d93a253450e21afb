// The still picture with a progress bar shown while the media load. Each loading frame is drawn and presented at
// once from inside the device-object steps; it is not a phase of the frame loop.
#pragma once

#include <array>

#include "platform/gfx/GraphicsDevice.h"

namespace floeplay {

constexpr int kLoadingImageNameBytes = 52;

// The background picture's name, set once at start-up ("intro.jpg").
std::array<char, kLoadingImageNameBytes>& loadingImageName();

// Draws and presents one complete loading frame; progress 0..1. Does nothing without a device.
void showLoadingFrame(gfx::GraphicsDevice* device, const char* backgroundName, float progress);
// Lets the background picture's texture go once the loading is over (3 MB at 1024 x 768, shown again only at a
// restore or the shut-down); the next loading frame reads it again.
void releaseLoadingImage(const char* backgroundName);
// Sets the gamma ramp: entry i = (i x level) mod 65536 on all three channels; level 0..255.
void applyBrightness(gfx::GraphicsDevice* device, int level);
// The ramp applyBrightness sets, for a level.
gfx::GammaRamp brightnessRamp(int level);

}  // namespace floeplay
