// Ending on a signal: a screensaver host ends its hack with SIGTERM and expects it gone at once.
//
//   installTerminationHandler()  SIGTERM, SIGINT and SIGHUP from now on: the first asks the message loop to end
//                                (the window system reports a Close); while no message loop runs yet (start-up,
//                                loading), or on a second signal, the process ends at once with exit code 0.
//   terminationRequested()       a signal has come; the window system turns it into a Close event.
//   noteMessageLoopRunning(on)   the window system tells when events are being read, so a signal can wait for it.
//   noteModalBox(up)             a message box is up (or gone again): nothing reads the loop's events meanwhile,
//                                so a signal ends the process at once, box and all.
#pragma once

namespace floeplay::win {

void installTerminationHandler();
bool terminationRequested();
void noteMessageLoopRunning(bool on);
void noteModalBox(bool up);

}  // namespace floeplay::win
