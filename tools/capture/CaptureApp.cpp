/*
 * Runs one seeded test scene inside the application framework: creating the device resources seeds
 * the random numbers and builds the scene, which drawFrame then needs for each frame until
 * destroying the resources frees it.
 */
#include "CaptureApp.h"

#include "core/Random.h"

namespace floeplay::capture {

CaptureApp::CaptureApp(uint32_t seed, int width, int height) : seed_(seed) {
  windowTitle_ = "floeplay-capture";
  useDepthBuffer_ = true;
  screenWidth_ = width;
  screenHeight_ = height;
}

Result CaptureApp::createDeviceResources() {
  // The seed stands where the screensaver takes the calendar time.
  randomSeed(seed_);
  scene_ = std::make_unique<TestScene>(seed_);
  return scene_->create(*device()) ? gfx::kOk : gfx::kFail;
}

Result CaptureApp::drawFrame() {
  scene_->render(*device(), time());
  return gfx::kOk;
}

Result CaptureApp::destroyDeviceResources() {
  scene_.reset();
  return gfx::kOk;
}

}  // namespace floeplay::capture
