// The application floeplay-capture runs: the test scene inside the application framework, so a capture goes
// through the same create, reset and frame-step paths as the screensaver, on a fixed-step clock.
#pragma once

#include <cstdint>
#include <memory>

#include "TestScene.h"
#include "app/AppFramework.h"

namespace floeplay::capture {

class CaptureApp : public AppFramework {
 public:
  CaptureApp(uint32_t seed, int width, int height);

  Result createDeviceResources() override;
  Result drawFrame() override;
  Result destroyDeviceResources() override;

 private:
  uint32_t seed_;
  std::unique_ptr<TestScene> scene_;
};

}  // namespace floeplay::capture
