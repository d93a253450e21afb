#include "app/ScreensaverMode.h"

#include <cstdio>

namespace floeplay {

int runScreensaver() {
  // Until the application framework exists there is nothing to run.
  std::fprintf(stderr, "Floeplay: the scene is not built yet\n");
  return 1;
}

}  // namespace floeplay
