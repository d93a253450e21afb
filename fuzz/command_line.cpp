// The screensaver switches on arbitrary text, both as the whole command text and split into arguments the way the
// host would hand them over: the mode is always one of the known ones and an owner id only comes with Configure.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/CommandLine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace floeplay;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const CommandLine line = parseCommandLine(text);
  const int mode = static_cast<int>(line.mode);
  if (mode < static_cast<int>(RunMode::None) || mode > static_cast<int>(RunMode::Screensaver)) __builtin_trap();
  if (line.mode != RunMode::Configure && line.owner.kind == dialog::OwnerKind::WindowId) __builtin_trap();

  // The same bytes as an argument vector: split at NUL bytes, as argv strings end there.
  std::vector<std::string> args;
  std::string current;
  for (char c : text) {
    if (c == '\0') {
      args.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  args.push_back(current);
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  const std::string joined = commandText(static_cast<int>(argv.size()), argv.data());
  (void)parseCommandLine(joined);
  return 0;
}
