// A termination signal reaches the frame loop as one Close event; before the loop reads events it ends the
// process at once. Each case runs in a child process, since the handler stays for the life of a process.
#include "platform/window/Termination.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include "platform/display/SdlGraphicsSystem.h"

namespace floeplay::win {
namespace {

void useOffscreenWithoutDisplay() {
  if (!getenv("DISPLAY") && !getenv("WAYLAND_DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
}

// Exit codes of the child: 0 all as expected, 2 no system, 3 no Close, 4 Close repeated, 5 Close before the signal.
int signalInTheLoop() {
  useOffscreenWithoutDisplay();
  auto sys = display::createSdlGraphicsSystem();
  if (!sys) return 2;
  installTerminationHandler();
  display::Event e;
  while (sys->pollEvent(&e))
    if (e.type == display::EventType::Close) return 5;
  raise(SIGTERM);
  if (!terminationRequested()) return 3;
  if (!sys->pollEvent(&e) || e.type != display::EventType::Close) return 3;
  while (sys->pollEvent(&e))
    if (e.type == display::EventType::Close) return 4;  // one request, one Close
  return 0;
}

TEST(Termination, SignalInTheLoopBecomesOneClose) {
  EXPECT_EXIT(std::exit(signalInTheLoop()), ::testing::ExitedWithCode(0), "");
}

TEST(Termination, SignalBeforeTheLoopEndsAtOnceWithCodeZero) {
  EXPECT_EXIT(
      {
        installTerminationHandler();
        noteMessageLoopRunning(false);
        raise(SIGTERM);
        std::exit(7);  // not reached
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(Termination, SecondSignalEndsAtOnce) {
  EXPECT_EXIT(
      {
        installTerminationHandler();
        noteMessageLoopRunning(true);
        raise(SIGTERM);  // the loop is asked to end, but never looks
        raise(SIGTERM);
        std::exit(7);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(Termination, SignalWhileAMessageBoxWaitsEndsAtOnce) {
  // The loop runs, but a box holds it: nothing would read the Close, so the first signal ends the process.
  EXPECT_EXIT(
      {
        installTerminationHandler();
        noteMessageLoopRunning(true);
        noteModalBox(true);
        raise(SIGTERM);
        std::exit(7);
      },
      ::testing::ExitedWithCode(0), "");
  // Once the box is gone, a signal is the loop's again.
  EXPECT_EXIT(
      {
        installTerminationHandler();
        noteMessageLoopRunning(true);
        noteModalBox(true);
        noteModalBox(false);
        raise(SIGTERM);
        std::exit(terminationRequested() ? 7 : 8);
      },
      ::testing::ExitedWithCode(7), "");
}

}  // namespace
}  // namespace floeplay::win
