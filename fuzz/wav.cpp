// The effect reader on arbitrary bytes: it must fail cleanly or give data that lies inside the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "audio/WavReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  floeplay::WavFile wav;
  if (floeplay::readWav(data, size, wav)) {
    if (wav.data.size() != wav.dataBytes || wav.dataBytes == 0 || wav.dataBytes > size) std::abort();
  }
  return 0;
}
