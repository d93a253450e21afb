// The graphics system over SDL2: adapters are SDL's displays, modes its display modes, HAL a hardware-accelerated
// OpenGL context and REF Mesa's software renderer (the context a machine without a GPU has; where the window's
// context is another, the window is made again with the software renderer); the window is one SDL window and the
// device a GlDevice in it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/display/GraphicsSystem.h"

namespace floeplay::display {

// Starts SDL video; null (with SDL's reason in error) when there is no video system at all.
std::unique_ptr<GraphicsSystem> createSdlGraphicsSystem(std::string* error = nullptr);

// For the systems created from now on: draw into this window of another program (an X11 window id) instead of
// making our own; 0 makes our own again.
void setHostWindow(uint64_t nativeWindow);
uint64_t hostWindowSetting();

// The device format a display shows, from the classic format number SDL's pixel format maps to and its bits per
// pixel: alpha and 24-bit formats count as their 32- or 16-bit display formats.
Format displayFormatOf(uint32_t deviceFormat, int bitsPerPixel);

}  // namespace floeplay::display
