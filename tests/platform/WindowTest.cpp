/*
 * Checks the mapping from SDL pixel formats to device formats, then runs a real video session:
 * start video, read the desktop mode, open a hidden window, replace it with a full-screen one and
 * shut down. The desktop mode read at the start is the reference for the later size checks.
 */
#include "platform/window/Window.h"

#include <gtest/gtest.h>
#include <stdlib.h>

namespace floeplay::win {
namespace {

TEST(Window, FormatsMapToDeviceFormats) {
  // Values of SDL_PIXELFORMAT_RGB888, ARGB8888, RGB565, RGB555 and an unrelated YUV format.
  EXPECT_EQ(deviceFormatFromSdl(0x16161804u), kFormatX8R8G8B8);
  EXPECT_EQ(deviceFormatFromSdl(0x16362004u), kFormatA8R8G8B8);
  EXPECT_EQ(deviceFormatFromSdl(0x15151002u), kFormatR5G6B5);
  EXPECT_EQ(deviceFormatFromSdl(0x15130f02u), kFormatX1R5G5B5);
  // A format with no device counterpart maps to 0.
  EXPECT_EQ(deviceFormatFromSdl(0x32315659u), 0u);
}

TEST(Window, HiddenWindowHasAContextAndDisplays) {
  // This must come before initVideo, because SDL reads the variable when video starts. The last
  // argument 0 keeps a driver that is already set.
  if (!getenv("DISPLAY") && !getenv("WAYLAND_DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
  std::string error;
  ASSERT_TRUE(initVideo(&error)) << error;
  EXPECT_GE(displayCount(), 1);
  DisplayMode m;
  ASSERT_TRUE(desktopMode(0, &m));
  EXPECT_GT(m.width, 0);
  WindowOptions o;
  o.kind = WindowKind::Hidden;
  o.width = 320;
  o.height = 200;
  auto w = Window::create(o, &error);
  ASSERT_NE(w, nullptr) << error;
  int dw = 0, dh = 0;
  w->drawableSize(&dw, &dh);
  EXPECT_GT(dw, 0);
  EXPECT_GT(dh, 0);
  w.reset();

  // Full screen covers the desktop without changing the display's mode.
  o.kind = WindowKind::FullScreenDesktop;
  w = Window::create(o, &error);
  ASSERT_NE(w, nullptr) << error;
  int ww = 0, wh = 0;
  w->size(&ww, &wh);
  EXPECT_EQ(ww, m.width);
  EXPECT_EQ(wh, m.height);
  DisplayMode after;
  ASSERT_TRUE(desktopMode(0, &after));
  EXPECT_EQ(after.width, m.width);
  w.reset();
  quitVideo();
}

}  // namespace
}  // namespace floeplay::win
