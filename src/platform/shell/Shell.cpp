/*
 * Hands an http or https address to GTK's URI opener and reports whether that worked; other
 * addresses return false before GTK is called.
 */
#include "platform/shell/Shell.h"

#include <gtk/gtk.h>

#include <cstdlib>
#include <string>

namespace floeplay::shell {

bool openWebAddress(std::string_view address, GtkWindow* parent) {
  if (!address.starts_with("https://") && !address.starts_with("http://")) return false;
  // Test runs set FLOEPLAY_NONINTERACTIVE: no browser is started on the developer's desktop.
  const char* quiet = std::getenv("FLOEPLAY_NONINTERACTIVE");
  // Any non-empty value counts, even "0".
  if (quiet && quiet[0]) return false;
  // A string_view need not end in a zero, which GTK's C string must.
  const std::string uri(address);
  GError* error = nullptr;
  const gboolean ok = gtk_show_uri_on_window(parent, uri.c_str(), GDK_CURRENT_TIME, &error);
  if (!ok) {
    g_warning("cannot open %s: %s", uri.c_str(), error ? error->message : "unknown error");
    g_clear_error(&error);
  }
  return ok == TRUE;
}

}  // namespace floeplay::shell
