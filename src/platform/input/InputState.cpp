#include "platform/input/InputState.h"

#include <SDL.h>

namespace floeplay::input {

namespace {

int32_t gWheel = 0;  // wheel units since the last reading

// The scancodes that answer for a virtual key (second is SDL_SCANCODE_UNKNOWN when there is one).
bool scancodesFor(int vk, SDL_Scancode* a, SDL_Scancode* b) {
  *b = SDL_SCANCODE_UNKNOWN;
  if (vk >= 'A' && vk <= 'Z') {
    *a = SDL_Scancode(SDL_SCANCODE_A + (vk - 'A'));
    return true;
  }
  if (vk >= '1' && vk <= '9') {
    *a = SDL_Scancode(SDL_SCANCODE_1 + (vk - '1'));
    return true;
  }
  if (vk >= kVkF1 && vk < kVkF1 + 12) {
    *a = SDL_Scancode(SDL_SCANCODE_F1 + (vk - kVkF1));
    return true;
  }
  switch (vk) {
    case '0':
      *a = SDL_SCANCODE_0;
      return true;
    case kVkReturn:
      *a = SDL_SCANCODE_RETURN;
      *b = SDL_SCANCODE_KP_ENTER;
      return true;
    case kVkShift:
      *a = SDL_SCANCODE_LSHIFT;
      *b = SDL_SCANCODE_RSHIFT;
      return true;
    case kVkControl:
      *a = SDL_SCANCODE_LCTRL;
      *b = SDL_SCANCODE_RCTRL;
      return true;
    case kVkMenu:
      *a = SDL_SCANCODE_LALT;
      *b = SDL_SCANCODE_RALT;
      return true;
    case kVkEscape:
      *a = SDL_SCANCODE_ESCAPE;
      return true;
    case kVkSpace:
      *a = SDL_SCANCODE_SPACE;
      return true;
    case kVkLeft:
      *a = SDL_SCANCODE_LEFT;
      return true;
    case kVkUp:
      *a = SDL_SCANCODE_UP;
      return true;
    case kVkRight:
      *a = SDL_SCANCODE_RIGHT;
      return true;
    case kVkDown:
      *a = SDL_SCANCODE_DOWN;
      return true;
    default:
      return false;
  }
}

}  // namespace

bool keyIsDown(int vk) {
  SDL_Scancode a, b;
  if (!scancodesFor(vk, &a, &b)) return false;
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_PumpEvents();
  int count = 0;
  const Uint8* keys = SDL_GetKeyboardState(&count);
  if (!keys) return false;
  return (a < count && keys[a]) || (b != SDL_SCANCODE_UNKNOWN && b < count && keys[b]);
}

void resetMouse() {
  gWheel = 0;
  if (SDL_WasInit(SDL_INIT_VIDEO)) {
    SDL_PumpEvents();
    SDL_GetRelativeMouseState(nullptr, nullptr);
  }
}

bool readMouse(MouseReading* out) {
  *out = MouseReading{};
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
  SDL_PumpEvents();
  if (!SDL_GetMouseFocus() && !SDL_GetKeyboardFocus()) return false;
  int x = 0, y = 0;
  const Uint32 buttons = SDL_GetRelativeMouseState(&x, &y);
  out->dx = x;
  out->dy = y;
  out->wheel = gWheel;
  gWheel = 0;
  out->buttons[0] = buttons & SDL_BUTTON_LMASK;
  out->buttons[1] = buttons & SDL_BUTTON_RMASK;
  out->buttons[2] = buttons & SDL_BUTTON_MMASK;
  out->buttons[3] = buttons & SDL_BUTTON_X1MASK;
  out->buttons[4] = buttons & SDL_BUTTON_X2MASK;
  return true;
}

void noteWheel(int notches) {
  gWheel += notches * kWheelStep;
}

}  // namespace floeplay::input
