/*
 * Wraps SDL2 video for the rest of the program: display queries copy SDL's answers into plain
 * values, and a Window holds one SDL window with its OpenGL context. Both ways of making a Window
 * set SDL's shared GL attributes first, then make or wrap the window, then create the context,
 * since each step relies on the one before. After that, swap() presents a frame and, with pacing
 * on, sleeps for as long as FramePacer says. DisplayCovers keeps separate windows of its own,
 * painted through SDL surfaces instead of OpenGL. Windows and covers need initVideo() to have
 * succeeded.
 */
#include "platform/window/Window.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <chrono>
#include <thread>

namespace floeplay::win {

uint32_t deviceFormatFromSdl(uint32_t f) {
  switch (f) {
    case SDL_PIXELFORMAT_RGB888:
      return kFormatX8R8G8B8;  // 32-bit xRGB
    case SDL_PIXELFORMAT_ARGB8888:
      return kFormatA8R8G8B8;
    case SDL_PIXELFORMAT_RGB24:
      return kFormatR8G8B8;
    case SDL_PIXELFORMAT_RGB565:
      return kFormatR5G6B5;
    case SDL_PIXELFORMAT_RGB555:
      return kFormatX1R5G5B5;
    case SDL_PIXELFORMAT_ARGB1555:
      return kFormatA1R5G5B5;
    default:
      return 0;
  }
}

bool initVideo(std::string* error) {
  // A screensaver must not keep the display awake: let the system blank and power-save as usual.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  // SDL reads the hint above while video starts, so it has to be set before this call.
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    if (error) *error = SDL_GetError();
    return false;
  }
  return true;
}

// Windows and covers must be destroyed before this: when SDL's video shuts down it destroys the
// windows still open, and their pointers here would dangle.
void quitVideo() {
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

std::string videoDriver() {
  const char* d = SDL_GetCurrentVideoDriver();
  return d ? d : "";
}

int displayCount() {
  int n = SDL_GetNumVideoDisplays();
  // SDL reports failure as a negative number; zero lets callers loop over the displays without a
  // check.
  return n < 0 ? 0 : n;
}

std::string displayName(int display) {
  const char* n = SDL_GetDisplayName(display);
  return n ? n : "";
}

static DisplayMode fromSdl(const SDL_DisplayMode& m) {
  DisplayMode d;
  d.width = m.w;
  d.height = m.h;
  d.refreshRate = m.refresh_rate;
  d.sdlFormat = m.format;
  // SDL counts the bits that carry colour or alpha, not the storage: xRGB gives 24 although a
  // pixel takes 32, while ARGB8888 gives 32.
  d.bitsPerPixel = static_cast<int>(SDL_BITSPERPIXEL(m.format));
  d.deviceFormat = deviceFormatFromSdl(m.format);
  return d;
}

bool desktopMode(int display, DisplayMode* out) {
  SDL_DisplayMode m;
  // On failure *out keeps what the caller had in it.
  if (SDL_GetDesktopDisplayMode(display, &m) != 0) return false;
  *out = fromSdl(m);
  return true;
}

std::vector<DisplayMode> displayModes(int display) {
  std::vector<DisplayMode> modes;
  int n = SDL_GetNumDisplayModes(display);
  // A failed count is negative, so the loop does not run and the list comes back empty.
  for (int i = 0; i < n; ++i) {
    SDL_DisplayMode m;
    if (SDL_GetDisplayMode(display, i, &m) == 0) modes.push_back(fromSdl(m));
  }
  return modes;
}

namespace {

// depthStencil: the window's own alpha, depth and stencil, for drawing into it directly (the device checks what it
// got).
void setCoreContextAttributes(bool depthStencil) {
  // These attributes are SDL's global state and shape the windows and contexts made afterwards, so
  // they must be set before the window is created. The reset also drops a
  // SDL_GL_ACCELERATED_VISUAL request, so a caller that wants one sets it again after this call.
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, depthStencil ? 8 : 0);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, depthStencil ? 24 : 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, depthStencil ? 8 : 0);
}

void paintBlack(SDL_Window* w) {
  SDL_Surface* surface = SDL_GetWindowSurface(w);
  if (!surface) return;
  SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
  SDL_UpdateWindowSurface(w);
}

}  // namespace

