#include "app/ScreensaverMode.h"

#include "app/ScreensaverApp.h"

namespace floeplay {

int runScreensaver() {
  return runScreensaverApp();
}

}  // namespace floeplay
