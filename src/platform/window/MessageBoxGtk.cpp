// The message box's GTK part, in floeplay-gtk.so.
#include <gtk/gtk.h>

#include "platform/gtk/ModuleParts.h"

namespace floeplay::gtkmodule::parts {

namespace {
bool gGtkStarted = false;  // a box has started GTK
}  // namespace

// The box is GTK's: SDL's X11 box needs fonts many X servers lack, and SDL's other box starts zenity, a process
// that a signal to us would leave behind with its box up.
int messageBox(const char* title, const char* text, int isError) {
  // The program's numbers are read and written in the C locale: GTK must not change it (it can be told so only
  // before it starts).
  if (!gGtkStarted) gtk_disable_setlocale();
  if (!gtk_init_check(nullptr, nullptr)) return 0;
  gGtkStarted = true;
  GtkWidget* box = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, isError ? GTK_MESSAGE_ERROR : GTK_MESSAGE_WARNING,
                                          GTK_BUTTONS_OK, "%s", text);
  gtk_window_set_title(GTK_WINDOW(box), title);
  gtk_window_set_keep_above(GTK_WINDOW(box), TRUE);  // above a full-screen window, when one is up
  gtk_window_set_position(GTK_WINDOW(box), GTK_WIN_POS_CENTER);
  gtk_dialog_run(GTK_DIALOG(box));
  gtk_widget_destroy(box);
  while (gtk_events_pending()) gtk_main_iteration();
  return 1;
}

}  // namespace floeplay::gtkmodule::parts
