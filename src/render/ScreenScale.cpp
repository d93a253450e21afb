/*
 * Keeps one shared pair of factors; a 1024-pixel back buffer gives 1.024 on both axes.
 */
#include "render/ScreenScale.h"

namespace floeplay {

namespace {
ScreenScale gScreenScale;
}

ScreenScale& screenScale() {
  return gScreenScale;
}

void setScreenScaleFromWidth(int backBufferWidth) {
  gScreenScale.x = static_cast<float>(backBufferWidth) * 0.001f;
  gScreenScale.y = gScreenScale.x;
}

}  // namespace floeplay
