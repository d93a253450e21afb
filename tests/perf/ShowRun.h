// The whole screensaver run on a scripted graphics system and a fixed-step clock, for the performance test and
// the in-process benchmarks: started in the stand-in installation folder, stepped frame by frame, and taken to
// the busiest part of the show (the rocket's fireworks).
#pragma once

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "app/AppTimer.h"
#include "app/FakeGraphicsSystem.h"
#include "app/Input.h"
#include "app/ScreensaverApp.h"
#include "app/options/Options.h"
#include "perf/StandInMedia.h"
#include "platform/audio/AudioDevice.h"
#include "platform/clock/Clock.h"
#include "platform/gfx/QuietDevice.h"
#include "scene/Bear.h"
#include "scene/Scene.h"

namespace floeplay::perf {

// The fake system handing out recording devices (quiet or not).
class ShowSystem : public test::FakeGraphicsSystem {
 public:
  bool quiet = false;
  gfx::Result createDevice(int, display::DeviceType, uint32_t, const display::PresentParams& p,
                           std::unique_ptr<gfx::GraphicsDevice>* out) override {
    auto d = quiet ? std::make_unique<gfx::QuietDevice>(p.width, p.height)
                   : std::make_unique<gfx::RecordingDevice>(p.width, p.height);
    lastDevice = d.get();
    *out = std::move(d);
    return gfx::kOk;
  }
};

class NoInput : public InputSource {
 public:
  bool keyDown(int) override { return false; }
  bool openMouse() override { return false; }
  bool readMouse(input::MouseReading*) override { return false; }
};

class ShowRun {
 public:
  // Enters the stand-in folder under the build's media and starts the program at width x height.
  bool start(const std::string& folder, int width, int height, bool quiet) {
    if (!bench::makeStandInFolder(folder, std::string(FLOEPLAY_BUILD_DIR) + "/media")) {
      std::fprintf(stderr, "cannot make the installation folder %s\n", folder.c_str());
      return false;
    }
    if (::chdir(folder.c_str()) != 0) return false;
    loadOptions(kOptionsFileName);
    audio::audioDevice().openOffline();
    setInputSource(&input_);
    appTimer().reset();
    appTimer().setClock(&clock_);
    system_.quiet = quiet;
    system_.adapters.push_back(test::standardAdapter({{width, height, 60, display::Format::X8R8G8B8}}));
    system_.adapters.back().desktop = {width, height, 60, display::Format::X8R8G8B8};
    options().screenWidth = width;
    options().screenHeight = height;
    app_ = std::make_unique<ScreensaverApp>();
    app_->setFixedSeed(7);
    app_->setInstallFatalHooks(false);
    app_->setExitHandler([](int) {});
    app_->setGraphicsSystem(&system_);
    return app_->create() == gfx::kOk;
  }
  ~ShowRun() {
    if (app_) app_->handleMessage({display::EventType::Close});
    app_.reset();
    appTimer().setClock(nullptr);
    setInputSource(nullptr);
  }

  // One frame dt seconds after the last (the device keeps the record of this frame only); false when it failed.
  bool step(double dt) {
    if (system_.lastDevice) system_.lastDevice->clearRecord();
    clock_.advance(dt);
    return app_->frameStep() == gfx::kOk;
  }
  // The bear starts an action as his schedulers start it.
  static void startAction(BearState state, const char* animation) {
    Bear* b = scene().bear();
    if (!b) return;
    b->state = state;
    b->play(animation);
    b->rocketStage = 0;
    scene().schedule.trackActionDone = 1;
    scene().schedule.effectLatch = 0;
  }
  static void startRocket() { startAction(BearState::Rocket, "start_wait_rocket"); }
  static bool fireworksOn() {
    Bear* b = scene().bear();
    return b && b->rocketTimer > 0;
  }
  // Runs warmUp seconds of the show, starts the rocket and steps on until its fireworks have begun (at most a
  // minute). False when they never did.
  bool toFireworks(double warmUp, double dt) {
    for (double t = 0; t < warmUp; t += dt)
      if (!step(dt)) return false;
    startRocket();
    for (double t = 0; t < 60; t += dt) {
      if (!step(dt)) return false;
      if (fireworksOn()) return true;
    }
    return false;
  }

  gfx::RecordingDevice& device() { return *system_.lastDevice; }
  ScreensaverApp& app() { return *app_; }

 private:
  NoInput input_;
  clock::ManualClock clock_{100};
  ShowSystem system_;
  std::unique_ptr<ScreensaverApp> app_;
};

}  // namespace floeplay::perf
