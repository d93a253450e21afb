// Where the model reader sends a failure: a file of the set that cannot be opened, or a file that is refused.
// By default the line goes to standard output and the process ends with exit code 1, as for any fatal missing
// file. Tests and tools install their own hook (which may throw, or record and return).
#pragma once

#include <string>

namespace floeplay {

// Receives the whole line, ending in '\n'. If the hook returns, the reader gives up on that model.
using ModelErrorHook = void (*)(const std::string& line);

// nullptr restores the default (print and exit 1). Returns the hook that was installed.
ModelErrorHook setModelErrorHook(ModelErrorHook hook);
void reportModelError(const std::string& line);

}  // namespace floeplay
