// The black covers over the displays the scene does not use. The test machine has one display, so "keep" names
// a display that is not there and the one display is covered.
#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include "platform/window/Window.h"

namespace floeplay::win {
namespace {

TEST(DisplayCovers, CoverEveryOtherDisplayAndGoOnRelease) {
  if (!getenv("DISPLAY") && !getenv("WAYLAND_DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
  std::string error;
  ASSERT_TRUE(initVideo(&error)) << error;
  const int displays = displayCount();
  ASSERT_GE(displays, 1);
  {
    DisplayCovers covers;
    covers.cover(0);
    EXPECT_EQ(covers.count(), displays - 1);  // the scene's own display stays uncovered

    covers.cover(displays);  // no such display: every one is covered, the earlier covers replaced
    ASSERT_EQ(covers.count(), displays);
    DisplayMode m;
    ASSERT_TRUE(desktopMode(0, &m));
    SDL_Window* first = SDL_GetWindowFromID(covers.windowId(0));
    ASSERT_NE(first, nullptr);
    int w = 0, h = 0;
    SDL_GetWindowSize(first, &w, &h);
    EXPECT_EQ(w, m.width);
    EXPECT_EQ(h, m.height);
    EXPECT_TRUE(covers.repaint(covers.windowId(0)));
    EXPECT_FALSE(covers.repaint(covers.windowId(0) + 1000));

    const uint32_t id = covers.windowId(0);
    covers.release();
    EXPECT_EQ(covers.count(), 0);
    EXPECT_EQ(SDL_GetWindowFromID(id), nullptr);
    covers.cover(displays);
  }  // destroyed with their owner
  quitVideo();
}

}  // namespace
}  // namespace floeplay::win
