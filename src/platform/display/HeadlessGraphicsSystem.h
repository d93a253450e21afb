// A graphics system for running an application without showing it: one adapter whose desktop and window are the
// given size, a hidden window (SDL's offscreen driver where there is no display), a GlDevice, and no events but
// the Close it is asked to post. floeplay-capture runs applications on it with a fixed-step clock.
//
// A quiet system (HeadlessDevice::Quiet) starts no video at all: its window is only a name and its devices are
// QuietDevices, which keep state and resources but draw nothing, for runs of hours where only the show's course and
// its memory matter.
//
// Its one full-screen mode is the given size too; a size below the smallest mode the framework lists (640 x 400)
// is offered as 640 x 480 instead, so an application that goes full screen always finds a mode.
#pragma once

#include <memory>
#include <string>

#include "platform/display/GraphicsSystem.h"

namespace floeplay::gfx {
class GlDevice;
}

namespace floeplay::display {

class HeadlessGraphicsSystem;

enum class HeadlessDevice { Gl, Quiet };

// Gl: starts SDL video (choosing the offscreen driver when no display is set); null with the reason in error.
std::unique_ptr<HeadlessGraphicsSystem> createHeadlessGraphicsSystem(int width, int height,
                                                                     std::string* error = nullptr,
                                                                     HeadlessDevice kind = HeadlessDevice::Gl);

class HeadlessGraphicsSystem : public GraphicsSystem {
 public:
  HeadlessGraphicsSystem(int width, int height, HeadlessDevice kind = HeadlessDevice::Gl);
  ~HeadlessGraphicsSystem() override;

  // The GL device created last (owned by the application), or null (always for a quiet system).
  gfx::GlDevice* glDevice() { return device_; }

  int adapterCount() override { return 1; }
  std::string adapterDescription(int) override { return "Headless"; }
  bool desktopMode(int, DisplayMode* out) override;
  int modeCount(int) override { return 1; }
  // The smallest mode the framework lists, and what a smaller size is offered as.
  static constexpr int kSmallestWidth = 640, kSmallestHeight = 400;
  static constexpr int kFallbackWidth = 640, kFallbackHeight = 480;
  bool mode(int, int index, DisplayMode* out) override;
  bool deviceCaps(int, DeviceType type, DeviceCaps* out) override;
  bool checkDeviceType(int, DeviceType, Format f, bool) override { return f == Format::X8R8G8B8; }
  bool checkDepthFormat(int, DeviceType, Format, Format depth) override;

  bool createWindow(const std::string& title, int clientWidth, int clientHeight) override;
  bool hasWindow() override;
  void destroyWindow() override;
  void setWindowFullScreen(int, bool) override {}
  void clientSize(int* width, int* height) override;
  void showCursor(bool) override {}
  bool pollEvent(Event* out) override;
  bool waitEvent(Event* out) override { return pollEvent(out); }
  void postClose() override { closePosted_ = true; }

  gfx::Result createDevice(int adapter, DeviceType type, uint32_t vertexProcessing, const PresentParams& params,
                           std::unique_ptr<gfx::GraphicsDevice>* out) override;
  gfx::Result resetDevice(gfx::GraphicsDevice& device, const PresentParams& params) override;

 private:
  struct WindowHolder;
  int width_, height_;
  HeadlessDevice kind_;
  bool quietWindow_ = false;  // a quiet system's pretend window
  std::unique_ptr<WindowHolder> window_;
  gfx::GlDevice* device_ = nullptr;
  bool closePosted_ = false;
};

}  // namespace floeplay::display
