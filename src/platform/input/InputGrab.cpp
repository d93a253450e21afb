#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <chrono>

#include "platform/input/InputGrab_local.h"
#include "platform/input/InputState.h"

namespace floeplay::input::grab {

namespace {

// Asking again: soon while a grab is refused (another program holds one, or the window is not mapped yet), and
// now and then once held, since the server lets go of a grab whose window is unmapped without telling us.
constexpr double kRetrySeconds = 0.1;
constexpr double kRenewSeconds = 1.0;

// X buttons 1 left, 2 middle, 3 right, 4 and 5 the wheel, 8 and 9 the side buttons.
constexpr unsigned kXButtonWheelUp = 4, kXButtonWheelDown = 5;
int buttonIndex(unsigned xButton) {
  switch (xButton) {
    case 1:
      return 0;
    case 3:
      return 1;
    case 2:
      return 2;
    case 8:
      return 3;
    case 9:
      return 4;
    default:
      return -1;
  }
}

struct GrabState {
  Display* display = nullptr;
  Window window = 0;
  bool held = false;
  double nextTry = 0;  // seconds on the steady clock
  bool keys[kMaxKeycodes] = {};
  bool keysPressed[kMaxKeycodes] = {};  // since the current frame began
  bool keysLatched[kMaxKeycodes] = {};  // pressed during the frame before
  bool buttons[kMouseButtons] = {};
  bool buttonsPressed[kMouseButtons] = {};
  bool buttonsLatched[kMouseButtons] = {};
  int lastX = 0, lastY = 0;
  bool havePosition = false;
  int32_t dx = 0, dy = 0;
  int wheel = 0;
};

GrabState g;

double now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The keys and buttons as the server has them now: while we did not hold the grabs, their events went elsewhere.
void readCurrentState() {
  char keymap[32];
  XQueryKeymap(g.display, keymap);
  for (int k = 0; k < kMaxKeycodes; ++k) g.keys[k] = (keymap[k / 8] >> (k % 8)) & 1;
  Window root, child;
  int rootX, rootY, x, y;
  unsigned mask = 0;
  if (XQueryPointer(g.display, g.window, &root, &child, &rootX, &rootY, &x, &y, &mask)) {
    g.buttons[0] = mask & Button1Mask;
    g.buttons[1] = mask & Button3Mask;
    g.buttons[2] = mask & Button2Mask;
    g.lastX = rootX;
    g.lastY = rootY;
    g.havePosition = true;
  }
}

void tryGrab() {
  const double t = now();
  if (t < g.nextTry) return;
  const unsigned pointerEvents = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
  const bool keyboard =
      XGrabKeyboard(g.display, g.window, False, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess;
  const bool pointer = XGrabPointer(g.display, g.window, False, pointerEvents, GrabModeAsync, GrabModeAsync, None, None,
                                    CurrentTime) == GrabSuccess;
  const bool wasHeld = g.held;
  g.held = keyboard && pointer;
  // One without the other would leave the window system reading a device whose events come here: both or none.
  if (!g.held && keyboard) XUngrabKeyboard(g.display, CurrentTime);
  if (!g.held && pointer) XUngrabPointer(g.display, CurrentTime);
  if (!g.held) XFlush(g.display);
  g.nextTry = t + (g.held ? kRenewSeconds : kRetrySeconds);
  if (g.held && !wasHeld) readCurrentState();
}

void handle(const XEvent& e) {
  switch (e.type) {
    case KeyPress:
    case KeyRelease: {
      const unsigned k = e.xkey.keycode;
      if (k >= unsigned(kMaxKeycodes)) break;
      g.keys[k] = e.type == KeyPress;
      if (e.type == KeyPress) g.keysPressed[k] = true;
      break;
    }
    case ButtonPress:
    case ButtonRelease: {
      const unsigned b = e.xbutton.button;
      if (e.type == ButtonPress && (b == kXButtonWheelUp || b == kXButtonWheelDown)) {
        g.wheel += b == kXButtonWheelUp ? 1 : -1;
        break;
      }
      const int i = buttonIndex(b);
      if (i < 0) break;
      g.buttons[i] = e.type == ButtonPress;
      if (e.type == ButtonPress) g.buttonsPressed[i] = true;
      break;
    }
    case MotionNotify:
      if (g.havePosition) {
        g.dx += e.xmotion.x_root - g.lastX;
        g.dy += e.xmotion.y_root - g.lastY;
      }
      g.lastX = e.xmotion.x_root;
      g.lastY = e.xmotion.y_root;
      g.havePosition = true;
      break;
    default:
      break;
  }
}

}  // namespace

bool take(uint64_t window) {
  if (g.display && g.window == Window(window)) return true;
  release();
  if (!window) return false;
  g.display = XOpenDisplay(nullptr);
  if (!g.display) return false;
  g.window = Window(window);
  g.nextTry = 0;
  tryGrab();
  return true;
}

void release() {
  if (!g.display) return;
  XUngrabPointer(g.display, CurrentTime);
  XUngrabKeyboard(g.display, CurrentTime);
  XCloseDisplay(g.display);
  g = GrabState{};
}

bool wanted() {
  return g.display != nullptr;
}

bool held() {
  return g.held;
}

void pump() {
  if (!g.display) return;
  tryGrab();
  while (XPending(g.display) > 0) {
    XEvent e;
    XNextEvent(g.display, &e);
    handle(e);
  }
}

void beginFrame() {
  for (int k = 0; k < kMaxKeycodes; ++k) {
    g.keysLatched[k] = g.keysPressed[k];
    g.keysPressed[k] = false;
  }
  for (int i = 0; i < kMouseButtons; ++i) {
    g.buttonsLatched[i] = g.buttonsPressed[i];
    g.buttonsPressed[i] = false;
  }
}

bool keysymDown(unsigned long keysym) {
  if (!g.display || keysym == NoSymbol) return false;
  const KeyCode k = XKeysymToKeycode(g.display, keysym);
  return k != 0 && (g.keys[k] || g.keysLatched[k]);
}

bool buttonDown(int i) {
  return i >= 0 && i < kMouseButtons && (g.buttons[i] || g.buttonsLatched[i]);
}

void takeMotion(int32_t* dx, int32_t* dy, int* wheelNotches) {
  *dx = g.dx;
  *dy = g.dy;
  *wheelNotches = g.wheel;
  g.dx = g.dy = 0;
  g.wheel = 0;
}

}  // namespace floeplay::input::grab
