#include "loading/LoadingScreen.h"

#include <gtest/gtest.h>

#include "platform/gfx/RecordingDevice.h"
#include "render/ScreenScale.h"
#include "render/TextureCache.h"

namespace floeplay {
namespace {

struct BarCase {
  float progress;
  float left, right, uMax;
};

TEST(LoadingScreenTest, BarGrowsFromTheLeftAndRevealsItsImage) {
  const BarCase cases[] = {{0, 667, 667, 0}, {0.5f, 667, 825, 0.5f}, {1, 667, 983, 1}};
  for (const BarCase& c : cases) {
    gfx::RecordingDevice device(1000, 750);
    setScreenScaleFromWidth(1000);
    showLoadingFrame(&device, "intro.jpg", c.progress);
    ASSERT_EQ(device.draws().size(), 2u);
    const auto tl = device.draws()[1].vertex<gfx::ScreenVertex>(0);
    const auto br = device.draws()[1].vertex<gfx::ScreenVertex>(3);
    EXPECT_NEAR(tl.x, c.left, 1e-3) << c.progress;
    EXPECT_NEAR(br.x, c.right, 1e-3) << c.progress;
    EXPECT_NEAR(tl.y, 719, 1e-3);
    EXPECT_NEAR(br.y, 733, 1e-3);
    EXPECT_FLOAT_EQ(br.u, c.uMax);
    EXPECT_EQ(tl.color >> 24, 150u);
    EXPECT_EQ(device.presents(), 1);
    EXPECT_EQ(device.callsOf(gfx::CallKind::Clear).at(0).b, 0u);  // black
  }
  overlayTextures().releaseAll();
}

TEST(LoadingScreenTest, FiveByFourScreenLeavesABlackStrip) {
  gfx::RecordingDevice device(1280, 1024);
  setScreenScaleFromWidth(1280);
  showLoadingFrame(&device, "intro.jpg", 0.4f);
  const auto br = device.draws()[0].vertex<gfx::ScreenVertex>(3);
  EXPECT_FLOAT_EQ(br.y, 750 * 1.28f);  // 960 of 1024 pixels
  overlayTextures().releaseAll();
}

// Every window shape shows the whole 4:3 loading screen: a wide window is letterboxed (the picture centred at full
// height between black bars), a tall one is filled across its width from the top; the bar keeps its place on the
// picture.
struct WindowCase {
  int width, height;
  float left, top, right, bottom;  // the picture, pixels
};

TEST(LoadingScreenTest, EveryWindowShapeShowsTheWholePictureAndBar) {
  const WindowCase cases[] = {
      {1024, 768, 0, 0, 1024, 768},      // full screen: the 4:3 back buffer is filled
      {1920, 1080, 240, 0, 1680, 1080},  // 16:9: bars of 240 pixels left and right
      {1366, 768, 171, 0, 1195, 768},    // a resized wide window
      {600, 1000, 0, 0, 600, 450},       // a tall window: filled across, black below
  };
  for (const WindowCase& c : cases) {
    gfx::RecordingDevice device(c.width, c.height);
    setScreenScaleFromWidth(c.width);
    showLoadingFrame(&device, "intro.jpg", 1);
    ASSERT_EQ(device.draws().size(), 2u);
    const auto tl = device.draws()[0].vertex<gfx::ScreenVertex>(0);
    const auto br = device.draws()[0].vertex<gfx::ScreenVertex>(3);
    EXPECT_NEAR(tl.x, c.left, 1e-2) << c.width << "x" << c.height;
    EXPECT_NEAR(tl.y, c.top, 1e-2) << c.width << "x" << c.height;
    EXPECT_NEAR(br.x, c.right, 1e-2) << c.width << "x" << c.height;
    EXPECT_NEAR(br.y, c.bottom, 1e-2) << c.width << "x" << c.height;
    // The full bar, x 667..983 and y 719..733 of the picture, lies inside the window.
    const float k = (c.right - c.left) / 1000;
    const auto barTl = device.draws()[1].vertex<gfx::ScreenVertex>(0);
    const auto barBr = device.draws()[1].vertex<gfx::ScreenVertex>(3);
    EXPECT_NEAR(barTl.x, c.left + 667 * k, 1e-2) << c.width << "x" << c.height;
    EXPECT_NEAR(barBr.x, c.left + 983 * k, 1e-2) << c.width << "x" << c.height;
    EXPECT_NEAR(barTl.y, c.top + 719 * k, 1e-2) << c.width << "x" << c.height;
    EXPECT_NEAR(barBr.y, c.top + 733 * k, 1e-2) << c.width << "x" << c.height;
    EXPECT_LE(barBr.y, c.height);
  }
  overlayTextures().releaseAll();
}

TEST(LoadingScreenTest, BrightnessRamp) {
  EXPECT_EQ(brightnessRamp(255).red[255], 65025);
  EXPECT_EQ(brightnessRamp(128).green[255], 32640);
  const gfx::GammaRamp black = brightnessRamp(0);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(black.blue[i], 0);
  EXPECT_EQ(brightnessRamp(256 + 128).red[255], 32640);  // only the low byte counts
  gfx::RecordingDevice device;
  applyBrightness(&device, 200);
  ASSERT_EQ(device.gammaRamps().size(), 1u);
  EXPECT_EQ(device.gammaRamps()[0].red[10], 2000);
  showLoadingFrame(nullptr, "intro.jpg", 1);  // no device: nothing happens
}

}  // namespace
}  // namespace floeplay
