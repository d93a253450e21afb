#include "platform/display/SdlGraphicsSystem.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/diag/FailureReason.h"
#include "platform/gfx/GlDevice.h"
#include "platform/input/InputState.h"
#include "platform/window/Termination.h"
#include "platform/window/Window.h"

namespace floeplay::display {

Format displayFormatOf(uint32_t deviceFormat, int bitsPerPixel) {
  switch (deviceFormat) {
    case win::kFormatX8R8G8B8:
    case win::kFormatA8R8G8B8:
    case win::kFormatR8G8B8:
      return Format::X8R8G8B8;
    case win::kFormatR5G6B5:
      return Format::R5G6B5;
    case win::kFormatX1R5G5B5:
    case win::kFormatA1R5G5B5:
      return Format::X1R5G5B5;
    default:
      break;
  }
  if (bitsPerPixel >= 24) return Format::X8R8G8B8;
  if (bitsPerPixel == 16) return Format::R5G6B5;
  if (bitsPerPixel == 15) return Format::X1R5G5B5;
  return Format::Unknown;
}

namespace {

constexpr int kMinClientSize = 100;  // the window is never made smaller than this, pixels
constexpr int kWaitSliceMs = 10;     // waiting for events wakes this often to see a termination request

uint64_t gHostWindow = 0;

DisplayMode toMode(const win::DisplayMode& m) {
  return {m.width, m.height, m.refreshRate, displayFormatOf(m.deviceFormat, m.bitsPerPixel)};
}

// Software rasterisers, by the renderer names their drivers report.
bool softwareRenderer(const char* renderer) {
  static constexpr const char* kSoftware[] = {"llvmpipe", "softpipe", "Software Rasterizer", "SWR", "swrast"};
  if (!renderer) return true;
  for (const char* s : kSoftware)
    if (std::strstr(renderer, s)) return true;
  return false;
}

class SdlGraphicsSystem : public GraphicsSystem {
 public:
  explicit SdlGraphicsSystem(uint64_t host) : host_(host) {}
  ~SdlGraphicsSystem() override {
    input::releaseInput();
    covers_.release();
    window_.reset();
    win::quitVideo();
  }

  int adapterCount() override { return win::displayCount(); }
  std::string adapterDescription(int adapter) override { return win::displayName(adapter); }
  bool desktopMode(int adapter, DisplayMode* out) override {
    win::DisplayMode m;
    if (!win::desktopMode(adapter, &m)) return false;
    *out = toMode(m);
    return true;
  }
  int modeCount(int adapter) override {
    loadModes(adapter);
    return int(modes_.size());
  }
  bool mode(int adapter, int index, DisplayMode* out) override {
    loadModes(adapter);
    if (index < 0 || index >= int(modes_.size())) return false;
    *out = modes_[index];
    return true;
  }
  bool deviceCaps(int, DeviceType type, DeviceCaps* out) override {
    if (type == DeviceType::Hal) {
      probeHardware();
      if (!hardware_) return false;
      *out = {true, true, true};
      return true;
    }
    *out = {true, false, false};
    return true;
  }
  bool checkDeviceType(int, DeviceType, Format f, bool) override {
    return f == Format::X8R8G8B8 || f == Format::R5G6B5 || f == Format::X1R5G5B5;
  }
  bool checkDepthFormat(int, DeviceType, Format, Format depth) override {
    return depth == Format::D16 || depth == Format::D24X8 || depth == Format::D24S8 || depth == Format::D32;
  }

  bool createWindow(const std::string& title, int w, int h) override {
    title_ = title;
    width_ = w;
    height_ = h;
    if (host_) {
      std::string error;
      fullScreen_ = false;
      window_ = win::Window::adopt(host_, 1, &error);
      if (!window_) {
        SDL_Log("%s", error.c_str());
        diag::noteFailureReason("SDL", error);
        return false;
      }
      return true;
    }
    win::WindowOptions o;
    o.title = title;
    o.kind = win::WindowKind::Windowed;
    o.width = w;
    o.height = h;
    // Frames keep to the display's refresh; the benchmarks turn that off to see what a frame really costs.
    const char* unpaced = getenv("FLOEPLAY_UNPACED");
    o.swapInterval = unpaced && *unpaced && *unpaced != '0' ? 0 : 1;
    std::string error;
    fullScreen_ = false;
    window_ = win::Window::create(o, &error);
    if (!window_) {
      SDL_Log("%s", error.c_str());
      diag::noteFailureReason("SDL", error);
      return false;
    }
    SDL_SetWindowMinimumSize(window_->sdlWindow(), kMinClientSize, kMinClientSize);
    return true;
  }
  bool hasWindow() override { return window_ != nullptr; }
  bool hostWindow() override { return host_ != 0; }
  void destroyWindow() override {
    takeInput(false);
    covers_.release();
    window_.reset();
    fullScreen_ = false;
  }
  void setWindowFullScreen(int adapter, bool on) override {
    if (!window_ || (!on && !fullScreen_) || host_) return;  // a host's window is the host's to place
    SDL_Window* w = window_->sdlWindow();
    if (on) {
      if (!fullScreen_) {
        // Remember the window to come back to.
        SDL_GetWindowPosition(w, &savedX_, &savedY_);
        SDL_GetWindowSize(w, &savedW_, &savedH_);
        SDL_SetWindowBordered(w, SDL_FALSE);
      } else {
        // Already covering a display: let go of it, so the request below fits the window to the display as it
        // is now.
        SDL_SetWindowFullscreen(w, 0);
      }
      // Cover the display; sizing the window ourselves as well keeps this working where no window manager
      // honours the full-screen request.
      SDL_Rect r;
      if (SDL_GetDisplayBounds(adapter, &r) == 0) {
        SDL_SetWindowPosition(w, r.x, r.y);
        SDL_SetWindowSize(w, r.w, r.h);
      }
      SDL_SetWindowFullscreen(w, SDL_WINDOW_FULLSCREEN_DESKTOP);
      fullScreenAdapter_ = adapter;
      covers_.cover(adapter);
      takeInput(true);
    } else {
      takeInput(false);
      covers_.release();
      SDL_SetWindowFullscreen(w, 0);
      SDL_SetWindowBordered(w, SDL_TRUE);
      SDL_SetWindowSize(w, savedW_, savedH_);
      SDL_SetWindowPosition(w, savedX_, savedY_);
    }
    SDL_RaiseWindow(w);
    fullScreen_ = on;
  }
  void clientSize(int* w, int* h) override {
    if (window_)
      window_->size(w, h);
    else
      *w = *h = 0;
  }
  void showCursor(bool show) override { SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE); }

