// The application object of the screensaver: it loads, restores and releases everything the scene needs in the
// lifecycle operations of the framework, in a fixed order, and runs the scene's update and drawing every frame.
//
// Start-up as the framework calls it: initApp (window, no device); createDeviceResources on the windowed device
// (loading screen at 0, the scene assembled); resetDeviceResources on the windowed device, which only opens the
// mouse and switches to full screen; that switch resets the device and calls resetDeviceResources again for the
// full restore (loading screen at 0.4, 0.6, 0.8 and 1.0). Every later device reset repeats the full restore.
#pragma once

#include <cstdint>
#include <functional>

#include "app/AppFramework.h"

namespace floeplay {

enum class AppPhase {
  Starting,  // from construction until the device resources have been created
  Running,   // from the end of createDeviceResources on; the scene is updated every frame
};

// The application's phase, one process-wide value.
AppPhase& appPhase();

// The effect files loaded at every restore, in the order they are loaded.
constexpr int kEffectCount = 14;
extern const char* const kEffectFiles[kEffectCount];

constexpr float kExitGuardSeconds = 2;  // input in the first seconds of scene time does not end the program

// The frame time the scene sees: a longer frame than the previous one is taken in at one fifth per frame, a
// shorter one at once. Seconds.
float smoothFrameTime(float elapsed, float previous);

class ScreensaverApp : public AppFramework {
 public:
  ScreensaverApp();
  ~ScreensaverApp() override;

  Result initApp() override;
  Result createDeviceResources() override;
  Result resetDeviceResources() override;
  Result advance() override;
  Result drawFrame() override;
  Result loseDeviceResources() override;
  Result destroyDeviceResources() override;
  Result exitApp() override;

  // Seeds with this value wherever the screensaver takes the calendar time (floeplay-capture).
  void setFixedSeed(uint32_t seed) {
    fixedSeed_ = seed;
    seedFixed_ = true;
  }
  // What the exit input does once exitApp has run; by default the process ends with the code.
  void setExitHandler(std::function<void(int code)> handler) { exitHandler_ = std::move(handler); }
  // Off: the message box and final clean-up of fatal errors are left to whoever installed theirs (tests).
  void setInstallFatalHooks(bool on) { installFatalHooks_ = on; }

  uint8_t brightness() const { return brightness_; }
  uint8_t soundVolume() const { return soundVolume_; }
  uint8_t musicVolume() const { return musicVolume_; }

 private:
  void seedRandom();
  void setFixedStates(float nearPlane, float farPlane, uint32_t fogColor, float fogStart, float fogEnd);

  uint8_t brightness_ = 255;
  uint8_t soundVolume_ = 100;
  uint8_t musicVolume_ = 100;
  bool seedFixed_ = false;
  uint32_t fixedSeed_ = 0;
  bool installFatalHooks_ = true;
  std::function<void(int)> exitHandler_;
};

// Creates the application and runs it; the exit code.
int runScreensaverApp();

}  // namespace floeplay
