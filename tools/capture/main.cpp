// floeplay-capture: runs the screensaver headless on a fixed-step clock and seed, and writes PNG screenshots, a
// trace of events and the mixed audio.
//
//   floeplay-capture [--folder DIR] [--fps N] [--seconds S] [--size WxH] [--seed N] [--shot SECONDS:PATH]...
//                    [--trace PATH] [--audio PATH] [--rocket SECONDS] [--fireworks]
//                    [--headless] [--report-every SECONDS] [--mix-rate HZ] [--draw-nothing]
//                    [--fragments SECONDS:PREFIX] [--draw-shots-only] [--draw-hidden] [--leave-out PARTS]
//                    [--sky-two-passes]
//   floeplay-capture --test-scene [--fps N] [--seconds S] [--size WxH] [--seed N] [--shot SECONDS:PATH]...
//
// With no display (DISPLAY and WAYLAND_DISPLAY unset) SDL's offscreen driver is used, otherwise a hidden window.
// The screensaver runs from initApp to exitApp in the installation folder (default build/media) with the options
// file found there; scene time counts from the first scene frame (see ProgramCapture.h).
//
// --headless draws nothing (no video at all: devices that keep state and resources but no pixels), for soak runs
// of hours; --report-every prints the memory and the show's counts after the first minute and then every SECONDS
// of scene time; --mix-rate mixes the audio at a lower rate to save time on long runs. --draw-nothing runs the show
// with every draw of the scene dropped, the frames still cleared and presented (what a frame costs around it).
// --fragments counts, for the frame at that time, the fragments each part of the scene produces and how many are
// drawn: PREFIX.md, a table, and PREFIX-heat.png, the fragments of each pixel (see FragmentReport.h).
// --draw-hidden draws also the sky cells that the far sea paints over, which the scene leaves out. --leave-out
// draws the show without some of its parts (a comma-separated list of sky, sea, meshes, sprites), to measure what
// each costs. --sky-two-passes draws the two cloud layers one draw each, as on a device that cannot lay textures,
// where the show draws them in one.
//
// --test-scene draws the small test scene instead, as an application of the framework: frame k (k = 1, 2, ...)
// is stepped with the clock k / fps after the start, and a shot at time T is taken from frame round(T * fps), or
// from the first frame for T below one step (the framework draws nothing in a pass whose elapsed time is 0).
#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "CaptureApp.h"
#include "ProgramCapture.h"
#include "app/AppTimer.h"
#include "platform/clock/Clock.h"
#include "platform/display/HeadlessGraphicsSystem.h"
#include "platform/gfx/GlDevice.h"
#include "platform/gfx/PngWriter.h"
#include "render/SkyLayer.h"
#include "scene/Scene.h"

