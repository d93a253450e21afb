// The run mode and owner window taken from the screensaver switches.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dialog/SettingsDialogView.h"

namespace floeplay {

enum class RunMode : int {
  None = 0,  // unrecognised switch: end at once
  Configure = 1,
  Password = 2,
  Preview = 3,
  Screensaver = 4,
};

struct CommandLine {
  RunMode mode = RunMode::None;
  dialog::DialogOwner owner;  // for Configure
};

// The whole command text as the host would hand it over: argv[0] (in double quotes when it holds a blank), then
// the arguments joined by single blanks.
std::string commandText(int argc, const char* const* argv);

// Reads the mode from the whole command text: the program name is skipped (as one unit when quoted), then one
// optional "-" or "/", then only the next character counts (case-insensitive): p/l preview, s screensaver,
// c configure (owner id after blanks and colons, or the foreground window), a password.
CommandLine parseCommandLine(std::string_view text);

}  // namespace floeplay
