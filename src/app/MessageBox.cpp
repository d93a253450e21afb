/*
 * Shows a message in an SDL box, or writes it to standard error when the session is
 * non-interactive or has no display, or when SDL fails to show the box.
 */
#include "platform/window/MessageBox.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace floeplay::win {

bool messagesToStandardError() {
  const char* nonInteractive = std::getenv("FLOEPLAY_NONINTERACTIVE");
  // An empty value or "0" counts as not set.
  if (nonInteractive && *nonInteractive && std::strcmp(nonInteractive, "0") != 0) return true;
  const char* driver = SDL_GetCurrentVideoDriver();
  // The driver is null until SDL video is initialised; the display variables then decide.
  if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) return true;
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return !(x11 && *x11) && !(wayland && *wayland);
}

void showMessageBox(const char* title, const char* text, MessageIcon icon) {
  if (!messagesToStandardError()) {
    const Uint32 flags = icon == MessageIcon::Error ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_WARNING;
    if (SDL_ShowSimpleMessageBox(flags, title, text, nullptr) == 0) return;
  }
  std::fprintf(stderr, "%s: %s\n", title, text);
}

}  // namespace floeplay::win
