/*
 * Runs a minimal full-screen show that clears the screen through the camera and closes on input.
 * The first reset only switches a windowed device to full screen; a reset that finds it full
 * screen sets the projection and restarts the clock. After that, advance handles input and
 * drawFrame draws, counts the frame and prints statistics on request.
 */
#include "app/SkyBlueApp.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "app/Input.h"
#include "app/options/Options.h"
#include "render/Camera.h"
#include "render/TrigTable.h"

namespace floeplay {

namespace {
constexpr float kInputGuardSeconds = 2;  // input in the first seconds does not end the run
}

SkyBlueApp::SkyBlueApp() {
  windowTitle_ = "Floeplay Screensaver";
  useDepthBuffer_ = true;
  // The size is copied here, so options loaded after construction do not change it.
  screenWidth_ = options().screenWidth;
  screenHeight_ = options().screenHeight;
}

Result SkyBlueApp::initApp() {
  trigTable().build();
  return gfx::kOk;
}

Result SkyBlueApp::resetDeviceResources() {
  openMouse();
  if (windowed()) {
    toggleFullScreen();
    return gfx::kOk;
  }
  camera().setProjection(*device());
  // The input guard compares against this clock, so its two seconds start again after every
  // full-screen reset.
  setTime(0);
  setElapsedTime(0);
  return gfx::kOk;
}

Result SkyBlueApp::advance() {
  MouseState& mouse = mouseState();
  readMouse(&mouse);
  const bool pressed = keyDown(input::kVkEscape) || keyDown(input::kVkSpace) || keyDown(input::kVkReturn) ||
                       (mouse.rgbButtons[0] & kButtonDown) || (mouse.rgbButtons[1] & kButtonDown);
  if (inputEndsRun_ && pressed && time() > kInputGuardSeconds) handleMessage({display::EventType::Close});
  return gfx::kOk;
}

Result SkyBlueApp::drawFrame() {
  gfx::GraphicsDevice* dev = device();
  if (!dev) return gfx::kOk;  // closed by input in this frame
  camera().beginFrame(*dev);
  camera().endFrame(*dev);
  ++frames_;
  // Comparing with the last printed text keeps held keys from printing the same line every frame.
  if (keyDown(input::kVkControl) && keyDown('F') && std::strcmp(lastStats_, frameStats()) != 0) {
    std::snprintf(lastStats_, sizeof lastStats_, "%s", frameStats());
    std::printf("%s\n", lastStats_);
    std::fflush(stdout);
  }
  return gfx::kOk;
}

int runSkyBlueApp() {
  auto app = std::make_unique<SkyBlueApp>();
  if (failed(app->create())) return 1;  // the error has been shown
  return app->run();
}

}  // namespace floeplay
