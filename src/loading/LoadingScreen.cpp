#include "loading/LoadingScreen.h"

#include "render/ScreenQuad.h"

namespace floeplay {

namespace {
std::array<char, kLoadingImageNameBytes> gLoadingImageName{};

constexpr float kBarLeft = 667.0f;    // virtual units
constexpr float kBarLength = 316.0f;  // full length at progress 1
constexpr float kBarY = 726.0f;
constexpr float kBarHalfHeight = 7.0f;
constexpr float kQuadDepth = 0.9f;
}  // namespace

std::array<char, kLoadingImageNameBytes>& loadingImageName() {
  return gLoadingImageName;
}

void showLoadingFrame(gfx::GraphicsDevice* device, const char* backgroundName, float progress) {
  if (!device) return;
  Color4 white;
  white.set(255, 255, 255, 255);
  Color4 bar;
  bar.set(255, 255, 255, 150);
  ScreenQuad background;
  background.setup(500, 375, 500, 375, kQuadDepth, backgroundName, white, gfx::kFilterLinear, gfx::kFilterLinear,
                   gfx::kFilterLinear, 1, TextureFormat::R8G8B8, *device);
  ScreenQuad line;
  const float half = kBarLength * 0.5f;
  line.setup(kBarLeft + half - half * (1 - progress), kBarY, half * progress, kBarHalfHeight, kQuadDepth,
             "load_line.jpg", bar, gfx::kFilterLinear, gfx::kFilterLinear, gfx::kFilterLinear, 0, TextureFormat::R8G8B8,
             *device);
  // Reveal the image from the left instead of squeezing it.
  line.uMax = progress;

  device->clear(gfx::kClearTarget | gfx::kClearZBuffer, 0, 1.0f, 0);
  device->beginScene();
  background.draw(*device);
  line.draw(*device);
  device->endScene();
  device->present();
}

gfx::GammaRamp brightnessRamp(int level) {
  gfx::GammaRamp ramp;
  const unsigned l = static_cast<unsigned>(level) & 0xFF;
  for (unsigned i = 0; i < 256; ++i) {
    const uint16_t v = static_cast<uint16_t>((i * l) % 65536);
    ramp.red[i] = ramp.green[i] = ramp.blue[i] = v;
  }
  return ramp;
}

void applyBrightness(gfx::GraphicsDevice* device, int level) {
  if (!device) return;
  device->setGammaRamp(brightnessRamp(level));
}

}  // namespace floeplay