std::unique_ptr<Window> Window::create(const WindowOptions& o, std::string* error) {
  auto fail = [&](const char* what) -> std::unique_ptr<Window> {
    // The message is read while the half-built window still exists; its destructor runs only after
    // the return value is made, so its SDL calls cannot replace the error.
    if (error) *error = std::string(what) + ": " + SDL_GetError();
    return nullptr;
  };
  setCoreContextAttributes(true);
  if (o.accelerated >= 0) SDL_GL_SetAttribute(SDL_GL_ACCELERATED_VISUAL, o.accelerated);

  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  int x = SDL_WINDOWPOS_CENTERED_DISPLAY(o.display), y = SDL_WINDOWPOS_CENTERED_DISPLAY(o.display);
  int w = o.width, h = o.height;
  switch (o.kind) {
    case WindowKind::FullScreenDesktop: {
      flags |= SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS;
      SDL_Rect r;
      // The position picks the monitor: a second display to the right of a 1920-wide one typically
      // starts at x = 1920. If the bounds cannot be read, the centred position on that display and
      // the size from the options stay in use.
      if (SDL_GetDisplayBounds(o.display, &r) == 0) {
        x = r.x;
        y = r.y;
        w = r.w;
        h = r.h;
      }
      break;
    }
    case WindowKind::Windowed:
      flags |= SDL_WINDOW_RESIZABLE;
      break;
    case WindowKind::Hidden:
      flags |= SDL_WINDOW_HIDDEN;
      break;
  }
  std::unique_ptr<Window> win(new Window);
  win->window_ = SDL_CreateWindow(o.title.c_str(), x, y, w, h, flags);
  if (!win->window_) {
    // No visual with depth and stencil: the scene draws into its own framebuffer and is copied in.
    setCoreContextAttributes(false);
    if (o.accelerated >= 0) SDL_GL_SetAttribute(SDL_GL_ACCELERATED_VISUAL, o.accelerated);
    win->window_ = SDL_CreateWindow(o.title.c_str(), x, y, w, h, flags);
  }
  if (!win->window_) return fail("cannot create the window");
  win->context_ = SDL_GL_CreateContext(win->window_);
  if (!win->context_) return fail("cannot create an OpenGL 3.3 core context");
  SDL_GL_MakeCurrent(win->window_, win->context_);
  int acc = 0;
  // The attribute is read from the current context, so this follows SDL_GL_MakeCurrent. A failed
  // query counts as not accelerated.
  win->accelerated_ = SDL_GL_GetAttribute(SDL_GL_ACCELERATED_VISUAL, &acc) == 0 && acc == 1;
  // The swap interval belongs to the current context, so it can only be set once that exists.
  win->setSwapInterval(o.swapInterval);
  return win;
}

std::unique_ptr<Window> Window::adopt(uint64_t nativeWindow, int swapInterval, std::string* error) {
  auto fail = [&](const char* what) -> std::unique_ptr<Window> {
    if (error) *error = std::string(what) + ": " + SDL_GetError();
    return nullptr;
  };
  // A window made by someone else keeps its own visual: the scene draws into its own framebuffer.
  setCoreContextAttributes(false);
  // SDL gives a window it did not make an OpenGL context only when asked to beforehand.
  SDL_SetHint(SDL_HINT_VIDEO_FOREIGN_WINDOW_OPENGL, "1");
  std::unique_ptr<Window> win(new Window);
  win->foreign_ = true;
  // The X11 id travels as a pointer-sized value because SDL takes native windows as void pointers;
  // it is never dereferenced here.
  win->window_ = SDL_CreateWindowFrom(reinterpret_cast<const void*>(static_cast<uintptr_t>(nativeWindow)));
  if (!win->window_) return fail("cannot use the given window");
  win->context_ = SDL_GL_CreateContext(win->window_);
  if (!win->context_) return fail("cannot create an OpenGL 3.3 core context in the given window");
  SDL_GL_MakeCurrent(win->window_, win->context_);
  int acc = 0;
  win->accelerated_ = SDL_GL_GetAttribute(SDL_GL_ACCELERATED_VISUAL, &acc) == 0 && acc == 1;
  SDL_GL_SetSwapInterval(swapInterval);
  return win;
}

