// The stand-in application on the headless system: full screen at the mode's size, sky blue on the real device.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <vector>

#include "app/AppTimer.h"
#include "app/SkyBlueApp.h"
#include "platform/display/HeadlessGraphicsSystem.h"
#include "platform/gfx/GlDevice.h"

namespace floeplay {
namespace {

TEST(SkyBlueCapture, ClearsTheWholeBackBufferSkyBlue) {
  std::string error;
  auto sys = display::createHeadlessGraphicsSystem(800, 600, &error);
  ASSERT_NE(sys, nullptr) << error;
  // Time moves only when the test sets it, so the frames do not depend on the speed of the
  // machine.
  clock::ManualClock clock(500);
  appTimer().reset();
  appTimer().setClock(&clock);
  {
    SkyBlueApp app;
    app.setInputEndsRun(false);
    app.setGraphicsSystem(sys.get());
    ASSERT_EQ(app.create(), gfx::kOk);
    EXPECT_FALSE(app.windowed());
    for (int k = 1; k <= 3; ++k) {
      // Each time is computed from 500, giving about 500.033, 500.067 and 500.1, so rounding
      // errors do not add up.
      clock.set(500 + k / 30.0);
      ASSERT_EQ(app.frameStep(), gfx::kOk);
    }
    EXPECT_EQ(app.frames(), 3);
    gfx::GlDevice* dev = sys->glDevice();
    ASSERT_NE(dev, nullptr);
    EXPECT_EQ(dev->backBufferWidth(), 800);
    EXPECT_EQ(dev->backBufferHeight(), 600);
    std::vector<uint8_t> px;
    ASSERT_TRUE(dev->readPixels(&px));
    ASSERT_EQ(px.size(), 800u * 600u * 4u);
    // Samples the first pixel, column 400 of row 300 (index 240400) and the last pixel (479999).
    // With four bytes per pixel, the last one starts at byte 1919996.
    for (size_t i : {size_t(0), size_t(800 * 300 + 400), size_t(800 * 600 - 1)}) {
      EXPECT_EQ(px[i * 4 + 0], 0);
      EXPECT_EQ(px[i * 4 + 1], 153);
      EXPECT_EQ(px[i * 4 + 2], 255);
    }
    app.handleMessage({display::EventType::Close});
    EXPECT_FALSE(sys->hasWindow());
  }
  // The timer outlives the local clock, so its pointer is cleared. The inner block has already
  // destroyed the app by then.
  appTimer().setClock(nullptr);
}

}  // namespace
}  // namespace floeplay
