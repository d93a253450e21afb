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
