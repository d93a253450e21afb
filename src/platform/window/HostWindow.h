// The window a screensaver host gives us to draw in: an X11 window id from the command line or the
// XSCREENSAVER_WINDOW environment variable, or the screen's root window.
#pragma once

#include <cstdint>
#include <string_view>

namespace floeplay::win {

// An X11 window id written in decimal or as 0x-prefixed hexadecimal (the forms hosts use); 0 when the text is not
// a whole non-zero number that fits in 32 bits (X ids are 29-bit).
uint64_t parseWindowId(std::string_view text);

// The root window of the default screen of $DISPLAY; 0 when there is no X display.
uint64_t rootWindowId();

// Whether the id names a window on $DISPLAY (asked without letting an X error end the process).
bool windowExists(uint64_t id);

}  // namespace floeplay::win
