#include "platform/display/SdlGraphicsSystem.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "platform/window/Window.h"

namespace floeplay::display {
namespace {

TEST(SdlGraphicsSystem, DisplayFormats) {
  struct Case {
    uint32_t device;
    int bits;
    Format want;
  } cases[] = {
      {win::kFormatX8R8G8B8, 32, Format::X8R8G8B8},
      {win::kFormatA8R8G8B8, 32, Format::X8R8G8B8},
      {win::kFormatR8G8B8, 24, Format::X8R8G8B8},
      {win::kFormatR5G6B5, 16, Format::R5G6B5},
      {win::kFormatX1R5G5B5, 15, Format::X1R5G5B5},
      {win::kFormatA1R5G5B5, 16, Format::X1R5G5B5},
      {0, 32, Format::X8R8G8B8},
      {0, 16, Format::R5G6B5},
      {0, 8, Format::Unknown},
  };
  for (const auto& c : cases) EXPECT_EQ(displayFormatOf(c.device, c.bits), c.want) << c.device << " " << c.bits;
}

TEST(SdlGraphicsSystem, ListsTheDisplayAndMakesADeviceOfTheAskedSize) {
  if (!getenv("DISPLAY") && !getenv("WAYLAND_DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
  std::string error;
  auto sys = createSdlGraphicsSystem(&error);
  ASSERT_NE(sys, nullptr) << error;
  ASSERT_GE(sys->adapterCount(), 1);
  DisplayMode desktop;
  ASSERT_TRUE(sys->desktopMode(0, &desktop));
  EXPECT_NE(desktop.format, Format::Unknown);
  ASSERT_GE(sys->modeCount(0), 1);
  DeviceCaps caps;
  EXPECT_TRUE(sys->deviceCaps(0, DeviceType::Ref, &caps));
  EXPECT_TRUE(sys->checkDeviceType(0, DeviceType::Ref, desktop.format, true));

  ASSERT_TRUE(sys->createWindow("test", 320, 200));
  int w = 0, h = 0;
  sys->clientSize(&w, &h);
  EXPECT_EQ(w, 320);
  PresentParams p;
  p.width = 512;
  p.height = 384;
  std::unique_ptr<gfx::GraphicsDevice> device;
  ASSERT_EQ(sys->createDevice(0, DeviceType::Ref, kSoftwareVertexProcessing, p, &device), gfx::kOk);
  EXPECT_EQ(device->backBufferWidth(), 512);
  p.width = 640;
  p.height = 480;
  EXPECT_EQ(sys->resetDevice(*device, p), gfx::kOk);
  EXPECT_EQ(device->backBufferHeight(), 480);
  device.reset();
  sys->destroyWindow();
  EXPECT_FALSE(sys->hasWindow());
}

}  // namespace
}  // namespace floeplay::display
