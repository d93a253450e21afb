// Each group of floeplay-tool subcommands lives in its own source and registers itself here.
// Every command exits 0 on success and 1 with one line on standard error for bad input.
#pragma once

#include <CLI/CLI.hpp>

namespace floeplay::tool {

// Thrown by a command to end with exit code 1 and the message as the one line on standard error.
struct ToolError {
  std::string message;
};

}  // namespace floeplay::tool
