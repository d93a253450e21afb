// Key and mouse state, read at the moment of the call, with the presses seen since the frame before: a key or
// button pressed and let go between two frames counts in the next frame as held, so a quick tap is not missed.
//
// The state comes from SDL, or, while a full-screen window has taken the keyboard and the pointer (takeInput), from
// the X grab: then every key and button reaches the program whichever window has the focus.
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

// True while the key with this virtual-key code is held, or when it was pressed during the frame before this one
// (either of a left/right pair counts; Enter is either Return or the keypad's Enter).
bool keyIsDown(int virtualKey);
// Forgets movement so far, so the next reading starts from now.
void resetMouse();
// False when the program's window does not have the mouse (then nothing is read); never while the input is taken.
// A button counts as down as keyIsDown says of a key.
bool readMouse(MouseReading* out);
// The event loop reports wheel notches here; readMouse collects them.
void noteWheel(int notches);
// The event loop reports presses here (an SDL scancode; an SDL button, 1 left, 2 middle, 3 right, 4 and 5 side).
void notePress(int scancode);
void noteButtonPress(int button);
// A frame begins: the presses noted since the last call count in it as held, and only in it.
void beginFrame();

// A full-screen screensaver's window (an X11 window id) takes the keyboard and the pointer, as X screensavers do,
// so the keys and buttons that end it always reach it. Asked again until the system grants it. 0, or a window
// system other than X11: false, and the caller uses the window system's own grab.
bool takeInput(uint64_t x11Window);
void releaseInput();
// True while the keyboard and the pointer are held.
bool inputTaken();

}  // namespace floeplay::input
