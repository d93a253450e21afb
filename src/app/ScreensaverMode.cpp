#include "app/ScreensaverMode.h"

#include "app/SkyBlueApp.h"

namespace floeplay {

int runScreensaver() {
  // The stand-in application runs until the screensaver's own lifecycle replaces it.
  return runSkyBlueApp();
}

}  // namespace floeplay
