// The whole screensaver under floeplay-capture: ScreensaverApp from initApp to exitApp in an installation
// folder, on a fixed-step clock and a fixed seed, with no input, the audio mixed offline in step with the frames.
//
// Frame k (k = 1, 2, ...) is stepped with the clock k / fps after the start; its scene time is (k - 1) / fps, so
// the first scene frame is at 0. A shot at T seconds is taken from the frame whose scene time is nearest to T.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace floeplay::capture {

struct ProgramShot {
  double seconds = 0;
  std::string path;
};

struct ProgramRun {
  std::string folder = "build/media";  // the installation folder
  int fps = 30;
  double seconds = 1;  // scene time of the last frame
  int width = 640, height = 480;
  uint32_t seed = 1;
  std::vector<ProgramShot> shots;
  std::string tracePath;  // empty: no trace
  std::string audioPath;  // empty: the audio is mixed and dropped
  // Scene time at which the bear starts the rocket action (the fireworks finale), as if his scheduler had chosen
  // it; below 0: never (the show runs as it would).
  double rocketAt = -1;
  // The rocket's fireworks, once begun, go on for as long as the run lasts (the busiest scene, for benchmarks);
  // the frame they begin at is written to standard output.
  bool holdFireworks = false;
  // Nothing is drawn (a quiet headless system: no video, devices that keep state but no pixels), for runs of
  // hours; no shots can be taken.
  bool quiet = false;
  // Above 0: the memory and the show's counts (see app/ShowCounts.h) are printed to standard output after the
  // first minute of scene time and then every reportEvery seconds of it.
  double reportEvery = 0;
  int mixRate = 0;  // frames per second of the offline mix; 0: the audio device's usual rate
  // The scene runs and the frames are cleared and presented, but nothing is drawn into them (what a frame costs
  // around the scene's own drawing); the loading screens are drawn as usual.
  bool drawNothing = false;
  // Below 0: none. Else the fragment report on the frame nearest that scene time: PREFIX.md (the table, see
  // FragmentReport.h) and PREFIX-heat.png (fragments per pixel).
  double fragmentsAt = -1;
  std::string fragmentsPrefix;

  // Only the frames that are shot (and the one before each) are drawn; the others are stepped without drawing,
  // so a long run for a few shots costs little more than a quiet one. The show's course is the same.
  bool drawShotsOnly = false;
};

// The frame (1-based) whose scene time is nearest to t.
long frameForSceneTime(double t, int fps);

// Runs the program; the exit code (1 when it could not start or a frame failed; a fatal missing file ends the
// process with 1 on its own).
int captureProgram(const ProgramRun& run);

}  // namespace floeplay::capture
