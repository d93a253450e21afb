// The playlist parser on arbitrary text: pairs only, names without white space, and the name check.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "audio/Playlist.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const floeplay::Playlist list = floeplay::parsePlaylist(text);
  if (list.names.size() != list.cueTimes.size()) std::abort();
  for (const auto& name : list.names) {
    if (name.empty() || name.find_first_of(" \t\r\n\v\f") != std::string::npos) std::abort();
    // A plain name stays inside the music folder: no separator, no NUL, and not "." or "..".
    if (floeplay::isPlainTrackName(name) &&
        (name.find_first_of(std::string_view("/\\\0", 3)) != std::string::npos || name == "." || name == "..")) {
      std::abort();
    }
  }
  return 0;
}
