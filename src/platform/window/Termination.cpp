#include "platform/window/Termination.h"

#include <signal.h>
#include <unistd.h>

#include <initializer_list>

namespace floeplay::win {

namespace {

volatile sig_atomic_t gRequested = 0;
volatile sig_atomic_t gLoopRunning = 0;
volatile sig_atomic_t gModalBoxes = 0;  // message boxes up (a box may be shown from inside another's wait)

void onSignal(int) {
  // Only async-signal-safe work here: a flag, or the immediate end.
  if (gRequested || !gLoopRunning || gModalBoxes > 0) ::_exit(0);
  gRequested = 1;
}

}  // namespace

void installTerminationHandler() {
  struct sigaction action = {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  for (int s : {SIGTERM, SIGINT, SIGHUP}) sigaction(s, &action, nullptr);
}

bool terminationRequested() {
  return gRequested != 0;
}

void noteMessageLoopRunning(bool on) {
  gLoopRunning = on ? 1 : 0;
}

void noteModalBox(bool up) {
  gModalBoxes = gModalBoxes + (up ? 1 : -1);
}

}  // namespace floeplay::win
