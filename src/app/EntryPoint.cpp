#include "app/EntryPoint.h"

#include "app/InstallFolder.h"
#include "app/ScreensaverMode.h"
#include "app/SettingsDialog.h"
#include "app/options/Options.h"

namespace floeplay {

namespace {
RunMode gRunMode = RunMode::None;
}  // namespace

RunMode& runMode() {
  return gRunMode;
}

int runEntryPoint(int argc, const char* const* argv) {
  // Media are found relative to the installation folder (the stored one, else the installed one); options.dat
  // beside them when that folder is ours to write, else in the user's config folder.
  enterProgramFolder();
  loadOptions(optionsPath());

  const CommandLine line = parseCommandLine(commandText(argc, argv));
  gRunMode = line.mode;
  switch (line.mode) {
    case RunMode::Configure:
      (void)runSettingsDialog(line.owner);
      return 0;
    case RunMode::Screensaver:
      return runScreensaver();
    case RunMode::None:
    case RunMode::Password:
    case RunMode::Preview:
      break;
  }
  return 0;
}

}  // namespace floeplay
