#include "app/AppFramework.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "app/AppTimer.h"
#include "app/Input.h"
#include "platform/diag/FailureReason.h"
#include "platform/display/SdlGraphicsSystem.h"
#include "platform/window/MessageBox.h"

namespace floeplay {

using display::DeviceType;
using display::Event;
using display::EventType;
using display::Format;

namespace {
AppFramework* gApp = nullptr;
bool gShowFrameStats = false;
}  // namespace

void setFrameStatsShown(bool on) {
  gShowFrameStats = on;
}

bool frameStatsShown() {
  return gShowFrameStats;
}

AppFramework* appFramework() {
  return gApp;
}

AppFramework::AppFramework() {
  gApp = this;
}

AppFramework::~AppFramework() {
  if (gApp == this) gApp = nullptr;
}

// ---- default operations ----

void AppFramework::applyWindowStyle() {
  if (!system_) return;
  system_->setWindowFullScreen(adapters_.currentAdapter, !windowed_);
  system_->showCursor(windowed_);
}

Result AppFramework::acceptDevice(const display::DeviceCaps&, uint32_t, Format) {
  return gfx::kOk;
}
Result AppFramework::initApp() {
  return gfx::kOk;
}
Result AppFramework::createDeviceResources() {
  return gfx::kOk;
}
Result AppFramework::resetDeviceResources() {
  return gfx::kOk;
}
Result AppFramework::advance() {
  return gfx::kOk;
}
Result AppFramework::drawFrame() {
  return gfx::kOk;
}
Result AppFramework::loseDeviceResources() {
  return gfx::kOk;
}
Result AppFramework::destroyDeviceResources() {
  return gfx::kOk;
}
Result AppFramework::exitApp() {
  return gfx::kOk;
}

// ---- creation ----

Result AppFramework::create() {
  // A failure is shown as fatal, which also closes the window; then the system goes too.
  auto fail = [this](Result r) {
    showError(r, kErrorFatal);
    releaseSystem();
    return r;
  };
  if (!system_ && !openOwnedSystem()) return fail(kErrNoDirect3D);

  Result r = buildAdapterList();
  for (int look = 1; look < kAdapterListLooks && r == kErrNoCompatibleDevices; ++look) {
    std::this_thread::sleep_for(std::chrono::milliseconds(kAdapterListPauseMs));
    if (ownedSystem_) {
      // A fresh system: the one before keeps the displays' modes as it first read them.
      releaseSystem();
      if (!openOwnedSystem()) return fail(kErrNoDirect3D);
    }
    r = buildAdapterList();
  }
  if (failed(r)) return fail(r);

  if (!system_->hasWindow() && !system_->createWindow(windowTitle_, creationWidth_, creationHeight_))
    return fail(gfx::kFail);
  system_->clientSize(&savedClientWidth_, &savedClientHeight_);

  r = initApp();
  if (failed(r)) return fail(r);
  r = initDevice();
  if (failed(r)) return fail(r);

  appTimer().start();
  ready_ = true;
  return gfx::kOk;
}

bool AppFramework::openOwnedSystem() {
  std::string error;
  ownedSystem_ = display::createSdlGraphicsSystem(&error);
  system_ = ownedSystem_.get();
  if (!system_) diag::noteFailureReason("SDL", error);
  return system_ != nullptr;
}

Result AppFramework::buildAdapterList() {
  SelectionSettings s;
  s.screenWidth = screenWidth_;
  s.screenHeight = screenHeight_;
  s.useDepthBuffer = useDepthBuffer_;
  s.minDepthBits = minDepthBits_;
  s.minStencilBits = minStencilBits_;
  s.acceptDevice = [this](const display::DeviceCaps& caps, uint32_t vp, Format f) { return acceptDevice(caps, vp, f); };
  s.warn = [this](Result code) { showError(code, kErrorSwitchingToRef); };
  const Result r = floeplay::buildAdapterList(*system_, s, &adapters_);
  if (!failed(r)) windowed_ = adapters_.windowed;
  return r;
}

void AppFramework::fillPresentParams() {
  const DeviceRecord& dev = adapters_.device();
  const ModeRecord& mode = dev.modes[dev.currentMode];
  display::PresentParams p;
  p.windowed = windowed_;
  if (windowed_) {
    p.width = savedClientWidth_;
    p.height = savedClientHeight_;
    p.backBufferFormat = adapters_.adapter().desktop.format;
  } else {
    p.width = mode.width;
    p.height = mode.height;
    p.backBufferFormat = mode.format;
  }
  // A host's window keeps its own size: the scene is drawn at that size, whatever the mode.
  if (system_->hostWindow()) system_->clientSize(&p.width, &p.height);
  p.autoDepthStencil = useDepthBuffer_;
  p.depthFormat = useDepthBuffer_ ? mode.depthFormat : Format::Unknown;
  presentParams_ = p;
}

void AppFramework::readBackBuffer() {
  backBufferWidth_ = device_ ? device_->backBufferWidth() : 0;
  backBufferHeight_ = device_ ? device_->backBufferHeight() : 0;
}

Result AppFramework::initDevice() {
  DeviceRecord& dev = adapters_.device();
  windowed_ = dev.windowed;
  applyWindowStyle();
  fillPresentParams();

  Result r = system_->createDevice(adapters_.currentAdapter, dev.type, dev.modes[dev.currentMode].vertexProcessing,
                                   presentParams_, &device_);
  if (!failed(r) && device_) {
    readBackBuffer();
    r = createDeviceResources();
    if (!failed(r)) r = resetDeviceResources();
    if (!failed(r)) {
      active_ = true;
      return gfx::kOk;
    }
    loseDeviceResources();
    destroyDeviceResources();
    device_.reset();
  } else if (!failed(r)) {
    r = gfx::kFail;
  }

  if (dev.type == DeviceType::Ref) return r;

  // The hardware device failed: fall back to the software device of the first adapter.
  showError(r, kErrorSwitchingToRef);
  adapters_.currentAdapter = 0;
  AdapterRecord& first = adapters_.adapters[0];
  for (int d = 0; d < first.deviceCount; ++d) {
    if (first.devices[d].type != DeviceType::Ref) continue;
    first.currentDevice = d;
    windowed_ = first.devices[d].windowed;
    return initDevice();
  }
  return r;
}

// ---- device changes ----

Result AppFramework::resetDevice() {
  if (!device_) return gfx::kFail;
  Result r = loseDeviceResources();
  if (failed(r)) return r;
  r = system_->resetDevice(*device_, presentParams_);
  if (failed(r)) return r;
  readBackBuffer();
  return resetDeviceResources();
}

Result AppFramework::toggleFullScreen() {
  DeviceRecord& dev = adapters_.device();
  if (!(windowed_ || dev.canRenderWindowed)) return forceWindowed();

  ready_ = false;
  windowed_ = !windowed_;
  dev.windowed = windowed_;
  applyWindowStyle();
  fillPresentParams();
  const Result r = resetDevice();
  if (!failed(r)) {
    ready_ = true;
    return gfx::kOk;
  }
  if (!windowed_) return r;  // the switch to full screen failed; the caller decides
  return forceWindowed();
}

Result AppFramework::forceWindowed() {
  int adapter = -1, device = -1;
  if (adapters_.device().canRenderWindowed) {
    adapter = adapters_.currentAdapter;
    device = adapters_.adapter().currentDevice;
  } else {
    for (int a = 0; a < adapters_.adapterCount && adapter < 0; ++a)
      for (int d = 0; d < adapters_.adapters[a].deviceCount; ++d)
        if (adapters_.adapters[a].devices[d].canRenderWindowed) {
          adapter = a;
          device = d;
          break;
        }
  }
  if (adapter < 0) return gfx::kFail;

  adapters_.currentAdapter = adapter;
  adapters_.adapters[adapter].currentDevice = device;
  adapters_.device().windowed = true;
  windowed_ = true;
  ready_ = false;
  loseDeviceResources();
  destroyDeviceResources();
  device_.reset();  // sole owner: nothing can still hold a reference

  const Result r = initDevice();
  if (failed(r)) return showError(r, kErrorFatal);
  ready_ = true;
  return gfx::kOk;
}

// ---- the loop ----

int AppFramework::run() {
  while (!quitPosted_ && system_) {
    Event e;
    bool got;
    if (active_) {
      got = system_->pollEvent(&e);
    } else {
      got = system_->waitEvent(&e);
      if (!got) {
        // Nothing can wake us any more: treat it as the end of the session.
        e.type = EventType::Close;
        got = true;
      }
    }
    if (got) {
      handleMessage(e);
      continue;
    }
    if (active_ && ready_ && failed(frameStep())) handleMessage({EventType::Close});
  }
  return quitCode_;
}

Result AppFramework::frameStep() {
  if (!device_) return gfx::kFail;
  switch (device_->testCooperativeLevel()) {
    case gfx::DeviceStatus::Lost:
      return gfx::kOk;  // wait until it can be reset
    case gfx::DeviceStatus::NotReset: {
      if (windowed_) {
        display::DisplayMode desktop;
        if (system_->desktopMode(adapters_.currentAdapter, &desktop)) {
          adapters_.adapter().desktop = desktop;
          presentParams_.backBufferFormat = desktop.format;
        }
      }
      return resetDevice();
    }
    case gfx::DeviceStatus::Ok:
      break;
  }

  AppTimer& timer = appTimer();
  const double appTime = timer.appTime();
  const double elapsed = timer.elapsedTime();
  if (elapsed == 0) return gfx::kOk;

  time_ = float(appTime);
  elapsedTime_ = float(elapsed);
  beginInputFrame();
  Result r = advance();
  if (failed(r)) return r;
  if (!device_) return gfx::kOk;  // advance ended the run
  r = drawFrame();
  if (failed(r)) return r;
  if (!device_) return gfx::kOk;

  updateStats();
  device_->present();
  return gfx::kOk;
}

namespace {

gfx::DepthStencilBits depthStencilBitsOf(Format f) {
  switch (f) {
    case Format::D16:
      return {16, 0};
    case Format::D15S1:
      return {15, 1};
    case Format::D24X8:
      return {24, 0};
    case Format::D24S8:
      return {24, 8};
    case Format::D24X4S4:
      return {24, 4};
    case Format::D32:
      return {32, 0};
    default:
      return {};
  }
}

}  // namespace

void AppFramework::updateStats() {
  ++statsFrames_;
  const double now = appTimer().absoluteTime();
  if (statsStarted_ && !(now - statsLastTime_ > 1.0)) return;
  statsStarted_ = true;
  const double passed = now - statsLastTime_;
  framesPerSecond_ = passed > 0 ? float(statsFrames_ / passed) : 0;
  statsLastTime_ = now;
  statsFrames_ = 0;

  const int bits = adapters_.adapter().desktop.format == Format::X8R8G8B8 ? 32 : 16;
  int n = std::snprintf(frameStats_, sizeof frameStats_, "%.02f fps (%dx%dx%d)", framesPerSecond_, backBufferWidth_,
                        backBufferHeight_, bits);
  if (useDepthBuffer_ && n > 0 && size_t(n) < sizeof frameStats_) {
    // The depth format the device really draws with, as GL names it; the chosen one where the device cannot tell.
    gfx::DepthStencilBits bits = device_ ? device_->depthStencilBits() : gfx::DepthStencilBits{};
    if (bits.depth == 0) bits = depthStencilBitsOf(presentParams_.depthFormat);
    std::snprintf(frameStats_ + n, sizeof frameStats_ - n, " (%s)", gfx::DepthStencilName(bits).text);
  }
}

void AppFramework::pause(bool on) {
  pauseCount_ += on ? 1 : -1;
  ready_ = pauseCount_ == 0;
  if (on && pauseCount_ == 1) appTimer().stop();
  if (!on && pauseCount_ == 0) appTimer().start();
}

Result AppFramework::handleMessage(const Event& e) {
  switch (e.type) {
    case EventType::Exposed:
      if (device_ && !ready_ && windowed_) device_->present();
      break;
    case EventType::Minimized:
      active_ = false;
      break;
    case EventType::Restored:
      active_ = true;
      break;
    case EventType::Resized: {
      // A finished resize: the timer stood still during it, and a windowed device takes the new client size.
      AppTimer& timer = appTimer();
      timer.stop();
      timer.start();
      const int w = e.x < kMinTrackingSize ? kMinTrackingSize : e.x;
      const int h = e.y < kMinTrackingSize ? kMinTrackingSize : e.y;
      const bool followsWindow = windowed_ || (system_ && system_->hostWindow());
      if (active_ && followsWindow && device_ && (w != savedClientWidth_ || h != savedClientHeight_)) {
        savedClientWidth_ = w;
        savedClientHeight_ = h;
        ready_ = false;
        presentParams_.width = w;
        presentParams_.height = h;
        if (failed(resetDevice())) return showError(kErrResetFailed, kErrorFatal);
        ready_ = true;
      }
      break;
    }
    case EventType::DisplayChanged: {
      // A display came, went or turned. The run goes on: a full-screen window covers the display it is on now at
      // that display's current size, and the device is reset for it; a window (ours or a host's) stays where it
      // is, a change of its size comes as Resized. The timer stands still over the change.
      if (!system_) break;
      AppTimer& timer = appTimer();
      timer.stop();
      timer.start();
      followDisplay(e.x);
      display::DisplayMode desktop;
      if (system_->desktopMode(adapters_.currentAdapter, &desktop)) adapters_.adapter().desktop = desktop;
      if (!device_ || windowed_ || system_->hostWindow()) break;
      ready_ = false;
      applyWindowStyle();
      fillPresentParams();
      if (failed(resetDevice())) return showError(kErrResetFailed, kErrorFatal);
      ready_ = true;
      break;
    }
    case EventType::Close:
      shutDown();
      if (system_) system_->destroyWindow();
      releaseSystem();
      quitPosted_ = true;
      quitCode_ = 0;
      break;
    case EventType::MouseMotion:
    case EventType::MouseButton:
    case EventType::MouseWheel:
    case EventType::Key:
    case EventType::None:
      break;  // input is polled by the scene, not taken from events
  }
  return gfx::kOk;
}

void AppFramework::followDisplay(int display) {
  // The window's display unknown, or gone: the current one while it is still there, else the first.
  if (display < 0) display = adapters_.currentAdapter;
  if (display >= system_->adapterCount()) display = 0;
  if (display == adapters_.currentAdapter || display >= adapters_.adapterCount) return;
  // The same kind of device on that display, in the same mode (window or full screen).
  AdapterRecord& to = adapters_.adapters[display];
  const DeviceType type = adapters_.device().type;
  for (int d = 0; d < to.deviceCount; ++d) {
    if (to.devices[d].type != type || (windowed_ && !to.devices[d].canRenderWindowed)) continue;
    to.currentDevice = d;
    to.devices[d].windowed = windowed_;
    adapters_.currentAdapter = display;
    return;
  }
}

void AppFramework::shutDown() {
  active_ = false;
  ready_ = false;
  if (device_) {
    loseDeviceResources();
    destroyDeviceResources();
    device_.reset();
  }
  exitApp();
}

void AppFramework::releaseSystem() {
  if (ownedSystem_) {
    ownedSystem_.reset();
    system_ = nullptr;
  }
}

Result AppFramework::showError(Result code, int kind) {
  char text[kErrorTextCapacity];
  // The renderer's name belongs to the no-hardware warning alone; any other message takes SDL's or OpenGL's words.
  const std::string reason = diag::takeFailureReason(code == kErrNoHardwareDevice ? diag::ReasonTopic::SoftwareRenderer
                                                                                  : diag::ReasonTopic::Failure);
  formatErrorText(code, kind, reason, text);
  win::showMessageBox(windowTitle_, text, kind == kErrorFatal ? win::MessageIcon::Error : win::MessageIcon::Warning);
  if (kind == kErrorFatal && system_ && system_->hasWindow()) handleMessage({EventType::Close});
  return code;
}

}  // namespace floeplay
