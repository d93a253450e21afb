// The program's one window and the display queries, over SDL2's video subsystem.
//
//   initVideo()            starts SDL video (once per process; pairs with quitVideo()). It also allows the
//                          system's own screen blanking and power saving while we run.
//   displayCount(), displayName(i), desktopMode(i), displayModes(i)
//                          the displays and their modes (width, height, refresh, SDL pixel format, bits per
//                          pixel, and the classic device format number it corresponds to).
//   Window::create(opts)   a window with an OpenGL 3.3 core context current on the calling thread: a borderless
//                          window covering the desktop of a display, an ordinary window, or a hidden one (for
//                          headless capture and tests). With no display at all, set SDL_VIDEODRIVER=offscreen
//                          before initVideo().
//
// Sizes: size() is in window coordinates, drawableSize() in pixels (they differ on HiDPI displays); drawing code
// should always use drawableSize().
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/window/FramePacer.h"

struct SDL_Window;

namespace floeplay::win {

// The classic device format numbers a display mode maps to (0 when there is none).
constexpr uint32_t kFormatR8G8B8 = 20;
constexpr uint32_t kFormatA8R8G8B8 = 21;
constexpr uint32_t kFormatX8R8G8B8 = 22;
constexpr uint32_t kFormatR5G6B5 = 23;
constexpr uint32_t kFormatX1R5G5B5 = 24;
constexpr uint32_t kFormatA1R5G5B5 = 25;

struct DisplayMode {
  int width = 0, height = 0;
  int refreshRate = 0;        // Hz, 0 when unknown
  uint32_t sdlFormat = 0;     // an SDL_PixelFormatEnum value
  int bitsPerPixel = 0;       // 16, 24 or 32 for the usual formats
  uint32_t deviceFormat = 0;  // one of kFormat* above, 0 when the SDL format has no counterpart
};

// Maps an SDL pixel format to the classic device format number (0 when none).
uint32_t deviceFormatFromSdl(uint32_t sdlFormat);

// Starts the video subsystem. On failure returns false and, when error is given, SDL's message.
bool initVideo(std::string* error = nullptr);
void quitVideo();
// The name of the video driver in use ("x11", "wayland", "offscreen", ...), empty before initVideo().
std::string videoDriver();

int displayCount();
std::string displayName(int display);
bool desktopMode(int display, DisplayMode* out);
// Every mode the display offers, largest first, as SDL lists them.
std::vector<DisplayMode> displayModes(int display);

enum class WindowKind {
  FullScreenDesktop,  // borderless, covering the display's desktop; the display's mode is never changed
  Windowed,           // an ordinary window of the given size
  Hidden,             // never shown: headless capture, tests, benchmarks
};

struct WindowOptions {
  std::string title = "Floeplay";
  WindowKind kind = WindowKind::Windowed;
  int display = 0;
  int width = 640, height = 480;  // Windowed and Hidden
  // Hardware-accelerated context: 1 asks for one, 0 for a software one, -1 takes what there is.
  int accelerated = -1;
  // Not 0: frames keep to the display's refresh (adaptive vsync where offered, else vsync, else swap() sleeps until
  // the next refresh time). 0: every swap returns at once (capture, tests, benchmarks).
  int swapInterval = 1;
};

class Window {
 public:
  // Creates the window and its GL 3.3 core context (current on return). Null on failure with the reason in error.
  static std::unique_ptr<Window> create(const WindowOptions& options, std::string* error = nullptr);
  // Draws into a window another program made (an X11 window id: a screensaver host's window, or the root window),
  // with a GL 3.3 core context current on return. The window stays the host's: it is never resized, restyled or
  // destroyed by us. Null on failure with the reason in error.
  static std::unique_ptr<Window> adopt(uint64_t nativeWindow, int swapInterval = 1, std::string* error = nullptr);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  void size(int* w, int* h) const;
  void drawableSize(int* w, int* h) const;
  uint32_t id() const;  // SDL's window id, as carried by its events
  void show();
  void hide();
  void setTitle(const std::string& title);
  // Shows the frame; with pacing on, returns no sooner than the display's next refresh time.
  void swap();
  void setSwapInterval(int interval);  // as WindowOptions::swapInterval
  bool paced() const { return paced_; }
  // What the system's swap interval is after setSwapInterval(): 1 vsync, -1 adaptive, 0 none.
  int vsync() const { return vsync_; }
  // The refresh rate of the window's display in Hz (FramePacer::kDefaultRefresh when the display does not say).
  double refreshRate() const;
  void showCursor(bool show);
  // True when the context is hardware accelerated (as far as the driver tells).
  bool accelerated() const { return accelerated_; }
  SDL_Window* sdlWindow() const { return window_; }
  // The X11 window id under SDL's window; 0 under any other window system.
  uint64_t x11Window() const;
  // True for a window adopted from another program.
  bool foreign() const { return foreign_; }

 private:
  Window() = default;
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  bool accelerated_ = false;
  bool foreign_ = false;
  bool paced_ = false;
  int vsync_ = 0;
  FramePacer pacer_;
};

// Black borderless windows over every display but one, so a second monitor does not show the desktop beside the
// scene. They are repainted when exposed and go when release() is called or the object is destroyed.
class DisplayCovers {
 public:
  DisplayCovers() = default;
  DisplayCovers(const DisplayCovers&) = delete;
  DisplayCovers& operator=(const DisplayCovers&) = delete;
  ~DisplayCovers() { release(); }

  // Covers every display except `keep` (replacing any covers made before). Displays beyond kMaxCovers stay bare.
  void cover(int keep);
  void release();
  // Repaints the cover the window id belongs to; false when it is not one of ours.
  bool repaint(uint32_t windowId);
  int count() const { return count_; }
  uint32_t windowId(int i) const;  // SDL's id of the i-th cover, 0 when there is none

  static constexpr int kMaxCovers = 16;

 private:
  SDL_Window* windows_[kMaxCovers] = {};
  int count_ = 0;
};

}  // namespace floeplay::win
