// The MIDI reader on arbitrary bytes, and the position units it feeds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/audio/SmfReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  floeplay::audio::SmfInfo info;
  if (floeplay::audio::readSmf(data, size, info)) {
    if (info.division <= 0 || info.tracks <= 0 || (info.format != 0 && info.format != 1)) std::abort();
    // Every delta is at most 2^28 and needs a byte of the file, so no count overflows.
    if (info.lastTick > uint64_t{size} << 28) std::abort();
    if (floeplay::audio::musicTimeUnits(info.lastTick, info.division) < 0.0f) std::abort();
  }
  return 0;
}
