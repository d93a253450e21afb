// Opening a web address, GTK's part (in floeplay-gtk.so): the checks are made before it is called.
#include <gtk/gtk.h>

#include "platform/gtk/ModuleParts.h"

namespace floeplay::gtkmodule::parts {

int openUri(const char* uri, void* parentWindow) {
  GError* error = nullptr;
  const gboolean ok = gtk_show_uri_on_window(static_cast<GtkWindow*>(parentWindow), uri, GDK_CURRENT_TIME, &error);
  if (!ok) {
    g_warning("cannot open %s: %s", uri, error ? error->message : "unknown error");
    g_clear_error(&error);
  }
  return ok == TRUE ? 1 : 0;
}

}  // namespace floeplay::gtkmodule::parts
