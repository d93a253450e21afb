// The program's entry: installation folder, options, run mode, dispatch.
#pragma once

#include "app/CommandLine.h"

namespace floeplay {

// The mode of this process, set once the command line is read.
RunMode& runMode();

// Returns the process exit code.
int runEntryPoint(int argc, const char* const* argv);

}  // namespace floeplay
