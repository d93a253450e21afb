#include "platform/window/MessageBox.h"

#include <SDL.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/window/Termination.h"

namespace floeplay::win {

namespace {

bool gGtkStarted = false;  // a box has started GTK

// The box is GTK's: SDL's X11 box needs fonts many X servers lack, and SDL's other box starts zenity, a process
// that a signal to us would leave behind with its box up.
bool showGtkBox(const char* title, const char* text, MessageIcon icon) {
  // The program's numbers are read and written in the C locale: GTK must not change it (it can be told so only
  // before it starts).
  if (!gGtkStarted) gtk_disable_setlocale();
  if (!gtk_init_check(nullptr, nullptr)) return false;
  gGtkStarted = true;
  GtkWidget* box = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL,
                                          icon == MessageIcon::Error ? GTK_MESSAGE_ERROR : GTK_MESSAGE_WARNING,
                                          GTK_BUTTONS_OK, "%s", text);
  gtk_window_set_title(GTK_WINDOW(box), title);
  gtk_window_set_keep_above(GTK_WINDOW(box), TRUE);  // above a full-screen window, when one is up
  gtk_window_set_position(GTK_WINDOW(box), GTK_WIN_POS_CENTER);
  gtk_dialog_run(GTK_DIALOG(box));
  gtk_widget_destroy(box);
  while (gtk_events_pending()) gtk_main_iteration();
  return true;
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