namespace {

// Where the fixed-step clock starts: any reading but 0, which the timer takes for "not stopped".
constexpr double kClockStart = 1000;
constexpr double kMaxSeconds = 86400.0;  // a day of frames at most

struct Shot {
  long frame;
  std::string path;
};

bool parseSize(const std::string& s, int* w, int* h) {
  int a = 0, b = 0;
  char x = 0, extra = 0;
  if (std::sscanf(s.c_str(), "%d%c%d%c", &a, &x, &b, &extra) != 3 || (x != 'x' && x != 'X')) return false;
  if (a < 16 || b < 16 || a > 8192 || b > 8192) return false;
  *w = a;
  *h = b;
  return true;
}

// SECONDS:PATH with 0 <= SECONDS <= an hour; says what is wrong otherwise.
bool parseShot(const std::string& s, double* at, std::string* path) {
  size_t colon = s.find(':');
  const std::string time = s.substr(0, colon);
  char* end = nullptr;
  double t = colon == std::string::npos ? -1 : std::strtod(time.c_str(), &end);
  if (colon == std::string::npos || colon == 0 || colon + 1 >= s.size() || !(t >= 0 && t <= kMaxSeconds) || !end ||
      *end) {
    std::fprintf(stderr, "floeplay-capture: --shot must be SECONDS:PATH, not \"%s\"\n", s.c_str());
    return false;
  }
  *at = t;
  *path = s.substr(colon + 1);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace floeplay;
  // Nobody is there to click a box: every message the show would put in one goes to standard error.
  ::setenv("FLOEPLAY_NONINTERACTIVE", "1", 1);
  CLI::App app{"Runs Floeplay headless and writes PNG screenshots, a trace and the audio"};
  app.set_version_flag("--version", "floeplay-capture " FLOEPLAY_VERSION, "show the version and end");
  int fps = 30;
  double seconds = 1.0;
  std::string size = "640x480";
  uint32_t seed = 1;
  std::vector<std::string> shotArgs;
  std::string folder = "build/media";
  std::string tracePath, audioPath;
  bool testScene = false;
  app.add_option("--fps", fps, "frames per second of the fixed-step clock")->check(CLI::Range(1, 1000));
  app.add_option("--seconds", seconds, "how long to run")->check(CLI::Range(0.0, kMaxSeconds));
  app.add_option("--size", size, "back-buffer size WxH");
  app.add_option("--seed", seed, "seed in place of the calendar time");
  app.add_option("--shot", shotArgs, "SECONDS:PATH, a screenshot of the frame at that time (repeatable)");
  app.add_option("--folder", folder, "the installation folder to run in");
  app.add_option("--trace", tracePath, "PATH: JSON lines of animations, sounds, tracks and scene-list changes");
  app.add_option("--audio", audioPath, "PATH: the mixed effects and music of the run as a WAV file");
  double rocketAt = -1;
  app.add_option("--rocket", rocketAt, "SECONDS: the bear starts the rocket (the fireworks finale) at that scene time")
      ->check(CLI::Range(0.0, kMaxSeconds));
  bool holdFireworks = false;
  app.add_flag("--fireworks", holdFireworks,
               "hold the rocket's fireworks once they begin (the rocket starts at 1 s unless --rocket says)");
  bool headless = false;
  app.add_flag("--headless", headless, "draw nothing (no video, no shots): for long runs");
  double reportEvery = 0;
  app.add_option("--report-every", reportEvery,
                 "SECONDS: print memory and counts after the first minute, then every SECONDS of scene time")
      ->check(CLI::Range(1.0, kMaxSeconds));
  int mixRate = 0;
  app.add_option("--mix-rate", mixRate, "HZ: the rate of the offline mix (default the device's)")
      ->check(CLI::Range(8000, 96000));
  std::string fragmentsArg;
  app.add_option("--fragments", fragmentsArg, "SECONDS:PREFIX, the fragment report of the frame at that time");
  bool drawNothing = false;
  app.add_flag("--draw-nothing", drawNothing, "run the show but draw nothing of it (clear and present only)");
  bool drawShotsOnly = false;
  app.add_flag("--draw-shots-only", drawShotsOnly,
               "draw only the frames that are shot (and the one before each): the same show, much faster");
  bool drawHidden = false;
  app.add_flag("--draw-hidden", drawHidden,
               "draw also what the scene leaves out because later drawing covers it (to compare frames)");
  bool skyTwoPasses = false;
  app.add_flag("--sky-two-passes", skyTwoPasses, "draw the two cloud layers one draw each, not in one (to compare)");
  std::vector<std::string> leaveOut;
  app.add_option("--leave-out", leaveOut, "PARTS: sky, sea, meshes, sprites (comma-separated): drawn without them")
      ->delimiter(',')
      ->check(CLI::IsMember({"sky", "sea", "meshes", "sprites"}));
  app.add_flag("--test-scene", testScene, "draw the small test scene instead of the screensaver");
  CLI11_PARSE(app, argc, argv);

  int width = 0, height = 0;
  if (!parseSize(size, &width, &height)) {
    std::fprintf(stderr, "floeplay-capture: --size must be WxH (16 to 8192 each), not \"%s\"\n", size.c_str());
    return 2;
  }
  if (headless && (testScene || !shotArgs.empty())) {
    std::fprintf(stderr, "floeplay-capture: --headless draws nothing, so it takes no --shot and no --test-scene\n");
    return 2;
  }
  floeplay::setSkyCellCulling(!drawHidden);
  floeplay::setSkyOnePass(!skyTwoPasses);
  unsigned partsLeftOut = 0;
  for (const std::string& part : leaveOut)
    partsLeftOut |= part == "sky"      ? floeplay::kPartSky
                    : part == "sea"    ? floeplay::kPartSea
                    : part == "meshes" ? floeplay::kPartMeshes
                                       : floeplay::kPartSprites;
  floeplay::setScenePartsLeftOut(partsLeftOut);
  if (!testScene) {
    capture::ProgramRun run;
    run.folder = folder;
    run.fps = fps;
    run.seconds = seconds;
    run.width = width;
    run.height = height;
    run.seed = seed;
    run.tracePath = tracePath;
    run.audioPath = audioPath;
    run.rocketAt = holdFireworks && rocketAt < 0 ? 1 : rocketAt;
    run.holdFireworks = holdFireworks;
    run.quiet = headless;
    run.reportEvery = reportEvery;
    run.mixRate = mixRate;
    run.drawNothing = drawNothing;
    if (!fragmentsArg.empty()) {
      std::string prefix;
      if (!parseShot(fragmentsArg, &run.fragmentsAt, &prefix)) return 2;
      run.fragmentsPrefix = prefix;
    }

    run.drawShotsOnly = drawShotsOnly;
    for (const std::string& s : shotArgs) {
      double at = 0;
      std::string path;
      if (!parseShot(s, &at, &path)) return 2;
      run.shots.push_back({at, path});
    }
    return capture::captureProgram(run);
  }

  long frames = std::lround(seconds * fps);
  std::vector<Shot> shots;
  for (const std::string& s : shotArgs) {
    double at = 0;
    std::string path;
    if (!parseShot(s, &at, &path)) return 2;
    long frame = std::lround(at * fps);
    if (frame < 1) frame = 1;
    if (frame > frames) frames = frame;
    shots.push_back({frame, path});
  }

  std::string error;
  auto system = display::createHeadlessGraphicsSystem(width, height, &error);
  if (!system) {
    std::fprintf(stderr, "floeplay-capture: %s\n", error.c_str());
    return 1;
  }
  clock::ManualClock clock(kClockStart);
  appTimer().reset();
  appTimer().setClock(&clock);
  int status = 0;
  {
    capture::CaptureApp application(seed, width, height);
    application.setGraphicsSystem(system.get());
    if (failed(application.create())) return 1;  // the framework has said why
    std::vector<uint8_t> pixels;
    for (long k = 1; k <= frames && status == 0; ++k) {
      clock.set(kClockStart + static_cast<double>(k) / fps);
      // A frame that is shot is read after its present.
      for (const Shot& s : shots)
        if (gfx::GlDevice* device = system->glDevice(); device && s.frame == k) device->keepNextFrame();
      if (failed(application.frameStep())) {
        std::fprintf(stderr, "floeplay-capture: frame %ld failed\n", k);
        status = 1;
        break;
      }
      for (const Shot& s : shots) {
        if (s.frame != k) continue;
        gfx::GlDevice* device = system->glDevice();
        if (!device || !device->readPixels(&pixels) ||
            !gfx::writePng(s.path, device->backBufferWidth(), device->backBufferHeight(), pixels.data(), &error)) {
          std::fprintf(stderr, "floeplay-capture: %s\n", error.empty() ? "cannot read the frame" : error.c_str());
          status = 1;
        }
      }
    }
    application.handleMessage({display::EventType::Close});
  }
  appTimer().setClock(nullptr);
  return status;
}
