// Feeds arbitrary bytes to the TGA reader and builds a short mip chain from whatever it accepts.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/image/ImageReaders_local.h"

namespace {
// Smaller than the program's limit so large declared sizes stay quick; the checks are the same code.
constexpr int kFuzzMaxSize = 1024;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace floeplay::image;
  Image image;
  std::string error;
  if (detail::readTga(data, size, kFuzzMaxSize, &image, &error)) {
    if (image.pixels.size() != size_t(image.width) * image.height * 4) __builtin_trap();
    MipChain chain = buildMipChain(image, 3);
    if (chain.levels.empty()) __builtin_trap();
  }
  return 0;
}
