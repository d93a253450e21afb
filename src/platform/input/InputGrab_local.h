// The keyboard and the pointer taken for a full-screen window, as every X screensaver takes them: an X grab on a
// connection of our own, so that every key and button reaches us whichever window has the focus, and so that the
// window system's own focus handling (which lets go of its grabs when the focus moves) cannot undo it.
//
// While the grabs are held, every key and pointer event comes to this connection and to nothing else; the state
// of the keys and buttons is kept here from those events. Private to platform/input.
#pragma once

#include <cstdint>

namespace floeplay::input::grab {

constexpr int kMaxKeycodes = 256;  // X keycodes are 8 to 255

// Starts taking the keyboard and the pointer for this X11 window (on $DISPLAY); tried again until both are held.
// False when there is no X display to ask.
bool take(uint64_t window);
void release();
bool wanted();  // take() was called and release() not since
bool held();    // both grabs are held now

// Reads the events that have come and, while the grabs are not (or may no longer be) held, asks for them again.
void pump();
// The frame begins: presses since the last call count in this frame as held.
void beginFrame();

// True while a key of this keysym is down, or was pressed since the frame before this one began.
bool keysymDown(unsigned long keysym);
// Button i (0 left, 1 right, 2 middle, 3 and 4 the side buttons): down, or pressed since the last frame began.
bool buttonDown(int i);
// Pointer movement and wheel notches since the last call.
void takeMotion(int32_t* dx, int32_t* dy, int* wheelNotches);

}  // namespace floeplay::input::grab
