/*
 * Runs the application framework on a fake graphics system and a clock moved by hand, and checks
 * the order of its lifecycle calls, the device it settles on and the text it shows. TestApp writes
 * the calls into a log, which the tests compare with the expected order or clear before the part
 * they look at. The fixture owns the clock and the fake system; both have to be in place before
 * create(). Frames then come from single frameStep() calls after moving the clock, or from run()
 * with a clock that moves by itself. The last tests call AppTimer and formatErrorText directly,
 * with no application.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "FakeGraphicsSystem.h"
#include "app/AppFramework.h"
#include "app/AppTimer.h"
#include "platform/diag/FailureReason.h"
#include "render/Camera.h"

namespace floeplay {
namespace {

using display::DeviceType;
using display::DisplayMode;
using display::Event;
using display::EventType;
using display::Format;
using gfx::DeviceStatus;
using test::FakeGraphicsSystem;
using test::standardAdapter;

// One frame at 30 frames a second; the exact "30.00 fps" expected below rests on it.
constexpr double kStep = 1.0 / 30;

// Logs every lifecycle call; like the screensaver, its first reset switches to full screen.
class TestApp : public AppFramework {
 public:
  // The stored size equals the second mode of the fixture's adapter, so full screen normally comes
  // out as 1024 x 768. With false the application stays in its window.
  explicit TestApp(bool goFullScreen = true) : goFullScreen_(goFullScreen) {
    useDepthBuffer_ = true;
    screenWidth_ = 1024;
    screenHeight_ = 768;
  }
  std::vector<std::string> log;
  int frames = 0;
  // Negative means never; the count is compared after the frame has been added to it.
  int closeAfter = -1;  // post a close after this many frames
  Result failDraw = gfx::kOk;
  // Not owned. It is null in tests that call setGraphicsSystem() themselves instead of start(),
  // and closeAfter then does nothing.
  FakeGraphicsSystem* sys = nullptr;

  Result initApp() override { return note("initApp"); }
  Result createDeviceResources() override { return note("create"); }
  // The entry is logged before the switch, so the log keeps the order "reset windowed", "lose",
  // "reset full". The reset that follows the switch finds windowed() false and does not toggle
  // again.
  Result resetDeviceResources() override {
    note(windowed() ? "reset windowed" : "reset full");
    if (goFullScreen_ && windowed()) toggleFullScreen();
    return gfx::kOk;
  }
  Result advance() override { return note("advance"); }
  // The close is posted as an event, so the frame that asks for it still runs to its end. The
  // camera's beginFrame and endFrame give the device the clear that the statistics test counts,
  // and they run even when failDraw is about to be returned.
  Result drawFrame() override {
    ++frames;
    if (closeAfter >= 0 && frames >= closeAfter && sys) sys->postClose();
    camera().beginFrame(*device());
    camera().endFrame(*device());
    return failDraw;
  }
  Result loseDeviceResources() override { return note("lose"); }
  Result destroyDeviceResources() override { return note("destroy"); }
  Result exitApp() override { return note("exit"); }
  // Notes the two events that leave no lifecycle call in the log, then passes every event on:
  // without the base class the framework would not react to minimising, resizing or closing.
  Result handleMessage(const Event& e) override {
    if (e.type == EventType::Minimized) note("minimized");
    if (e.type == EventType::Restored) note("restored");
    return AppFramework::handleMessage(e);
  }

 private:
  // Returns success so that an override can log and answer in one statement.
  Result note(const char* what) {
    log.push_back(what);
    return gfx::kOk;
  }
  bool goFullScreen_;
};

class Framework : public ::testing::Test {
 protected:
  // The timer is shared between tests, so what an earlier one left in it is cleared before this
  // test's clock goes in.
  void SetUp() override {
    appTimer().reset();
    appTimer().setClock(&clock);
    sys.adapters.push_back(
        standardAdapter({DisplayMode{800, 600, 60, Format::X8R8G8B8}, DisplayMode{1024, 768, 60, Format::X8R8G8B8}}));
  }
  // The timer must let go of the clock before the fixture that owns it is destroyed. That comes
  // before the reset because a test's own Ticking clock has already gone out of scope by now.
  void TearDown() override {
    appTimer().setClock(nullptr);
    appTimer().reset();
  }
  // The system has to be set before create(), which looks for its adapters there. A failed ASSERT
  // here leaves this function but not the test that called it.
  void start(TestApp& app) {
    app.sys = &sys;
    app.setGraphicsSystem(&sys);
    ASSERT_EQ(app.create(), gfx::kOk);
  }
  // -1 tells "no device was ever created" from "a device that has presented nothing".
  int presents() const { return sys.lastDevice ? sys.lastDevice->presents() : -1; }

  clock::ManualClock clock{100};
  FakeGraphicsSystem sys;
};

TEST_F(Framework, StartsWindowedThenSwitchesToFullScreenAtTheChosenMode) {
  TestApp app;
  start(app);
  const std::vector<std::string> want = {"initApp", "create", "reset windowed", "lose", "reset full"};
  EXPECT_EQ(app.log, want);
  EXPECT_TRUE(app.ready());
  EXPECT_TRUE(app.active());
  EXPECT_FALSE(app.windowed());
  EXPECT_TRUE(sys.fullScreen);
  EXPECT_FALSE(sys.cursorShown);
  // One creation in all: going to full screen resets the device made for the window and does not
  // make a second one.
  ASSERT_EQ(sys.createdWith.size(), 1u);
  EXPECT_TRUE(sys.createdWith[0].windowed);
  EXPECT_EQ(sys.createdWith[0].width, 400);  // the creation client size
  EXPECT_EQ(sys.createdWith[0].depthFormat, Format::D16);
  EXPECT_EQ(app.backBufferWidth(), 1024);
  EXPECT_EQ(app.backBufferHeight(), 768);
  EXPECT_EQ(sys.lastDevice->backBufferWidth(), 1024);
}

TEST_F(Framework, AStillClockDrawsOnceAndStatisticsComeOnTheFirstFrame) {
  TestApp app;
  start(app);
  clock.advance(kStep);
  ASSERT_EQ(app.frameStep(), gfx::kOk);
  ASSERT_EQ(app.frameStep(), gfx::kOk);  // same clock reading: elapsed 0, nothing happens
  EXPECT_EQ(app.frames, 1);
  EXPECT_EQ(presents(), 1);
  // The second step, which found no time passed, has not overwritten the elapsed time of the
  // first.
  EXPECT_NEAR(app.elapsedTime(), kStep, 1e-6);
  // Here the pattern fixes the form of the text and leaves the rate open; the exact rate is
  // checked after the loop.
  EXPECT_TRUE(std::regex_match(app.frameStats(), std::regex(R"(\d+\.\d\d fps \(1024x768x32\) \(DEPTH_COMPONENT16\))")))
      << app.frameStats();

  // 40 steps of 1/30 s are about 1.33 s of clock time. With the frame already drawn they make the
  // 41 frames, and the 41 clears, expected below.
  for (int i = 0; i < 40; ++i) {
    clock.advance(kStep);
    app.frameStep();
  }
  EXPECT_STREQ(app.frameStats(), "30.00 fps (1024x768x32) (DEPTH_COMPONENT16)");
  EXPECT_EQ(app.frames, 41);
  // Every frame was cleared sky blue through the camera.
  auto clears = sys.lastDevice->callsOf(gfx::CallKind::Clear);
  ASSERT_EQ(clears.size(), 41u);
  EXPECT_EQ(clears.back().b, 0xFF0099FFu);
}

// The statistics name the depth format the device really draws with, as GL names it, not the one chosen from the
// list (a GL device gives 24-bit depth with 8-bit stencil whatever was asked for).
TEST_F(Framework, StatisticsNameTheDepthFormatInUse) {
  TestApp app;
  start(app);
  // The device exists only after start(), and the bits must be set before the first frame because
  // the statistics appear with it.
  sys.lastDevice->setDepthStencilBits({24, 8});
  clock.advance(kStep);
  app.frameStep();
  EXPECT_TRUE(std::regex_match(app.frameStats(), std::regex(R"(\d+\.\d\d fps \(1024x768x32\) \(DEPTH24_STENCIL8\))")))
      << app.frameStats();
}

TEST_F(Framework, SixteenBitDesktopAndNoDepthBufferInTheStatistics) {
  // The adapter now offers a single 16-bit mode. The stored 1024 x 768 is not among its modes, so
  // the application ends up at 640 x 480 and the text reads 640x480x16.
  sys.adapters[0].desktop.format = Format::R5G6B5;
  sys.adapters[0].modes = {DisplayMode{640, 480, 60, Format::R5G6B5}};
  class Plain : public TestApp {
   public:
    // Runs after TestApp's constructor and so undoes its choice of a depth buffer; the statistics
    // then have no second bracket.
    Plain() { useDepthBuffer_ = false; }
  } app;
  start(app);
  clock.advance(kStep);
  app.frameStep();
  EXPECT_TRUE(std::regex_match(app.frameStats(), std::regex(R"(\d+\.\d\d fps \(640x480x16\))"))) << app.frameStats();
}

TEST_F(Framework, LostDeviceWaitsThenResets) {
  TestApp app;
  start(app);
  app.log.clear();
  // While the device is lost a step succeeds but does nothing: no frame, and no lifecycle call
  // either.
  sys.lastDevice->setStatus(DeviceStatus::Lost);
  for (int i = 0; i < 3; ++i) {
    clock.advance(kStep);
    EXPECT_EQ(app.frameStep(), gfx::kOk);
  }
  EXPECT_EQ(app.frames, 0);
  EXPECT_TRUE(app.log.empty());

  // The device can now be reset. One step does the lose and reset pair, and drawing starts again
  // with the step after it.
  sys.lastDevice->setStatus(DeviceStatus::NotReset);
  clock.advance(kStep);
  EXPECT_EQ(app.frameStep(), gfx::kOk);
  const std::vector<std::string> want = {"lose", "reset full"};
  EXPECT_EQ(app.log, want);
  EXPECT_EQ(app.frames, 0);  // the reset pass draws nothing
  EXPECT_EQ(sys.lastDevice->backBufferWidth(), 1024);

  clock.advance(kStep);
  EXPECT_EQ(app.frameStep(), gfx::kOk);
  EXPECT_EQ(app.frames, 1);
}

TEST_F(Framework, AFailedResetIsReturned) {
  TestApp app;
  start(app);
  sys.lastDevice->setStatus(DeviceStatus::NotReset);
  sys.lastDevice->setResetResult(gfx::kFail);
  // The clock has not moved since start(), and still the reset is tried: the state of the device
  // is looked at before the elapsed time.
  EXPECT_EQ(app.frameStep(), gfx::kFail);
}

TEST_F(Framework, MinimisedLoopWaitsAndStepsNoFrames) {
  TestApp app;
  start(app);
  app.log.clear();
  app.closeAfter = 3;
  sys.events = {{EventType::Minimized}, {EventType::Restored}};
  // The clock moves on every read, so each pass of the loop has a frame to draw.
  class Ticking : public clock::Clock {
   public:
    // Starts above the fixture's 100, so the time does not run backwards when this clock replaces
    // the manual one.
    double t = 200;
    double now() override { return t += kStep; }
  } ticking;
  appTimer().setClock(&ticking);
  EXPECT_EQ(app.run(), 0);
  // One wait is enough: the loop waits while minimised, and the restore event ends it.
  EXPECT_EQ(sys.waits, 1);
  ASSERT_GE(app.log.size(), 2u);
  EXPECT_EQ(app.log[0], "minimized");
  EXPECT_EQ(app.log[1], "restored");  // nothing was advanced in between
  // The close is posted during the third frame, and no fourth is drawn before the loop sees it.
  EXPECT_EQ(app.frames, 3);
  EXPECT_FALSE(sys.window);
  EXPECT_EQ(app.log.back(), "exit");
}

TEST_F(Framework, FailingDrawClosesThroughTheShutDown) {
  TestApp app;
  start(app);
  app.log.clear();
  app.failDraw = gfx::kFail;
  class Ticking : public clock::Clock {
   public:
    double t = 300;
    double now() override { return t += kStep; }
  } ticking;
  appTimer().setClock(&ticking);
  // A failed draw ends the loop like an ordinary close, so run() still returns 0.
  EXPECT_EQ(app.run(), 0);
  // "advance" stands once because the first frame already fails. The draw itself writes nothing to
  // the log.
  const std::vector<std::string> want = {"advance", "lose", "destroy", "exit"};
  EXPECT_EQ(app.log, want);
  EXPECT_FALSE(sys.window);
  EXPECT_EQ(app.device(), nullptr);
  EXPECT_TRUE(app.quitPosted());
}

TEST_F(Framework, NestedPauseHoldsTheTimerUntilTheLastRelease) {
  TestApp app;
  start(app);
  // Pauses are counted: two requests need two releases, so the first release below leaves the
  // application not ready and the timer stopped.
  app.pause(true);
  app.pause(true);
  clock.advance(5);
  app.pause(false);
  EXPECT_FALSE(app.ready());
  EXPECT_TRUE(appTimer().stopped());
  EXPECT_EQ(appTimer().elapsedTime(), 0);
  app.pause(false);
  EXPECT_TRUE(app.ready());
  EXPECT_FALSE(appTimer().stopped());
  // The paused five seconds do not count as application time.
  EXPECT_NEAR(appTimer().appTime(), 0, 1e-9);
}

TEST_F(Framework, WindowedResizeResetsAtTheNewClientSize) {
  TestApp app(false);
  start(app);
  EXPECT_TRUE(app.windowed());
  app.log.clear();
  // In a window the new client size becomes the back buffer size through one lose and reset pair.
  app.handleMessage({EventType::Resized, 640, 480});
  const std::vector<std::string> want = {"lose", "reset windowed"};
  EXPECT_EQ(app.log, want);
  EXPECT_EQ(app.backBufferWidth(), 640);
  EXPECT_EQ(app.backBufferHeight(), 480);
  EXPECT_TRUE(app.ready());
  app.handleMessage({EventType::Resized, 640, 480});  // same size: nothing
  EXPECT_EQ(app.log.size(), 2u);
  // From here the resize itself fails. Unlike frameStep(), which hands back the device's own
  // kFail, the resize reports kErrResetFailed, prints the fatal message and closes the window.
  sys.lastDevice->setResetResult(gfx::kFail);
  testing::internal::CaptureStderr();
  EXPECT_EQ(app.handleMessage({EventType::Resized, 700, 500}), kErrResetFailed);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Could not reset the OpenGL device.\n\nFloeplay will now exit."), std::string::npos);
  EXPECT_FALSE(sys.window);
}

TEST_F(Framework, AHostsWindowKeepsItsSizeInFullScreenAndAfterAResize) {
  sys.host = true;
  sys.window = true;  // the host's window is there before we start
  sys.clientW = 320;
  // Set before start(), since the framework takes its size from the host's window instead of
  // creating one.
  sys.clientH = 200;
  TestApp app;
  start(app);
  EXPECT_EQ(sys.windowsCreated, 0);
  EXPECT_FALSE(app.windowed());
  EXPECT_EQ(app.backBufferWidth(), 320);  // not the stored 1024 x 768
  EXPECT_EQ(app.backBufferHeight(), 200);
  sys.clientW = 640;
  sys.clientH = 360;
  app.log.clear();
  app.handleMessage({EventType::Resized, 640, 360});
  // The application counts as full screen, yet a resize still resets the device, because the host
  // may change its window at any time.
  const std::vector<std::string> want = {"lose", "reset full"};
  EXPECT_EQ(app.log, want);
  EXPECT_EQ(app.backBufferWidth(), 640);
  EXPECT_EQ(app.backBufferHeight(), 360);
}

TEST_F(Framework, NoHardwareDeviceWarnsAndRunsOnTheSoftwareDevice) {
  sys.adapters[0].hal.caps.reset();
  // The graphics system names the renderer it found; the warning shows it.
  diag::noteFailureReason("OpenGL", "the renderer is llvmpipe (LLVM 15.0.6, 256 bits)",
                          diag::ReasonTopic::SoftwareRenderer);
  TestApp app;
  testing::internal::CaptureStderr();
  start(app);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("the card maker's driver).\n\nOpenGL: the renderer is llvmpipe (LLVM 15.0.6, 256 bits)\n\n"
                     "Switching to the software renderer"),
            std::string::npos)
      << err;
  EXPECT_TRUE(diag::takeFailureReason().empty());  // shown once, then forgotten
  EXPECT_NE(err.find("No hardware-accelerated OpenGL renderer\nwas found. Check that the OpenGL driver for\nyour "
                     "graphics card is installed (Mesa's\nlibgl1-mesa-dri, or the card maker's driver)."),
            std::string::npos)
      << err;
  EXPECT_NE(err.find("\n\nSwitching to the software renderer (Mesa's\nllvmpipe), which draws everything Floeplay\n"
                     "needs, but runs slowly."),
            std::string::npos)
      << err;
  // With no hardware capabilities listed, hardware creation is not even tried. In
  // HardwareCreationFailureFallsBackToTheSoftwareDevice below, the failed attempt is recorded too.
  ASSERT_EQ(sys.createdTypes.size(), 1u);
  EXPECT_EQ(sys.createdTypes[0], DeviceType::Ref);
  EXPECT_TRUE(app.ready());
}

// The renderer's name explains the no-hardware warning only: a failure after it shows no stale reason.
TEST_F(Framework, TheRenderersNameGoesWithTheNoHardwareWarningAlone) {
  FakeGraphicsSystem s;
  s.adapters = sys.adapters;
  s.adapters[0].hal.caps.reset();
  s.adapters[0].ref.caps.reset();
  diag::noteFailureReason("OpenGL", "the renderer is llvmpipe", diag::ReasonTopic::SoftwareRenderer);
  TestApp app;
  // start() is not used here because it asserts that create() succeeds.
  app.setGraphicsSystem(&s);
  testing::internal::CaptureStderr();
  EXPECT_EQ(app.create(), kErrNoCompatibleDevices);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("an OpenGL 3.3 context.\n\nFloeplay will now exit."), std::string::npos) << err;
  EXPECT_EQ(err.find("llvmpipe"), std::string::npos) << err;
}

// A display that lists nothing usable for a moment (one changing modes as the program before ends) is looked at
// again before that is fatal; one that never does is fatal after the last look.
TEST_F(Framework, DisplaysThatListNothingAreLookedAtAgainBeforeGivingUp) {
  // Lists no adapter for the first emptyLooks calls and the real ones after that, counting every
  // call.
  struct Flickering : FakeGraphicsSystem {
    int looks = 0, emptyLooks = 0;
    int adapterCount() override {
      ++looks;
      return looks <= emptyLooks ? 0 : FakeGraphicsSystem::adapterCount();
    }
  };
  // Covers a display that recovers at the second look, one that recovers at the very last, and one
  // that never does in time.
  for (int emptyLooks : {1, kAdapterListLooks - 1, kAdapterListLooks}) {
    SCOPED_TRACE(emptyLooks);
    Flickering s;
    s.adapters = sys.adapters;
    s.emptyLooks = emptyLooks;
    TestApp app;
    app.setGraphicsSystem(&s);
    const bool found = emptyLooks < kAdapterListLooks;
    testing::internal::CaptureStderr();
    EXPECT_EQ(app.create(), found ? gfx::kOk : kErrNoCompatibleDevices);
    testing::internal::GetCapturedStderr();
    // One empty look means two looks in all. With kAdapterListLooks - 1 empty ones the last look
    // succeeds; with kAdapterListLooks the same number of looks is made and create() fails.
    EXPECT_EQ(s.looks, std::min(emptyLooks + 1, kAdapterListLooks));
    // No run() follows that would shut the application down, so one that came up is closed by its
    // event.
    if (found) app.handleMessage({EventType::Close});
  }
}

TEST_F(Framework, HardwareCreationFailureFallsBackToTheSoftwareDevice) {
  sys.createResult = kErrOutOfVideoMemory;
  // Limits createResult to the hardware type. Left empty, as in the "every device fails" case
  // below, the result applies to the software device as well.
  sys.failTypes = {DeviceType::Hal};
  TestApp app;
  testing::internal::CaptureStderr();
  start(app);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Not enough video memory.\n\nSwitching to the software renderer"), std::string::npos) << err;
  const std::vector<DeviceType> want = {DeviceType::Hal, DeviceType::Ref};
  EXPECT_EQ(sys.createdTypes, want);
  EXPECT_EQ(app.adapterList().currentAdapter, 0);
  EXPECT_FALSE(app.windowed());  // the software device went on to full screen as usual
}

TEST_F(Framework, CreateFailuresAreFatalAndLeaveNoWindow) {
  // setup spoils a fresh system, want is the result of create(), and text must occur in what is
  // printed. The lambdas capture nothing, which lets them convert to plain function pointers.
  struct Case {
    const char* name;
    void (*setup)(FakeGraphicsSystem&);
    Result want;
    const char* text;
  } cases[] = {
      {"no devices",
       [](FakeGraphicsSystem& s) {
         s.adapters[0].hal.caps.reset();
         s.adapters[0].ref.caps.reset();
       },
       kErrNoCompatibleDevices,
       "Could not find any display that offers\nan OpenGL 3.3 context.\n\nFloeplay will now exit."},
      {"every device fails", [](FakeGraphicsSystem& s) { s.createResult = kErrOutOfMemory; }, kErrOutOfMemory,
       "Not enough memory.\n\nFloeplay will now exit."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeGraphicsSystem s;
    s.adapters = sys.adapters;
    c.setup(s);
    TestApp app;
    app.setGraphicsSystem(&s);
    testing::internal::CaptureStderr();
    EXPECT_EQ(app.create(), c.want);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(c.text), std::string::npos) << err;
    EXPECT_FALSE(s.window);
    EXPECT_FALSE(app.ready());
  }
}

TEST(AppTimer, CommandsOnAManualClock) {
  clock::ManualClock c(10);
  AppTimer t;
  t.setClock(&c);
  t.start();  // the first start takes the base time
  c.advance(2);
  EXPECT_DOUBLE_EQ(t.appTime(), 2);
  EXPECT_DOUBLE_EQ(t.elapsedTime(), 2);
  // elapsedTime() measures from its previous call, so a second call at the same reading gives 0.
  // appTime() can be read repeatedly without changing.
  EXPECT_DOUBLE_EQ(t.elapsedTime(), 0);
  t.stop();
  c.advance(3);
  EXPECT_DOUBLE_EQ(t.appTime(), 2);  // stands still
  EXPECT_DOUBLE_EQ(t.elapsedTime(), 0);
  // The absolute time is the clock's own reading, 10 + 2 + 3, and runs on while the timer is
  // stopped.
  EXPECT_DOUBLE_EQ(t.absoluteTime(), 15);
  t.start();
  c.advance(1);
  // The clock reads 16. Less the base of 10 and the 3 seconds stopped, 3 remain; the elapsed time
  // likewise counts 1 second and not 4.
  EXPECT_DOUBLE_EQ(t.appTime(), 3);
  EXPECT_DOUBLE_EQ(t.elapsedTime(), 1);
}

TEST(ErrorText, KindsAndCapacity) {
  char text[kErrorTextCapacity];
  // Kind 0 adds no closing sentence, so the text ends with the message's own line break.
  formatErrorText(kErrNoWindowedHal, 0, text);
  EXPECT_STREQ(text, "Your hardware-accelerated OpenGL driver\ncannot render into a window.\n");
  // A code without a message of its own gets the generic one.
  formatErrorText(static_cast<Result>(0x80001234u), kErrorFatal, text);
  EXPECT_STREQ(text,
               "Generic application error. Start Floeplay\nfrom a terminal to see the messages of\nSDL and "
               "OpenGL.\n\nFloeplay will now exit.");
  formatErrorText(kErrNoDirect3D, kErrorSwitchingToRef, text);
  EXPECT_LT(std::strlen(text), kErrorTextCapacity);
  // rfind with position 0 can match only at the start, so this checks how the text begins.
  EXPECT_EQ(std::string(text).rfind("Could not start the video system or OpenGL.\n", 0), 0u);
}

// The system's reason sits between the message and the kind's sentence; a long one is cut, never the sentence.
TEST(ErrorText, TheSystemsReasonFollowsTheMessage) {
  char text[kErrorTextCapacity];
  formatErrorText(kErrNoDirect3D, kErrorFatal, "SDL: No available video device", text);
  const std::string t = text;
  EXPECT_NE(t.find("installed: Mesa's (the package libgl1-mesa-dri)\nor your graphics card's own.\n\nSDL: No available "
                   "video device\n\nFloeplay will now exit."),
            std::string::npos)
      << t;
  // Twice the capacity, so the reason could not fit even with nothing around it.
  const std::string longReason = "SDL: " + std::string(2 * kErrorTextCapacity, 'x');
  formatErrorText(kErrNoHardwareDevice, kErrorSwitchingToRef, longReason, text);
  // The buffer is filled to the last place before the terminating null. The reason loses its end,
  // while its beginning and the closing sentence stay whole, as the next two checks show.
  EXPECT_EQ(std::strlen(text), kErrorTextCapacity - 1);
  EXPECT_TRUE(std::string(text).ends_with("needs, but runs slowly."));
  EXPECT_NE(std::string(text).find("\n\nSDL: xxx"), std::string::npos);
  // Without a reason the text is the message and the sentence alone.
  formatErrorText(kErrResetFailed, kErrorFatal, "", text);
  EXPECT_STREQ(text, "Could not reset the OpenGL device.\n\nFloeplay will now exit.");
}

// What a user reads: no message names Direct3D, DirectX, a "sample" or a key this program does not have.
TEST(ErrorText, EveryMessageSpeaksOfThisPlatform) {
  const Result codes[] = {kErrNoDirect3D,
                          kErrNoCompatibleDevices,
                          kErrNoWindowableDevices,
                          kErrNoHardwareDevice,
                          kErrHalNotCompatible,
                          kErrNoWindowedHal,
                          kErrNoDesktopHal,
                          kErrNoHalThisMode,
                          kErrNonZeroRefCount,
                          kErrResetFailed,
                          kErrOutOfMemory,
                          kErrOutOfVideoMemory,
                          static_cast<Result>(0x80004005u)};
  // 13 codes in 3 kinds give 39 texts, each searched for every word.
  for (Result code : codes)
    for (int kind : {int(kErrorFatal), int(kErrorSwitchingToRef), int(kErrorWarning)}) {
      char text[kErrorTextCapacity];
      formatErrorText(code, kind, text);
      const std::string t = text;
      SCOPED_TRACE(t);
      // The search is case-sensitive and also finds a word inside a longer one, so a new message
      // must avoid these letters even as part of another word.
      for (const char* word : {"Direct3D", "DirectX", "D3D", "sample", "F2", "reference rasterizer", "game"})
        EXPECT_EQ(t.find(word), std::string::npos) << word;
    }
}

}  // namespace
}  // namespace floeplay
