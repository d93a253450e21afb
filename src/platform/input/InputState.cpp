#include "platform/input/InputState.h"

#include <SDL.h>
#include <X11/X.h>
#include <X11/keysym.h>

#include "platform/input/InputGrab_local.h"

namespace floeplay::input {

namespace {

int32_t gWheel = 0;  // wheel units since the last reading

// Presses from SDL's events: since the current frame began, and during the frame before (they count now).
bool gKeysPressed[SDL_NUM_SCANCODES] = {};
bool gKeysLatched[SDL_NUM_SCANCODES] = {};
constexpr int kSdlButtons = 5;  // SDL_BUTTON_LEFT (1) .. SDL_BUTTON_X2 (5)
bool gButtonsPressed[kSdlButtons + 1] = {};
bool gButtonsLatched[kSdlButtons + 1] = {};

// The named keys: the X keysyms that answer for each while the input is taken, and SDL's scancodes otherwise (the
// second of each is NoSymbol or SDL_SCANCODE_UNKNOWN when there is only one key).
struct NamedKey {
  int vk;
  unsigned long keysym, keysym2;
  SDL_Scancode scancode, scancode2;
};
constexpr NamedKey kNamedKeys[] = {
    {kVkReturn, XK_Return, XK_KP_Enter, SDL_SCANCODE_RETURN, SDL_SCANCODE_KP_ENTER},
    {kVkShift, XK_Shift_L, XK_Shift_R, SDL_SCANCODE_LSHIFT, SDL_SCANCODE_RSHIFT},
    {kVkControl, XK_Control_L, XK_Control_R, SDL_SCANCODE_LCTRL, SDL_SCANCODE_RCTRL},
    {kVkMenu, XK_Alt_L, XK_Alt_R, SDL_SCANCODE_LALT, SDL_SCANCODE_RALT},
    {kVkEscape, XK_Escape, NoSymbol, SDL_SCANCODE_ESCAPE, SDL_SCANCODE_UNKNOWN},
    {kVkSpace, XK_space, NoSymbol, SDL_SCANCODE_SPACE, SDL_SCANCODE_UNKNOWN},
    {kVkLeft, XK_Left, NoSymbol, SDL_SCANCODE_LEFT, SDL_SCANCODE_UNKNOWN},
    {kVkUp, XK_Up, NoSymbol, SDL_SCANCODE_UP, SDL_SCANCODE_UNKNOWN},
    {kVkRight, XK_Right, NoSymbol, SDL_SCANCODE_RIGHT, SDL_SCANCODE_UNKNOWN},
    {kVkDown, XK_Down, NoSymbol, SDL_SCANCODE_DOWN, SDL_SCANCODE_UNKNOWN},
};

const NamedKey* namedKey(int vk) {
  for (const NamedKey& k : kNamedKeys)
    if (k.vk == vk) return &k;
  return nullptr;
}

// The X keysyms that answer for a virtual key while the input is taken (second is NoSymbol when there is one).
bool keysymsFor(int vk, unsigned long* a, unsigned long* b) {
  *b = NoSymbol;
  if (vk >= 'A' && vk <= 'Z') {
    *a = XK_a + (vk - 'A');
    return true;
  }
  if (vk >= '0' && vk <= '9') {
    *a = XK_0 + (vk - '0');
    return true;
  }
  if (vk >= kVkF1 && vk < kVkF1 + 12) {
    *a = XK_F1 + (vk - kVkF1);
    return true;
  }
  const NamedKey* k = namedKey(vk);
  if (!k) return false;
  *a = k->keysym;
  *b = k->keysym2;
  return true;
}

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
  if (vk == '0') {
    *a = SDL_SCANCODE_0;
    return true;
  }
  if (vk >= kVkF1 && vk < kVkF1 + 12) {
    *a = SDL_Scancode(SDL_SCANCODE_F1 + (vk - kVkF1));
    return true;
  }
  const NamedKey* k = namedKey(vk);
  if (!k) return false;
  *a = k->scancode;
  *b = k->scancode2;
  return true;
}

}  // namespace

