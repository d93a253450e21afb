// The settings dialog as the program runs it: reload the options file, show, and save on OK.
#pragma once

#include "platform/dialog/SettingsDialogView.h"

namespace floeplay {

// Returns 1 when closed with OK (the options were saved), 0 when cancelled.
int runSettingsDialog(const dialog::DialogOwner& owner, const dialog::SettingsDialogHook& onShown = {});

}  // namespace floeplay
