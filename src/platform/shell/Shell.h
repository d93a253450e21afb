// Opening a web address in the user's browser. No shell and no command line are involved: the address goes to
// GTK/GIO's URI handler as one string, so nothing in it is ever interpreted as a command.
#pragma once

#include <string_view>

typedef struct _GtkWindow GtkWindow;

namespace floeplay::shell {

// Asks the desktop to open `address` (http or https only), with `parent` (may be null) as the window the browser
// is started for. False when the address is refused or nothing could open it, and always (opening nothing) when
// FLOEPLAY_NONINTERACTIVE is set, as it is for test runs.
bool openWebAddress(std::string_view address, GtkWindow* parent);

}  // namespace floeplay::shell
