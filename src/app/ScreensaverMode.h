// Screensaver mode (/s): creates the application and runs its frame loop; the result is the exit code.
#pragma once

namespace floeplay {

int runScreensaver();

}  // namespace floeplay
