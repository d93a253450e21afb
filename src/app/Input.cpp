/*
 * Routes key and mouse polling to an installed source, or to the system when none is set.
 * openMouse must succeed before readMouse delivers anything. One failed read then marks the mouse
 * as lost, and later reads give zeros without asking the source until openMouse runs again.
 */
#include "app/Input.h"

namespace floeplay {

namespace {

class SystemInput : public InputSource {
 public:
  bool keyDown(int vk) override { return input::keyIsDown(vk); }
  bool openMouse() override {
    input::resetMouse();
    return true;
  }
  bool readMouse(input::MouseReading* out) override { return input::readMouse(out); }
  void beginFrame() override { input::beginFrame(); }
};

SystemInput gSystemInput;
InputSource* gSource = nullptr;
MouseState gMouseState;
bool gMouseOpen = false;
bool gMouseLost = false;

InputSource& source() {
  return gSource ? *gSource : gSystemInput;
}

}  // namespace

void setInputSource(InputSource* s) {
  gSource = s;
  // The new source has not been opened yet, so readMouse leaves its output untouched until
  // openMouse is called.
  gMouseOpen = false;
  gMouseLost = false;
}

void beginInputFrame() {
  source().beginFrame();
}

bool keyDown(int virtualKey) {
  return source().keyDown(virtualKey);
}

void openMouse() {
  gMouseOpen = source().openMouse();
  gMouseLost = false;
}

void readMouse(MouseState* out) {
  if (!gMouseOpen) return;
  *out = MouseState{};
  if (gMouseLost) return;
  input::MouseReading r;
  if (!source().readMouse(&r)) {
    gMouseLost = true;  // not acquired again until the next openMouse
    return;
  }
  out->lX = r.dx;
  out->lY = r.dy;
  out->lZ = r.wheel;
  for (int i = 0; i < input::kMouseButtons; ++i) out->rgbButtons[i] = r.buttons[i] ? kButtonDown : 0;
}

MouseState& mouseState() {
  return gMouseState;
}

}  // namespace floeplay
