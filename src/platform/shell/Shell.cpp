/*
 * Screens a web address by its scheme and the environment, then hands it to the GTK module's
 * openUri, reporting any refusal or failure as false.
 */
#include "platform/shell/Shell.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/gtk/GtkModule.h"

namespace floeplay::shell {

bool openWebAddress(std::string_view address, GtkWindow* parent) {
  if (!address.starts_with("https://") && !address.starts_with("http://")) return false;
  // Test runs set FLOEPLAY_NONINTERACTIVE: no browser is started on the developer's desktop.
  const char* quiet = std::getenv("FLOEPLAY_NONINTERACTIVE");
  if (quiet && quiet[0]) return false;
  // A string_view need not end in a zero, which both fprintf and openUri rely on.
  const std::string uri(address);
  const gtkmodule::Table* gtk = gtkmodule::table();
  if (!gtk) {
    std::fprintf(stderr, "Floeplay: cannot open %s: %s\n", uri.c_str(), gtkmodule::loadError());
    return false;
  }
  return gtk->openUri(uri.c_str(), parent) != 0;
}

}  // namespace floeplay::shell
