/*
 * Answers two questions about a pixel format: whether it is a 16-bit colour format, and how to
 * write it as text. Both are plain lookups with no state.
 */
#include "platform/display/GraphicsSystem.h"

namespace floeplay::display {

// D16 gives false, since only colour formats count here.
bool is16Bit(Format f) {
  return f == Format::R5G6B5 || f == Format::X1R5G5B5 || f == Format::A1R5G5B5;
}

const char* formatName(Format f) {
  switch (f) {
    case Format::R8G8B8:
      return "R8G8B8";
    case Format::A8R8G8B8:
      return "A8R8G8B8";
    case Format::X8R8G8B8:
      return "X8R8G8B8";
    case Format::R5G6B5:
      return "R5G6B5";
    case Format::X1R5G5B5:
      return "X1R5G5B5";
    case Format::A1R5G5B5:
      return "A1R5G5B5";
    case Format::D32:
      return "D32";
    case Format::D15S1:
      return "D15S1";
    case Format::D24S8:
      return "D24S8";
    case Format::D24X8:
      return "D24X8";
    case Format::D24X4S4:
      return "D24X4S4";
    case Format::D16:
      return "D16";
    // Unknown and values outside the enum both end at the final return.
    case Format::Unknown:
      break;
  }
  return "Unknown";
}

}  // namespace floeplay::display
