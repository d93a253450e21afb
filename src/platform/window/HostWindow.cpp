/*
 * Parses window ids and asks the X server about windows, opening and closing a display connection
 * for each query. An id of 0 means no window throughout.
 */
#include "platform/window/HostWindow.h"

#include <X11/Xlib.h>

namespace floeplay::win {

uint64_t parseWindowId(std::string_view text) {
  constexpr uint64_t kMaxId = 0xFFFFFFFFu;
  int base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  if (text.empty()) return 0;
  uint64_t id = 0;
  for (char c : text) {
    int digit;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    else
      return 0;
    id = id * base + digit;
    // Checking after each digit keeps the 64-bit arithmetic from wrapping: "0x100000000" passes
    // the limit at its ninth digit and gives 0.
    if (id > kMaxId) return 0;
  }
  return id;
}

namespace {
// Set by the error handler while windowExists asks; X errors arrive on the asking thread.
bool gXError = false;
int noteXError(Display*, XErrorEvent*) {
  gXError = true;
  return 0;
}
}  // namespace

bool windowExists(uint64_t id) {
  if (id == 0) return false;
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  gXError = false;
  // Xlib's default handler ends the process on an error such as BadWindow. The handler is
  // process-wide, so the previous one is put back.
  XErrorHandler previous = XSetErrorHandler(noteXError);
  XWindowAttributes attributes;
  const bool got = XGetWindowAttributes(display, static_cast<Window>(id), &attributes) != 0;
  // Brings in any outstanding error while noteXError is still installed.
  XSync(display, False);
  XSetErrorHandler(previous);
  XCloseDisplay(display);
  return got && !gXError;
}

uint64_t rootWindowId() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return 0;
  const uint64_t root = DefaultRootWindow(display);
  XCloseDisplay(display);
  return root;
}

}  // namespace floeplay::win