bool keyIsDown(int vk) {
  grab::pump();
  if (grab::held()) {
    unsigned long a, b;
    return keysymsFor(vk, &a, &b) && (grab::keysymDown(a) || grab::keysymDown(b));
  }
  SDL_Scancode a, b;
  if (!scancodesFor(vk, &a, &b)) return false;
  if (gKeysLatched[a] || (b != SDL_SCANCODE_UNKNOWN && gKeysLatched[b])) return true;
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_PumpEvents();
  int count = 0;
  const Uint8* keys = SDL_GetKeyboardState(&count);
  if (!keys) return false;
  return (a < count && keys[a]) || (b != SDL_SCANCODE_UNKNOWN && b < count && keys[b]);
}

void resetMouse() {
  gWheel = 0;
  for (bool& b : gButtonsPressed) b = false;
  for (bool& b : gButtonsLatched) b = false;
  if (grab::held()) {
    int32_t dx, dy;
    int notches;
    grab::takeMotion(&dx, &dy, &notches);
  }
  if (SDL_WasInit(SDL_INIT_VIDEO)) {
    SDL_PumpEvents();
    SDL_GetRelativeMouseState(nullptr, nullptr);
  }
}

bool readMouse(MouseReading* out) {
  *out = MouseReading{};
  grab::pump();
  if (grab::held()) {
    int notches = 0;
    grab::takeMotion(&out->dx, &out->dy, &notches);
    out->wheel = gWheel + notches * kWheelStep;
    gWheel = 0;
    for (int i = 0; i < kMouseButtons; ++i) out->buttons[i] = grab::buttonDown(i);
    return true;
  }
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
  SDL_PumpEvents();
  // A window that asked for the input (and waits for the grab) has not lost the mouse.
  if (!grab::wanted() && !SDL_GetMouseFocus() && !SDL_GetKeyboardFocus()) return false;
  int x = 0, y = 0;
  const Uint32 buttons = SDL_GetRelativeMouseState(&x, &y);
  out->dx = x;
  out->dy = y;
  out->wheel = gWheel;
  gWheel = 0;
  out->buttons[0] = (buttons & SDL_BUTTON_LMASK) || gButtonsLatched[SDL_BUTTON_LEFT];
  out->buttons[1] = (buttons & SDL_BUTTON_RMASK) || gButtonsLatched[SDL_BUTTON_RIGHT];
  out->buttons[2] = (buttons & SDL_BUTTON_MMASK) || gButtonsLatched[SDL_BUTTON_MIDDLE];
  out->buttons[3] = (buttons & SDL_BUTTON_X1MASK) || gButtonsLatched[SDL_BUTTON_X1];
  out->buttons[4] = (buttons & SDL_BUTTON_X2MASK) || gButtonsLatched[SDL_BUTTON_X2];
  return true;
}

void noteWheel(int notches) {
  gWheel += notches * kWheelStep;
}

void notePress(int scancode) {
  if (scancode > SDL_SCANCODE_UNKNOWN && scancode < SDL_NUM_SCANCODES) gKeysPressed[scancode] = true;
}

void noteButtonPress(int button) {
  if (button >= 1 && button <= kSdlButtons) gButtonsPressed[button] = true;
}

void beginFrame() {
  grab::pump();
  grab::beginFrame();
  for (int k = 0; k < SDL_NUM_SCANCODES; ++k) {
    gKeysLatched[k] = gKeysPressed[k];
    gKeysPressed[k] = false;
  }
  for (int i = 0; i <= kSdlButtons; ++i) {
    gButtonsLatched[i] = gButtonsPressed[i];
    gButtonsPressed[i] = false;
  }
}

bool takeInput(uint64_t x11Window) {
  return grab::take(x11Window);
}

void releaseInput() {
  grab::release();
}

bool inputTaken() {
  return grab::held();
}

}  // namespace floeplay::input
