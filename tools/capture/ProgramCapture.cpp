#include "ProgramCapture.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "FragmentReport.h"
#include "JsonTrace.h"
#include "WavOutput.h"
#include "app/AppTimer.h"
#include "app/Input.h"
#include "app/ScreensaverApp.h"
#include "app/ShowCounts.h"
#include "app/options/Options.h"
#include "platform/audio/AudioDevice.h"
#include "platform/clock/Clock.h"
#include "platform/display/HeadlessGraphicsSystem.h"
#include "platform/gfx/GlDevice.h"
#include "platform/gfx/PngWriter.h"
#include "scene/Bear.h"
#include "scene/Scene.h"

namespace floeplay::capture {

namespace {

// Where the fixed-step clock starts: any reading but 0, which the timer takes for "not stopped".
constexpr double kClockStart = 1000;

// Nobody at the keyboard: a capture is never ended or steered by input.
class NoInput : public InputSource {
 public:
  bool keyDown(int) override { return false; }
  bool openMouse() override { return false; }
  bool readMouse(input::MouseReading*) override { return false; }
};

std::string absolutePath(const std::string& p) {
  return p.empty() ? p : std::filesystem::absolute(p).string();
}

constexpr float kFireworksHeld = 1;  // seconds: the fireworks' clock is wound back to this before it runs out
constexpr int kFireworksStage = 7;   // the rocket's stage that launches the fireworks

// The bear starts the rocket where he stands, as his schedulers start it.
void startRocket() {
  Bear* bear = scene().bear();
  if (!bear) return;
  bear->state = BearState::Rocket;
  bear->play("start_wait_rocket");
  bear->rocketStage = 0;
  scene().schedule.trackActionDone = 1;
  scene().schedule.effectLatch = 0;
}

// The fragment report of the frame just drawn; false (having said why) when a file cannot be written.
bool writeFragmentReport(gfx::GlDevice& device, const std::string& prefix) {
  std::vector<gfx::GlDevice::DrawFragments> draws;
  std::vector<uint8_t> perPixel;
  device.endFragmentCount(&draws, &perPixel);
  const int w = device.backBufferWidth(), h = device.backBufferHeight();
  const std::string table = fragmentTable(draws, w, h);
  std::FILE* f = std::fopen((prefix + ".md").c_str(), "w");
  bool ok = f && std::fputs(table.c_str(), f) >= 0;
  if (f) ok = std::fclose(f) == 0 && ok;
  if (!ok) {
    std::fprintf(stderr, "floeplay-capture: cannot write %s.md\n", prefix.c_str());
    return false;
  }
  std::string error;
  if (!gfx::writePng(prefix + "-heat.png", w, h, heatMap(perPixel).data(), &error)) {
    std::fprintf(stderr, "floeplay-capture: %s\n", error.c_str());
    return false;
  }
  return true;
}

}  // namespace

long frameForSceneTime(double t, int fps) {
  return std::lround(t * fps) + 1;
}

namespace {

// The screensaver with its drawing switched off for the frames that need none.
class SelectiveDrawApp : public ScreensaverApp {
 public:
  bool drawNext = true;
  Result drawFrame() override { return drawNext ? ScreensaverApp::drawFrame() : gfx::kOk; }
};

}  // namespace

int captureProgram(const ProgramRun& runIn) {
  ProgramRun run = runIn;
  // Output paths are taken from where the tool was started, not from the installation folder.
  for (ProgramShot& s : run.shots) s.path = absolutePath(s.path);
  run.tracePath = absolutePath(run.tracePath);
  run.audioPath = absolutePath(run.audioPath);
  run.fragmentsPrefix = absolutePath(run.fragmentsPrefix);

  if (::chdir(run.folder.c_str()) != 0) {
    std::fprintf(stderr, "floeplay-capture: no installation folder \"%s\"\n", run.folder.c_str());
    return 1;
  }
  loadOptions(kOptionsFileName);

  JsonTrace trace;
  if (!run.tracePath.empty()) {
    if (!trace.open(run.tracePath)) {
      std::fprintf(stderr, "floeplay-capture: cannot write the trace %s\n", run.tracePath.c_str());
      return 1;
    }
    setTraceSink(&trace);
  }
  ShowCounts counts(run.tracePath.empty() ? nullptr : &trace);
  if (run.reportEvery > 0) setTraceSink(&counts);
  constexpr double kFirstReport = 60;  // seconds of scene time: the first line, once the show is under way
  const long firstReport = frameForSceneTime(kFirstReport, run.fps);
  const long reportFrames = std::max(1L, std::lround(run.reportEvery * run.fps));

  // The mix advances only when the run renders it, so music time follows the frames, not the wall clock.
  audio::AudioDevice& mixer = audio::audioDevice();
  if (run.mixRate > 0 ? !mixer.openOffline(run.mixRate) : !mixer.openOffline()) {
    std::fprintf(stderr, "floeplay-capture: cannot mix at %d Hz\n", run.mixRate);
    return 1;
  }
  WavOutput wav(mixer.sampleRate());
  std::vector<float> block;

  std::string error;
  auto system = display::createHeadlessGraphicsSystem(
      run.width, run.height, &error, run.quiet ? display::HeadlessDevice::Quiet : display::HeadlessDevice::Gl);
  if (!system) {
    std::fprintf(stderr, "floeplay-capture: %s\n", error.c_str());
    return 1;
  }
  NoInput noInput;
  setInputSource(&noInput);
  clock::ManualClock clock(kClockStart);
  appTimer().reset();
  appTimer().setClock(&clock);

  long frames = frameForSceneTime(run.seconds, run.fps);
  for (const ProgramShot& s : run.shots) frames = std::max(frames, frameForSceneTime(s.seconds, run.fps));

  int status = 0;
  {
    SelectiveDrawApp app;
    bool ended = false;
    app.setFixedSeed(run.seed);
    app.setExitHandler([&ended](int) { ended = true; });
    app.setGraphicsSystem(system.get());
    if (failed(app.create())) status = 1;  // the framework has said why
    if (gfx::GlDevice* device = system->glDevice(); device && run.drawNothing) device->setDrawing(false);
    std::vector<uint8_t> pixels;
    long mixed = 0;  // audio frames rendered so far
    bool fireworksBegun = false;
    if (run.reportEvery > 0) ShowCounts::printHeader(stdout);
    for (long k = 1; k <= frames && status == 0 && !ended; ++k) {
      trace.setTime(static_cast<double>(k - 1) / run.fps);
      clock.set(kClockStart + static_cast<double>(k) / run.fps);
      if (run.rocketAt >= 0 && frameForSceneTime(run.rocketAt, run.fps) == k) startRocket();
      gfx::GlDevice* glDevice = system->glDevice();
      const bool report = glDevice && run.fragmentsAt >= 0 && frameForSceneTime(run.fragmentsAt, run.fps) == k;
      if (report) glDevice->beginFragmentCount();
      // A frame that is shot is read after its present.
      for (const ProgramShot& s : run.shots)
        if (glDevice && frameForSceneTime(s.seconds, run.fps) == k) glDevice->keepNextFrame();
      if (run.drawShotsOnly) {
        app.drawNext = report;
        for (const ProgramShot& s : run.shots) {
          const long f = frameForSceneTime(s.seconds, run.fps);
          if (k == f || k + 1 == f) app.drawNext = true;
        }
      }
      if (failed(app.frameStep())) {
        std::fprintf(stderr, "floeplay-capture: frame %ld failed\n", k);
        status = 1;
        break;
      }
      if (report && !writeFragmentReport(*glDevice, run.fragmentsPrefix)) status = 1;
      if (Bear* bear = scene().bear(); run.holdFireworks && bear && bear->rocketStage == kFireworksStage) {
        if (!fireworksBegun) std::printf("floeplay-capture: fireworks from frame %ld\n", k);
        std::fflush(stdout);
        fireworksBegun = true;
        bear->rocketTimer = std::max(bear->rocketTimer, kFireworksHeld);
      }
      // The audio of this frame's span.
      const long upTo = static_cast<long>(std::floor(static_cast<double>(k) * mixer.sampleRate() / run.fps));
      const int count = static_cast<int>(upTo - mixed);
      block.resize(static_cast<size_t>(count) * audio::AudioDevice::kChannels);
      if (count > 0) mixer.render(block.data(), count);
      mixed = upTo;
      if (!run.audioPath.empty() && count > 0) wav.append(block.data(), count);
      if (run.reportEvery > 0 && k > 1 && (k == firstReport || (k - 1) % reportFrames == 0))
        ShowCounts::print(stdout, static_cast<double>(k - 1) / run.fps / 60, counts.read());

      for (const ProgramShot& s : run.shots) {
        if (frameForSceneTime(s.seconds, run.fps) != k) continue;
        gfx::GlDevice* device = system->glDevice();
        error.clear();
        if (!device || !device->readPixels(&pixels) ||
            !gfx::writePng(s.path, device->backBufferWidth(), device->backBufferHeight(), pixels.data(), &error)) {
          std::fprintf(stderr, "floeplay-capture: %s\n", error.empty() ? "cannot read the frame" : error.c_str());
          status = 1;
        }
      }
    }
    if (!ended) app.handleMessage({display::EventType::Close});
  }
  appTimer().setClock(nullptr);
  setInputSource(nullptr);
  setTraceSink(nullptr);
  trace.close();
  if (!run.audioPath.empty() && !wav.write(run.audioPath, &error)) {
    std::fprintf(stderr, "floeplay-capture: %s\n", error.c_str());
    status = 1;
  }
  return status;
}

}  // namespace floeplay::capture
