#include "app/EntryPoint.h"

#include <unistd.h>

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
  // Media and options.dat are found relative to the installation folder; with "nothing" (or any folder that is
  // not there) the current directory stays as it is.
  const std::string folder = installFolder();
  (void)::chdir(folder.c_str());
  loadOptions(kOptionsFileName);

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
