/*
 * Runs an application's display calls against a fixed size, with either a hidden GL window or no
 * window at all. The factory starts video for the Gl kind, createWindow then makes the window or
 * sets a flag, and createDevice fails until that has happened. The created device belongs to the
 * caller; for Gl a plain pointer to it is kept as well. The only event is a Close, passed from
 * postClose to pollEvent through one flag.
 */
#include "platform/display/HeadlessGraphicsSystem.h"

#include <cstdlib>

#include "platform/gfx/GlDevice.h"
#include "platform/gfx/QuietDevice.h"
#include "platform/window/Window.h"

namespace floeplay::display {

struct HeadlessGraphicsSystem::WindowHolder {
  std::unique_ptr<win::Window> window;
};

std::unique_ptr<HeadlessGraphicsSystem> createHeadlessGraphicsSystem(int width, int height, std::string* error,
                                                                     HeadlessDevice kind) {
  if (kind == HeadlessDevice::Gl) {
    // The last argument 0 keeps a driver already set in the environment. SDL reads the variable
    // when video starts, so this must come before initVideo.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (!win::initVideo(error)) return nullptr;
  }
  return std::make_unique<HeadlessGraphicsSystem>(width, height, kind);
}

HeadlessGraphicsSystem::HeadlessGraphicsSystem(int width, int height, HeadlessDevice kind)
    : width_(width), height_(height), kind_(kind) {}

HeadlessGraphicsSystem::~HeadlessGraphicsSystem() {
  // The window has to go before the video system it lives in is shut down.
  window_.reset();
  if (kind_ == HeadlessDevice::Gl) win::quitVideo();
}

bool HeadlessGraphicsSystem::desktopMode(int, DisplayMode* out) {
  *out = {width_, height_, 0, Format::X8R8G8B8};
  return true;
}

bool HeadlessGraphicsSystem::mode(int, int index, DisplayMode* out) {
  if (index != 0) return false;
  // One short side replaces both: 1000 x 300 is offered as 640 x 480, while desktopMode still
  // reports 1000 x 300.
  const bool small = width_ < kSmallestWidth || height_ < kSmallestHeight;
  *out = {small ? kFallbackWidth : width_, small ? kFallbackHeight : height_, 0, Format::X8R8G8B8};
  return true;
}

bool HeadlessGraphicsSystem::deviceCaps(int, DeviceType type, DeviceCaps* out) {
  // One device whatever the driver: the same frames on every machine.
  if (type != DeviceType::Hal) return false;
  *out = {true, true, true};
  return true;
}

bool HeadlessGraphicsSystem::checkDepthFormat(int, DeviceType, Format, Format depth) {
  return depth == Format::D16 || depth == Format::D24X8 || depth == Format::D24S8 || depth == Format::D32;
}

bool HeadlessGraphicsSystem::createWindow(const std::string& title, int, int) {
  if (kind_ == HeadlessDevice::Quiet) {
    quietWindow_ = true;
    return true;
  }
  win::WindowOptions o;
  o.title = title;
  o.kind = win::WindowKind::Hidden;
  o.width = width_;
  o.height = height_;
  o.swapInterval = 0;
  auto w = win::Window::create(o);
  if (!w) return false;
  window_ = std::make_unique<WindowHolder>();
  window_->window = std::move(w);
  return true;
}

bool HeadlessGraphicsSystem::hasWindow() {
  return window_ != nullptr || quietWindow_;
}

void HeadlessGraphicsSystem::destroyWindow() {
  // Only a borrowed pointer is dropped here; the device itself stays with its owner.
  device_ = nullptr;
  quietWindow_ = false;
  window_.reset();
}

void HeadlessGraphicsSystem::clientSize(int* width, int* height) {
  // The window counts as the whole screen, so even a windowed device gets the full size.
  *width = width_;
  *height = height_;
}

bool HeadlessGraphicsSystem::pollEvent(Event* out) {
  // Several postClose calls before a poll give a single Close. As waitEvent comes here too, it
  // returns false at once when nothing is posted.
  if (!closePosted_) return false;
  closePosted_ = false;
  *out = {EventType::Close};
  return true;
}

gfx::Result HeadlessGraphicsSystem::createDevice(int, DeviceType, uint32_t, const PresentParams& p,
                                                 std::unique_ptr<gfx::GraphicsDevice>* out) {
  if (kind_ == HeadlessDevice::Quiet) {
    if (!quietWindow_) return gfx::kFail;
    *out = std::make_unique<gfx::QuietDevice>(p.width, p.height);
    return gfx::kOk;
  }
  if (!window_) return gfx::kFail;
  auto device = gfx::GlDevice::create(*window_->window, p.width, p.height);
  if (!device) return gfx::kFail;
  // Taken before the move below, which leaves the local pointer empty.
  device_ = device.get();
  *out = std::move(device);
  return gfx::kOk;
}

gfx::Result HeadlessGraphicsSystem::resetDevice(gfx::GraphicsDevice& device, const PresentParams& p) {
  return device.reset(p.width, p.height);
}

}  // namespace floeplay::display
