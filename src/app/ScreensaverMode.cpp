#include "app/ScreensaverMode.h"

#include "app/ScreensaverApp.h"
#include "platform/window/Termination.h"

namespace floeplay {

int runScreensaver() {
  // SIGTERM, SIGINT and SIGHUP (an idle daemon, a logout, a closed terminal) end the show with exit code 0: an
  // orderly close once the frame loop runs, at once before it and while a message box waits.
  win::installTerminationHandler();
  return runScreensaverApp();
}

}  // namespace floeplay