  bool pollEvent(Event* out) override {
    win::noteMessageLoopRunning(true);
    if (terminated(out)) return true;
    SDL_Event e;
    while (SDL_PollEvent(&e))
      if (translate(e, out)) return true;
    return false;
  }
  bool waitEvent(Event* out) override {
    win::noteMessageLoopRunning(true);
    for (;;) {
      if (terminated(out)) return true;
      SDL_Event e;
      if (SDL_WaitEventTimeout(&e, kWaitSliceMs)) {
        if (translate(e, out)) return true;
      } else if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        return false;
      }
    }
  }
  void postClose() override {
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
  }

  gfx::Result createDevice(int, DeviceType type, uint32_t, const PresentParams& p,
                           std::unique_ptr<gfx::GraphicsDevice>* out) override {
    if (!window_) return gfx::kFail;
    if (type == DeviceType::Ref && !softwareContext() && !useSoftwareRenderer()) return gfx::kFail;
    std::string error;
    std::unique_ptr<gfx::GlDevice> device = gfx::GlDevice::create(*window_, p.width, p.height, &error);
    if (!device) {
      SDL_Log("%s", error.c_str());
      diag::noteFailureReason("OpenGL", error);
      return gfx::kFail;
    }
    *out = std::move(device);
    return gfx::kOk;
  }
  gfx::Result resetDevice(gfx::GraphicsDevice& device, const PresentParams& p) override {
    return device.reset(p.width, p.height);
  }

 private:
  // Full screen takes the keyboard and the pointer, so the keys and buttons that end the screensaver reach it
  // whichever window has the focus: the X grab on X11, SDL's grab elsewhere. A host's window never gets here: the
  // host keeps its input.
  void takeInput(bool on) {
    if (!window_) return;
    SDL_Window* w = window_->sdlWindow();
    if (!on) {
      input::releaseInput();
      SDL_SetWindowKeyboardGrab(w, SDL_FALSE);
      SDL_SetWindowMouseGrab(w, SDL_FALSE);
      return;
    }
    if (input::takeInput(window_->x11Window())) return;
    SDL_SetWindowKeyboardGrab(w, SDL_TRUE);
    SDL_SetWindowMouseGrab(w, SDL_TRUE);
  }

  // The current context's renderer, as its driver names it (null without a window).
  const char* renderer() {
    if (!window_) return nullptr;
    using GetString = const unsigned char* (*)(unsigned);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    constexpr unsigned kGlRenderer = 0x1F01;
    return getString ? reinterpret_cast<const char*>(getString(kGlRenderer)) : nullptr;
  }
  bool softwareContext() { return softwareAsked_ || softwareRenderer(renderer()); }

  // The software device is Mesa's software renderer, what a machine without a GPU has: asked for through its
  // environment (and through glvnd, so that another vendor's library does not answer), then the window is made
  // again on a new connection to the display, since the renderer is chosen when a connection first uses GL.
  bool useSoftwareRenderer() {
    ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    ::setenv("__GLX_VENDOR_LIBRARY_NAME", "mesa", 1);
    softwareAsked_ = true;
    const bool wasFullScreen = fullScreen_;
    destroyWindow();
    win::quitVideo();
    std::string error;
    if (!win::initVideo(&error)) {
      SDL_Log("%s", error.c_str());
      return false;
    }
    if (!createWindow(title_, width_, height_)) return false;
    if (wasFullScreen) setWindowFullScreen(fullScreenAdapter_, true);
    return true;
  }

