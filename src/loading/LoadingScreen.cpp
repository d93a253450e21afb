#include "loading/LoadingScreen.h"

#include <algorithm>

#include "render/ScreenQuad.h"
#include "render/ScreenScale.h"

namespace floeplay {

namespace {
std::array<char, kLoadingImageNameBytes> gLoadingImageName{};

constexpr float kBarLeft = 667.0f;    // virtual units
constexpr float kBarLength = 316.0f;  // full length at progress 1
constexpr float kBarY = 726.0f;
constexpr float kBarHalfHeight = 7.0f;
constexpr float kQuadDepth = 0.9f;
constexpr float kVirtualWidth = 1000.0f;  // the loading screen is laid out on a 1000 x 750 virtual screen
constexpr float kVirtualHeight = 750.0f;

// Where the 4:3 loading screen sits in the back buffer: pixels per virtual unit and the left edge in pixels. A
// 4:3 back buffer (every full-screen mode) is filled exactly. A wider one is letterboxed: the picture keeps its
// full height, centred, with black bars left and right, so the bar at the bottom never falls off. A taller one is
// filled across its width from the top, leaving a black strip below.
struct Placement {
  float scale;
  float left;
};

Placement placement(const gfx::GraphicsDevice& device) {
  const float w = static_cast<float>(device.backBufferWidth());
  const float h = static_cast<float>(device.backBufferHeight());
  const float scale = std::min(w / kVirtualWidth, h / kVirtualHeight);
  if (!(scale > 0)) return {screenScale().x, 0};
  return {scale, (w - kVirtualWidth * scale) * 0.5f};
}

// Sets up a quad given in loading-screen units; the screen quads draw with the scene's screen scale, so the
// placement is carried over into their units.
void setupPlaced(ScreenQuad& quad, const Placement& p, float cx, float cy, float hw, float hh, const char* name,
                 const Color4& colour, int mipLevels, gfx::GraphicsDevice& device) {
  const ScreenScale& s = screenScale();
  const float sx = s.x > 0 ? s.x : 1, sy = s.y > 0 ? s.y : 1;
  quad.setup((cx * p.scale + p.left) / sx, cy * p.scale / sy, hw * p.scale / sx, hh * p.scale / sy, kQuadDepth, name,
             colour, gfx::kFilterLinear, gfx::kFilterLinear, gfx::kFilterLinear, mipLevels, TextureFormat::R8G8B8,
             device);
}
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
  const Placement place = placement(*device);
  ScreenQuad background;
  setupPlaced(background, place, 500, 375, 500, 375, backgroundName, white, 1, *device);
  ScreenQuad line;
  const float half = kBarLength * 0.5f;
  setupPlaced(line, place, kBarLeft + half - half * (1 - progress), kBarY, half * progress, kBarHalfHeight,
              "load_line.jpg", bar, 0, *device);
  // Reveal the image from the left instead of squeezing it.
  line.uMax = progress;

  device->clear(gfx::kClearTarget | gfx::kClearZBuffer, 0, 1.0f, 0);
  device->beginScene();
  background.draw(*device);
  line.draw(*device);
  device->endScene();
  device->present();
}

void releaseLoadingImage(const char* backgroundName) {
  overlayTextures().releaseTexture(backgroundName);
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
