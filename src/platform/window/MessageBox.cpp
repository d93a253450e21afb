#include "platform/window/MessageBox.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/gtk/GtkModule.h"
#include "platform/window/Termination.h"

namespace floeplay::win {

namespace {

// The box itself is in floeplay-gtk.so, loaded on the first box; without it the text goes to standard error.
bool showGtkBox(const char* title, const char* text, MessageIcon icon) {
  const gtkmodule::Table* gtk = gtkmodule::table();
  if (!gtk) {
    std::fprintf(stderr, "Floeplay: no message box: %s\n", gtkmodule::loadError());
    return false;
  }
  return gtk->messageBox(title, text, icon == MessageIcon::Error ? 1 : 0) != 0;
}

}  // namespace

bool messagesToStandardError() {
  const char* nonInteractive = std::getenv("FLOEPLAY_NONINTERACTIVE");
  if (nonInteractive && *nonInteractive && std::strcmp(nonInteractive, "0") != 0) return true;
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) return true;
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return !(x11 && *x11) && !(wayland && *wayland);
}

void showMessageBox(const char* title, const char* text, MessageIcon icon) {
  if (!messagesToStandardError()) {
    // Nothing reads the frame loop's events while the box waits: a termination signal ends the program at once.
    noteModalBox(true);
    const bool shown = showGtkBox(title, text, icon);
    noteModalBox(false);
    if (shown) return;
  }
  std::fprintf(stderr, "%s: %s\n", title, text);
}

}  // namespace floeplay::win