  void loadModes(int adapter) {
    if (modesAdapter_ == adapter) return;
    modesAdapter_ = adapter;
    modes_.clear();
    for (const win::DisplayMode& m : win::displayModes(adapter)) modes_.push_back(toMode(m));
    // Some video drivers list no modes; the desktop's own mode is always there.
    DisplayMode desktop;
    if (modes_.empty() && desktopMode(adapter, &desktop)) modes_.push_back(desktop);
  }

  void probeHardware() {
    if (probed_) return;
    probed_ = true;
    win::WindowOptions o;
    o.kind = win::WindowKind::Hidden;
    o.width = o.height = 16;
    o.accelerated = 1;
    std::string error;
    std::unique_ptr<win::Window> probe = win::Window::create(o, &error);
    if (!probe || !probe->accelerated()) {
      diag::noteFailureReason("SDL", probe ? "no accelerated OpenGL context" : error);
      return;
    }
    using GetString = const unsigned char* (*)(unsigned);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    constexpr unsigned kGlRenderer = 0x1F01;
    const char* renderer = getString ? reinterpret_cast<const char*>(getString(kGlRenderer)) : nullptr;
    hardware_ = !softwareRenderer(renderer);
    if (!hardware_)
      diag::noteFailureReason("OpenGL", std::string("the renderer is ") + (renderer ? renderer : "unknown"),
                              diag::ReasonTopic::SoftwareRenderer);
  }

  // A termination signal becomes one Close event.
  bool terminated(Event* out) {
    if (closeSent_ || !win::terminationRequested()) return false;
    closeSent_ = true;
    *out = {EventType::Close};
    return true;
  }

  bool translate(const SDL_Event& e, Event* out) {
    switch (e.type) {
      case SDL_QUIT:
        *out = {EventType::Close};
        return true;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED && covers_.repaint(e.window.windowID)) return false;
        if (window_ && e.window.windowID != window_->id()) return false;
        switch (e.window.event) {
          case SDL_WINDOWEVENT_CLOSE:
            *out = {EventType::Close};
            return true;
          case SDL_WINDOWEVENT_MINIMIZED:
          case SDL_WINDOWEVENT_HIDDEN:
            *out = {EventType::Minimized};
            return true;
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_SHOWN:
          case SDL_WINDOWEVENT_MAXIMIZED:
            *out = {EventType::Restored};
            return true;
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            *out = {EventType::Resized, e.window.data1, e.window.data2};
            return true;
          case SDL_WINDOWEVENT_EXPOSED:
            *out = {EventType::Exposed};
            return true;
          case SDL_WINDOWEVENT_DISPLAY_CHANGED:
            *out = {EventType::DisplayChanged, e.window.data1};
            return true;
          default:
            return false;
        }
      case SDL_DISPLAYEVENT:
        if (e.display.event != SDL_DISPLAYEVENT_CONNECTED && e.display.event != SDL_DISPLAYEVENT_DISCONNECTED &&
            e.display.event != SDL_DISPLAYEVENT_ORIENTATION)
          return false;
        *out = {EventType::DisplayChanged, window_ ? SDL_GetWindowDisplayIndex(window_->sdlWindow()) : -1};
        if (out->x < 0) out->x = -1;
        return true;
      case SDL_MOUSEMOTION:
        *out = {EventType::MouseMotion, e.motion.x, e.motion.y};
        return true;
      case SDL_MOUSEBUTTONDOWN:
        input::noteButtonPress(e.button.button);
        *out = {EventType::MouseButton, e.button.x, e.button.y};
        return true;
      case SDL_MOUSEWHEEL:
        input::noteWheel(e.wheel.y);
        *out = {EventType::MouseWheel, 0, e.wheel.y};
        return true;
      case SDL_KEYDOWN:
        input::notePress(e.key.keysym.scancode);
        *out = {EventType::Key, int(e.key.keysym.scancode), 0};
        return true;
      default:
        return false;
    }
  }

  uint64_t host_ = 0;  // the host's window id, 0 for a window of our own
  std::unique_ptr<win::Window> window_;
  win::DisplayCovers covers_;
  bool closeSent_ = false;
  std::vector<DisplayMode> modes_;
  int modesAdapter_ = -1;
  bool probed_ = false, hardware_ = false;
  bool softwareAsked_ = false;  // the window's context is Mesa's software renderer, asked for
  std::string title_;           // the window as created, to make it again
  int width_ = 0, height_ = 0;
  int fullScreenAdapter_ = 0;
  bool fullScreen_ = false;
  int savedX_ = 0, savedY_ = 0, savedW_ = 0, savedH_ = 0;  // the window before full screen
};

}  // namespace

std::unique_ptr<GraphicsSystem> createSdlGraphicsSystem(std::string* error) {
  if (!win::initVideo(error)) return nullptr;
  return std::make_unique<SdlGraphicsSystem>(gHostWindow);
}

void setHostWindow(uint64_t nativeWindow) {
  gHostWindow = nativeWindow;
}

uint64_t hostWindowSetting() {
  return gHostWindow;
}

}  // namespace floeplay::display
