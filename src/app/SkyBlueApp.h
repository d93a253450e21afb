// A stand-in application until the screensaver's own lifecycle exists: it opens full screen at the stored
// resolution, clears the sky blue through the camera every frame, and ends on Escape, Space, Enter or a click
// (after the first two seconds, so a key still held from starting does not end it). Holding Ctrl+F prints the
// statistics line each time it changes (once a second).
#pragma once

#include "app/AppFramework.h"

namespace floeplay {

class SkyBlueApp : public AppFramework {
 public:
  SkyBlueApp();

  Result initApp() override;
  Result resetDeviceResources() override;
  Result advance() override;
  Result drawFrame() override;

  // Frames drawn so far.
  int frames() const { return frames_; }
  // Input may end the run (off for captures).
  void setInputEndsRun(bool on) { inputEndsRun_ = on; }

 private:
  int frames_ = 0;
  bool inputEndsRun_ = true;
  char lastStats_[kFrameStatsCapacity] = {};
};

// Creates the stand-in application and runs it; the exit code.
int runSkyBlueApp();

}  // namespace floeplay
