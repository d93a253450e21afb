// Two-dimensional drawing is laid out on a virtual screen 1000 units wide; both axes convert to pixels with the
// same factor, back-buffer width x 0.001, set whenever the device objects are created or restored.
#pragma once

namespace floeplay {

struct ScreenScale {
  float x = 1.0f;  // pixels per virtual unit
  float y = 1.0f;
};

ScreenScale& screenScale();
// Sets both factors to width x 0.001.
void setScreenScaleFromWidth(int backBufferWidth);

}  // namespace floeplay
