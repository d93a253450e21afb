#include "platform/display/SdlGraphicsSystem.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <cstring>
#include <vector>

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

// Exit codes of the child: 0 as expected, 2 no system, 3 the stand-in not taken for hardware, 4 no window, 5 no
// hardware device, 6 the hardware device asked for software, 7 no software device, 8 Mesa's software renderer not
// asked for, 9 the window gone.
int softwareDeviceAfterAHardwareOne() {
  // Mesa's own option names the renderer as a GPU driver would: the context then reads as hardware.
  setenv("force_gl_renderer", "Floeplay stand-in GPU", 1);
  unsetenv("LIBGL_ALWAYS_SOFTWARE");
  unsetenv("__GLX_VENDOR_LIBRARY_NAME");
  auto sys = createSdlGraphicsSystem();
  if (!sys) return 2;
  DeviceCaps caps;
  if (!sys->deviceCaps(0, DeviceType::Hal, &caps)) return 3;
  if (!sys->createWindow("software device", 320, 200)) return 4;
  PresentParams p;
  p.width = 320;
  p.height = 200;
  std::unique_ptr<gfx::GraphicsDevice> device;
  if (sys->createDevice(0, DeviceType::Hal, kHardwareVertexProcessing, p, &device) != gfx::kOk || !device) return 5;
  if (getenv("LIBGL_ALWAYS_SOFTWARE")) return 6;
  // The hardware device failed later on; the framework asks for the software one in the same window.
  device.reset();
  if (sys->createDevice(0, DeviceType::Ref, kSoftwareVertexProcessing, p, &device) != gfx::kOk || !device) return 7;
  const char* software = getenv("LIBGL_ALWAYS_SOFTWARE");
  const char* vendor = getenv("__GLX_VENDOR_LIBRARY_NAME");
  if (!software || std::strcmp(software, "1") != 0 || !vendor || std::strcmp(vendor, "mesa") != 0) return 8;
  if (!sys->hasWindow()) return 9;
  device->clear(gfx::kClearTarget, 0xFF000000, 1, 0);
  device->present();
  return 0;
}

TEST(SdlGraphicsSystem, TheSoftwareDeviceIsMesasSoftwareRendererEvenAfterAHardwareOne) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "needs an X display";
  EXPECT_EXIT(std::exit(softwareDeviceAfterAHardwareOne()), ::testing::ExitedWithCode(0), "");
}

// Every event waiting, translated.
std::vector<Event> drain(GraphicsSystem& sys) {
  std::vector<Event> out;
  for (Event e; sys.pollEvent(&e);) out.push_back(e);
  return out;
}

TEST(SdlGraphicsSystem, DisplayEventsBecomeDisplayChangedAndFullScreenFitsAgain) {
  if (!getenv("DISPLAY") && !getenv("WAYLAND_DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
  std::string error;
  auto sys = createSdlGraphicsSystem(&error);
  ASSERT_NE(sys, nullptr) << error;
  ASSERT_TRUE(sys->createWindow("display events", 320, 200));
  sys->setWindowFullScreen(0, true);
  sys->setWindowFullScreen(0, true);  // asked again: fitted again, not undone
  SDL_Rect bounds;
  ASSERT_EQ(SDL_GetDisplayBounds(0, &bounds), 0);
  int w = 0, h = 0;
  sys->clientSize(&w, &h);
  EXPECT_EQ(w, bounds.w);
  EXPECT_EQ(h, bounds.h);
  drain(*sys);

  // Plugged in, unplugged, turned: the display the window is on. Other display events are not ours to act on.
  struct Case {
    uint8_t event;
    bool changed;
  } cases[] = {{SDL_DISPLAYEVENT_CONNECTED, true},
               {SDL_DISPLAYEVENT_DISCONNECTED, true},
               {SDL_DISPLAYEVENT_ORIENTATION, true},
               {SDL_DISPLAYEVENT_NONE, false}};
  for (const Case& c : cases) {
    SDL_Event e{};
    e.type = SDL_DISPLAYEVENT;
    e.display.event = c.event;
    e.display.display = 0;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    int seen = 0;
    for (const Event& got : drain(*sys))
      if (got.type == EventType::DisplayChanged) {
        ++seen;
        EXPECT_EQ(got.x, 0);
      }
    EXPECT_EQ(seen, c.changed ? 1 : 0) << int(c.event);
  }

  // The window moved to another display: that display.
  uint32_t id = 0;
  for (uint32_t i = 1; i < 64 && !id; ++i)
    if (SDL_Window* win = SDL_GetWindowFromID(i); win && std::strcmp(SDL_GetWindowTitle(win), "display events") == 0)
      id = i;
  ASSERT_NE(id, 0u);
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = id;
  e.window.event = SDL_WINDOWEVENT_DISPLAY_CHANGED;
  e.window.data1 = 1;
  ASSERT_EQ(SDL_PushEvent(&e), 1);
  std::vector<Event> got;
  for (const Event& g : drain(*sys))
    if (g.type == EventType::DisplayChanged) got.push_back(g);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].x, 1);
  sys->destroyWindow();
}

}  // namespace
}  // namespace floeplay::display
