// floeplay-capture: runs the drawing headless on a fixed-step clock and writes PNG screenshots.
//
//   floeplay-capture [--fps N] [--seconds S] [--size WxH] [--seed N] [--shot SECONDS:PATH]...
//
// With no display (DISPLAY and WAYLAND_DISPLAY unset) SDL's offscreen driver is used, otherwise a hidden window.
// The test scene runs as an application of the framework on a fixed-step clock: frame k (k = 1, 2, ...) is
// stepped with the clock k / fps after the start, and a shot at time T is taken from frame round(T * fps), or
// from the first frame for T below one step (the framework draws nothing in a pass whose elapsed time is 0).
#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "CaptureApp.h"
#include "app/AppTimer.h"
#include "platform/clock/Clock.h"
#include "platform/display/HeadlessGraphicsSystem.h"
#include "platform/gfx/GlDevice.h"
#include "platform/gfx/PngWriter.h"

namespace {

// Where the fixed-step clock starts: any reading but 0, which the timer takes for "not stopped".
constexpr double kClockStart = 1000;
constexpr double kMaxSeconds = 3600.0;  // an hour of frames at most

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

}  // namespace

int main(int argc, char** argv) {
  using namespace floeplay;
  CLI::App app{"Runs Floeplay's drawing headless and writes PNG screenshots"};
  int fps = 30;
  double seconds = 1.0;
  std::string size = "640x480";
  uint32_t seed = 1;
  std::vector<std::string> shotArgs;
  app.add_option("--fps", fps, "frames per second of the fixed-step clock")->check(CLI::Range(1, 1000));
  app.add_option("--seconds", seconds, "how long to run")->check(CLI::Range(0.0, kMaxSeconds));
  app.add_option("--size", size, "back-buffer size WxH");
  app.add_option("--seed", seed, "seed in place of the calendar time");
  app.add_option("--shot", shotArgs, "SECONDS:PATH, a screenshot of the frame at that time (repeatable)");
  CLI11_PARSE(app, argc, argv);

  int width = 0, height = 0;
  if (!parseSize(size, &width, &height)) {
    std::fprintf(stderr, "floeplay-capture: --size must be WxH (16 to 8192 each), not \"%s\"\n", size.c_str());
    return 2;
  }
  long frames = std::lround(seconds * fps);
  std::vector<Shot> shots;
  for (const std::string& s : shotArgs) {
    size_t colon = s.find(':');
    const std::string time = s.substr(0, colon);
    char* end = nullptr;
    double at = colon == std::string::npos ? -1 : std::strtod(time.c_str(), &end);
    if (colon == std::string::npos || colon == 0 || colon + 1 >= s.size() || !(at >= 0 && at <= kMaxSeconds) || !end ||
        *end) {
      std::fprintf(stderr, "floeplay-capture: --shot must be SECONDS:PATH, not \"%s\"\n", s.c_str());
      return 2;
    }
    long frame = std::lround(at * fps);
    if (frame < 1) frame = 1;
    if (frame > frames) frames = frame;
    shots.push_back({frame, s.substr(colon + 1)});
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
