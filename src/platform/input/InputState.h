// Key and mouse state straight from SDL, read at the moment of the call (never from the event queue).
#pragma once

#include <cstdint>

namespace floeplay::input {

// Windows virtual-key codes the program asks about. Letters and digits are their upper-case ASCII codes.
constexpr int kVkReturn = 0x0D;
constexpr int kVkShift = 0x10;
constexpr int kVkControl = 0x11;
constexpr int kVkMenu = 0x12;  // Alt
constexpr int kVkEscape = 0x1B;
constexpr int kVkSpace = 0x20;
constexpr int kVkLeft = 0x25;
constexpr int kVkUp = 0x26;
constexpr int kVkRight = 0x27;
constexpr int kVkDown = 0x28;
constexpr int kVkF1 = 0x70;  // F1..F12 follow

constexpr int kMouseButtons = 8;
constexpr int32_t kWheelStep = 120;  // wheel units per notch

struct MouseReading {
  int32_t dx = 0, dy = 0, wheel = 0;  // since the previous reading
  bool buttons[kMouseButtons] = {};   // 0 left, 1 right, 2 middle, 3 and 4 the side buttons
};

// True while the key with this virtual-key code is held (either of a left/right pair counts).
bool keyIsDown(int virtualKey);
// Forgets movement so far, so the next reading starts from now.
void resetMouse();
// False when the program's window does not have the mouse (then nothing is read).
bool readMouse(MouseReading* out);
// The event loop reports wheel notches here; readMouse collects them.
void noteWheel(int notches);

}  // namespace floeplay::input
