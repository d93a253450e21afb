// The base of the application object: it owns the window, the graphics system and device, the message loop,
// the timer and the frame loop, and calls the overridable lifecycle operations at fixed moments.
//
// There is one application object; its constructor makes it the one appFramework() returns. A test or a
// capture tool injects its own graphics system (setGraphicsSystem) and clock (appTimer().setClock) before
// create(), and may drive frames itself with frameStep().
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "app/AdapterList.h"
#include "app/AppError.h"
#include "platform/display/GraphicsSystem.h"
#include "platform/gfx/GraphicsDevice.h"

namespace floeplay {

constexpr size_t kFrameStatsCapacity = 90;  // bytes of the statistics text, the terminator included
constexpr int kMinTrackingSize = 100;       // smallest window client size, pixels
// How many times the displays are looked at before none offering a device is fatal, and the pause between looks: a
// display in the middle of a change (a full-screen program ending just as this one starts, as a screensaver daemon
// does when it moves from one hack to the next) can list nothing usable for a moment.
constexpr int kAdapterListLooks = 4;
constexpr int kAdapterListPauseMs = 250;

class AppFramework {
 public:
  AppFramework();
  virtual ~AppFramework();
  AppFramework(const AppFramework&) = delete;
  AppFramework& operator=(const AppFramework&) = delete;

  // The overridable operations, in their fixed order.
  // Before a device is created, reset for a mode change, or recreated: window or borderless full screen.
  virtual void applyWindowStyle();
  // While the adapter list is built, for each device, vertex processing and back-buffer format; default accept.
  virtual Result acceptDevice(const display::DeviceCaps& caps, uint32_t vertexProcessing,
                              display::Format backBufferFormat);
  virtual Result initApp();                 // once in create, after the window exists, before any device
  virtual Result createDeviceResources();   // after a device is created
  virtual Result resetDeviceResources();    // after a device is created (after the above) and after every reset
  virtual Result advance();                 // once per frame, before drawing
  virtual Result drawFrame();               // once per frame
  virtual Result loseDeviceResources();     // before the device is reset, and before it is released
  virtual Result destroyDeviceResources();  // before the device is released (after the above)
  virtual Result exitApp();                 // once at shut-down, after the device is gone
  virtual Result create();
  virtual int run();  // the message loop; returns the exit code
  virtual Result handleMessage(const display::Event& event);
  virtual void pause(bool on);  // nests; frames stop while any pause is on

  // Shows the text for code (kind kErrorFatal, kErrorSwitchingToRef or a plain warning); returns code.
  // A fatal error also closes the window, when there is one.
  Result showError(Result code, int kind);

  // One pass of the frame loop (the message loop calls it when no event is waiting and the application is
  // active and ready).
  Result frameStep();
  Result toggleFullScreen();
  Result forceWindowed();
  Result resetDevice();

  // Before create: the system to run on (not owned). Without one, create makes the SDL system.
  void setGraphicsSystem(display::GraphicsSystem* system) { system_ = system; }
  display::GraphicsSystem* graphicsSystem() { return system_; }

  gfx::GraphicsDevice* device() { return device_.get(); }
  float time() const { return time_; }                // seconds since the timer started
  float elapsedTime() const { return elapsedTime_; }  // seconds since the previous frame
  void setTime(float t) { time_ = t; }
  void setElapsedTime(float e) { elapsedTime_ = e; }
  float framesPerSecond() const { return framesPerSecond_; }
  const char* frameStats() const { return frameStats_; }
  int backBufferWidth() const { return backBufferWidth_; }
  int backBufferHeight() const { return backBufferHeight_; }
  bool windowed() const { return windowed_; }
  bool active() const { return active_; }
  bool ready() const { return ready_; }
  bool quitPosted() const { return quitPosted_; }
  const AdapterList& adapterList() const { return adapters_; }
  const display::PresentParams& presentParams() const { return presentParams_; }

 protected:
  // Settings of the constructor; subclasses change them in theirs.
  const char* windowTitle_ = "D3D8 Application";
  bool useDepthBuffer_ = false;
  int minDepthBits_ = 16;
  int minStencilBits_ = 0;
  int creationWidth_ = 400;  // client size of the window when it is first made
  int creationHeight_ = 300;
  int screenWidth_ = 0;  // the stored full-screen resolution the mode is chosen for
  int screenHeight_ = 0;

 private:
  Result buildAdapterList();
  Result initDevice();
  void fillPresentParams();
  void readBackBuffer();
  // Makes display (the one the window is on after a display change) the current adapter, when it has a device
  // of the current kind.
  void followDisplay(int display);
  void updateStats();
  void shutDown();
  // The SDL system the framework makes and owns when none was given; false (the reason noted) when it cannot.
  bool openOwnedSystem();
  void releaseSystem();

  display::GraphicsSystem* system_ = nullptr;
  std::unique_ptr<display::GraphicsSystem> ownedSystem_;
  std::unique_ptr<gfx::GraphicsDevice> device_;
  AdapterList adapters_;
  display::PresentParams presentParams_;
  int savedClientWidth_ = 0, savedClientHeight_ = 0;
  int backBufferWidth_ = 0, backBufferHeight_ = 0;

  bool windowed_ = false;
  bool active_ = false;
  bool ready_ = false;
  bool quitPosted_ = false;
  int quitCode_ = 0;
  int pauseCount_ = 0;

  float time_ = 0;         // seconds
  float elapsedTime_ = 0;  // seconds
  float framesPerSecond_ = 0;
  int statsFrames_ = 0;
  double statsLastTime_ = 0;  // absolute seconds of the last statistics update
  bool statsStarted_ = false;
  char frameStats_[kFrameStatsCapacity] = {};
};

// The one application object (the most recently constructed framework), or null.
AppFramework* appFramework();

// Off by default: the scene draws the statistics line on every frame, not only while Ctrl and F are held, as a
// screensaver host's frame-rate switch asks.
void setFrameStatsShown(bool on);
bool frameStatsShown();

}  // namespace floeplay