void DisplayCovers::cover(int keep) {
  release();
  const int n = displayCount();
  for (int d = 0; d < n && count_ < kMaxCovers; ++d) {
    if (d == keep) continue;
    SDL_Rect r;
    if (SDL_GetDisplayBounds(d, &r) != 0) continue;
    SDL_Window* w = SDL_CreateWindow("Floeplay", r.x, r.y, r.w, r.h,
                                     SDL_WINDOW_BORDERLESS | SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_SKIP_TASKBAR);
    if (!w) continue;
    paintBlack(w);
    // The count grows only when a cover was made, so windows_ has no gaps: with three displays and
    // keep = 1, displays 0 and 2 take slots 0 and 1.
    windows_[count_++] = w;
  }
}

void DisplayCovers::release() {
  for (int i = 0; i < count_; ++i) SDL_DestroyWindow(windows_[i]);
  count_ = 0;
}

uint32_t DisplayCovers::windowId(int i) const {
  // SDL never gives a window the id 0, so 0 can stand for no cover.
  return i >= 0 && i < count_ ? SDL_GetWindowID(windows_[i]) : 0;
}

bool DisplayCovers::repaint(uint32_t windowId) {
  for (int i = 0; i < count_; ++i) {
    if (SDL_GetWindowID(windows_[i]) != windowId) continue;
    paintBlack(windows_[i]);
    return true;
  }
  return false;
}

Window::~Window() {
  // Either pointer may be null when creation stopped halfway. The context goes before the window
  // it was made for, and SDL leaves an adopted native window standing.
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
}

void Window::size(int* w, int* h) const {
  SDL_GetWindowSize(window_, w, h);
}
void Window::drawableSize(int* w, int* h) const {
  SDL_GL_GetDrawableSize(window_, w, h);
}
uint32_t Window::id() const {
  return SDL_GetWindowID(window_);
}
uint64_t Window::x11Window() const {
  SDL_SysWMinfo info;
  // SDL checks this version to learn which layout of the struct the caller uses, and the query
  // fails without it.
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window_, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
  return static_cast<uint64_t>(info.info.x11.window);
}
void Window::show() {
  SDL_ShowWindow(window_);
}
void Window::hide() {
  SDL_HideWindow(window_);
}
void Window::setTitle(const std::string& title) {
  SDL_SetWindowTitle(window_, title.c_str());
}
void Window::swap() {
  SDL_GL_SwapWindow(window_);
  if (!paced_) return;
  using Clock = std::chrono::steady_clock;
  // The clock is read after the swap, so time already spent waiting for vsync counts. At 60 Hz, if
  // the first swap returns at 0 ms the next is due at 16.7 ms; one returning at 4 ms sleeps about
  // 12.7 ms, one at 16 ms is within the tolerance and does not sleep.
  double now = std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
  double wait = pacer_.delayAfterSwap(now);
  if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
}

void Window::setSwapInterval(int interval) {
  // Only zero or not matters: 1, 2 and -1 all lead to the same adaptive-then-plain attempt below.
  paced_ = interval != 0;
  if (!paced_) {
    SDL_GL_SetSwapInterval(0);
    vsync_ = 0;
    return;
  }
  // Adaptive vsync shows a late frame at once instead of holding it a whole refresh; plain vsync where it is not
  // offered. Either way the pacer stays on: some systems take the interval and never wait.
  if (SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
  vsync_ = SDL_GL_GetSwapInterval();
  // This also clears the pacer's due time, so the next swap starts a new count and is not measured
  // against an old one.
  pacer_.setRefresh(refreshRate());
}

double Window::refreshRate() const {
  SDL_DisplayMode m;
  int display = SDL_GetWindowDisplayIndex(window_);
  if (display >= 0 && SDL_GetCurrentDisplayMode(display, &m) == 0 && m.refresh_rate > 0) return m.refresh_rate;
  return FramePacer::kDefaultRefresh;
}
void Window::showCursor(bool show) {
  SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

}  // namespace floeplay::win
