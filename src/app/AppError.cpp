/*
 * Turns a result code into a fixed message and assembles the text of an error box from it. The
 * message comes first, then an optional reason after a blank line, then a closing sentence that
 * depends on the kind. The output buffer has a fixed size, so the reason is the part that gives
 * way when space runs short.
 */
#include "app/AppError.h"

#include <cstdio>
#include <cstring>

namespace floeplay {

// The result is a string literal: never null, valid for the whole run and not to be freed. The
// cast to unsigned lets the negative codes match the labels.
const char* errorMessage(Result code) {
  switch (static_cast<uint32_t>(code)) {
    case 0x82000001u:
      return "Could not start the video system or OpenGL.\nYou may want to check that a display is\nrunning (DISPLAY "
             "or "
             "WAYLAND_DISPLAY is set)\nand that an OpenGL driver is correctly\ninstalled: Mesa's (the package "
             "libgl1-mesa-dri)\nor your graphics card's own.";
    case 0x82000003u:
      return "Could not find any display that offers\nan OpenGL 3.3 context.";
    case 0x82000004u:
      return "Floeplay cannot run with\nthe current display settings.\nPlease change your desktop settings to "
             "a\n16- or 24-bit colour depth and start it\nagain.";
    case 0x82000005u:
      return "No hardware-accelerated OpenGL renderer\nwas found. Check that the OpenGL driver for\nyour graphics "
             "card is installed (Mesa's\nlibgl1-mesa-dri, or the card maker's driver).";
    case 0x82000006u:
      return "Floeplay requires functionality that is\nnot available from your hardware-accelerated\nOpenGL driver "
             "(OpenGL 3.3 core).";
    case 0x82000007u:
      return "Your hardware-accelerated OpenGL driver\ncannot render into a window.\n";
    case 0x82000008u:
      return "Your hardware-accelerated OpenGL driver\ncannot render into a window with the current\ndesktop display "
             "settings (try a 24-bit\ncolour depth).";
    case 0x82000009u:
      return "Floeplay requires functionality that is\nnot available from your hardware-accelerated\nOpenGL driver "
             "with "
             "the current desktop display\nsettings.";
    case 0x8200000Au:
      return "An OpenGL object was still in use after the\ndevice was released (meaning things were not\nproperly "
             "cleaned up).";
    case 0x8200000Cu:
      return "Could not reset the OpenGL device.";
    case 0x8007000Eu:
      return "Not enough memory.";
    case 0x8876017Cu:
      return "Not enough video memory.";
    default:
      return "Generic application error. Start Floeplay\nfrom a terminal to see the messages of\nSDL and OpenGL.";
  }
}

// An empty reason also drops the blank line before it.
void formatErrorText(Result code, int kind, char (&out)[kErrorTextCapacity]) {
  formatErrorText(code, kind, {}, out);
}

void formatErrorText(Result code, int kind, std::string_view reason, char (&out)[kErrorTextCapacity]) {
  // Kinds other than the two tested here add no closing sentence.
  const char* tail = "";
  if (kind == kErrorFatal)
    tail = "\n\nFloeplay will now exit.";
  else if (kind == kErrorSwitchingToRef)
    tail =
        "\n\nSwitching to the software renderer (Mesa's\nllvmpipe), which draws everything Floeplay\nneeds, but "
        "runs slowly.";
  // A long reason is cut so that the message and the kind's sentence always fit.
  const size_t fixed = std::strlen(errorMessage(code)) + 2 + std::strlen(tail);
  // One byte is kept for the terminator, and the comparison stops the unsigned subtraction from
  // wrapping. For "Not enough memory." as a fatal error, fixed is 18 + 2 + 25 = 45, which leaves
  // 466 bytes for the reason.
  const size_t room = fixed < kErrorTextCapacity - 1 ? kErrorTextCapacity - 1 - fixed : 0;
  const int reasonLength = int(reason.size() < room ? reason.size() : room);
  // The precision limits how much of reason is read, so the view needs no terminator. Percent
  // signs in it print as they are, because it is an argument and not the format.
  std::snprintf(out, kErrorTextCapacity, "%s%s%.*s%s", errorMessage(code), reason.empty() ? "" : "\n\n", reasonLength,
                reason.data(), tail);
}

}  // namespace floeplay
