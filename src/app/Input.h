// The keys and the mouse as the scene polls them once per frame.
//
// keyDown answers for Windows virtual-key codes (input::kVkEscape, 'F', '1', ...) at the moment of the call, and
// for a quick tap too: a press let go before the frame came counts in that frame as held.
// The mouse is one global 20-byte record: movement since the last read and eight buttons, high bit = down.
// A mouse that has been lost (the window lost it) reads as all zeros until openMouse runs again.
#pragma once

#include <cstdint>

#include "platform/input/InputState.h"

namespace floeplay {

struct MouseState {
  int32_t lX = 0, lY = 0, lZ = 0;  // movement and wheel since the previous read
  uint8_t rgbButtons[8] = {};      // 0x80 = down; 0 left, 1 right
};
static_assert(sizeof(MouseState) == 20);

constexpr uint8_t kButtonDown = 0x80;

// Where the answers come from: the system by default; a test or a capture installs its own.
class InputSource {
 public:
  virtual ~InputSource() = default;
  virtual bool keyDown(int virtualKey) = 0;
  virtual bool openMouse() = 0;                          // false: no mouse
  virtual bool readMouse(input::MouseReading* out) = 0;  // false: the mouse is lost
  // A frame begins: presses seen since the frame before count in it as held.
  virtual void beginFrame() {}
};
void setInputSource(InputSource* source);  // null returns to the system

// Called by the framework before each frame's update: a key or button pressed and let go since the frame before
// counts as held in this frame.
void beginInputFrame();
bool keyDown(int virtualKey);
// Opens (again) the mouse; called at the start of every device reset. Failure is silent.
void openMouse();
// Fills out: unchanged when no mouse was ever opened, zeros when the read fails.
void readMouse(MouseState* out);
// The program's one mouse record.
MouseState& mouseState();

}  // namespace floeplay
