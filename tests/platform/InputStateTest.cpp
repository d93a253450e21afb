// Presses reach the state through the window system's events: a tap that is over before the frame reads the keys
// still counts, in that frame and no other.
#include "platform/input/InputState.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include "platform/display/SdlGraphicsSystem.h"

namespace floeplay::input {
namespace {

void pushKey(Uint32 type, SDL_Scancode code) {
  SDL_Event e{};
  e.type = type;
  e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.scancode = code;
  SDL_PushEvent(&e);
}

TEST(InputState, ATapBetweenTwoFramesCountsInTheNextFrameOnly) {
  if (!getenv("DISPLAY") && !getenv("WAYLAND_DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
  std::string error;
  auto sys = display::createSdlGraphicsSystem(&error);
  ASSERT_NE(sys, nullptr) << error;
  struct Case {
    SDL_Scancode code;
    int virtualKey;
  } cases[] = {
      {SDL_SCANCODE_ESCAPE, kVkEscape},   {SDL_SCANCODE_SPACE, kVkSpace}, {SDL_SCANCODE_RETURN, kVkReturn},
      {SDL_SCANCODE_KP_ENTER, kVkReturn}, {SDL_SCANCODE_F, 'F'},          {SDL_SCANCODE_RCTRL, kVkControl},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.virtualKey);
    beginFrame();
    // Down and up again before the next frame: the event loop sees both.
    pushKey(SDL_KEYDOWN, c.code);
    pushKey(SDL_KEYUP, c.code);
    display::Event e;
    while (sys->pollEvent(&e)) {
    }
    EXPECT_FALSE(keyIsDown(c.virtualKey)) << "counted before its frame";
    beginFrame();
    EXPECT_TRUE(keyIsDown(c.virtualKey)) << "the tap was missed";
    EXPECT_TRUE(keyIsDown(c.virtualKey)) << "asked twice in one frame";
    beginFrame();
    EXPECT_FALSE(keyIsDown(c.virtualKey)) << "still held a frame later";
  }
}

}  // namespace
}  // namespace floeplay::input
