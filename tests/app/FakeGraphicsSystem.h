// A scripted graphics system for the framework tests: adapters with synthetic mode lists, a pretend window with
// a queue of events, and recording devices.
#pragma once

#include <deque>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/display/GraphicsSystem.h"
#include "platform/gfx/RecordingDevice.h"

namespace floeplay::test {

using display::DeviceType;
using display::Format;

struct FakeDevice {
  std::optional<display::DeviceCaps> caps;     // none: the device type does not exist
  std::set<Format> displayFormats;             // passes checkDeviceType
  std::set<Format> depthFormats{Format::D16};  // passes checkDepthFormat
};

struct FakeAdapter {
  std::string name = "Fake display";
  display::DisplayMode desktop{1024, 768, 60, Format::X8R8G8B8};
  std::vector<display::DisplayMode> modes;
  FakeDevice hal, ref;
};

inline display::DeviceCaps fullCaps() {
  return {true, true, true};
}

// One adapter with a HAL and a REF device that take the usual formats.
inline FakeAdapter standardAdapter(std::vector<display::DisplayMode> modes) {
  FakeAdapter a;
  a.modes = std::move(modes);
  a.hal.caps = fullCaps();
  a.hal.displayFormats = {Format::X8R8G8B8, Format::R5G6B5, Format::X1R5G5B5};
  a.ref.caps = display::DeviceCaps{true, false, false};
  a.ref.displayFormats = a.hal.displayFormats;
  return a;
}

class FakeGraphicsSystem : public display::GraphicsSystem {
 public:
  std::vector<FakeAdapter> adapters;
  std::deque<display::Event> events;  // what pollEvent and waitEvent hand out
  int waits = 0;                      // waitEvent calls
  int clientW = 400, clientH = 300;
  bool window = false, fullScreen = false, cursorShown = true;
  bool host = false;  // the window is a host's
  int windowsCreated = 0;
  int fullScreenFits = 0;               // setWindowFullScreen(.., true) calls
  int fullScreenAdapter = -1;           // the adapter of the last of them
  gfx::Result createResult = gfx::kOk;  // createDevice fails with this when negative...
  std::set<DeviceType> failTypes;       // ...for these device types (all when empty)
  std::vector<DeviceType> createdTypes;
  std::vector<display::PresentParams> createdWith, resetWith;
  gfx::RecordingDevice* lastDevice = nullptr;  // owned by the framework

  const FakeDevice& dev(int a, DeviceType t) const { return t == DeviceType::Hal ? adapters[a].hal : adapters[a].ref; }

  int adapterCount() override { return int(adapters.size()); }
  std::string adapterDescription(int a) override { return adapters[a].name; }
  bool desktopMode(int a, display::DisplayMode* out) override {
    *out = adapters[a].desktop;
    return true;
  }
  int modeCount(int a) override { return int(adapters[a].modes.size()); }
  bool mode(int a, int i, display::DisplayMode* out) override {
    *out = adapters[a].modes[i];
    return true;
  }
  bool deviceCaps(int a, DeviceType t, display::DeviceCaps* out) override {
    if (!dev(a, t).caps) return false;
    *out = *dev(a, t).caps;
    return true;
  }
  bool checkDeviceType(int a, DeviceType t, Format f, bool) override { return dev(a, t).displayFormats.count(f) > 0; }
  bool checkDepthFormat(int a, DeviceType t, Format, Format depth) override {
    return dev(a, t).depthFormats.count(depth) > 0;
  }

  bool createWindow(const std::string&, int w, int h) override {
    window = true;
    clientW = w;
    clientH = h;
    ++windowsCreated;
    return true;
  }
  bool hasWindow() override { return window; }
  bool hostWindow() override { return host; }
  void destroyWindow() override { window = false; }
  void setWindowFullScreen(int a, bool on) override {
    fullScreen = on;
    if (!on) return;
    ++fullScreenFits;
    fullScreenAdapter = a;
  }
  void clientSize(int* w, int* h) override {
    *w = clientW;
    *h = clientH;
  }
  void showCursor(bool show) override { cursorShown = show; }
  bool pollEvent(display::Event* out) override {
    if (events.empty()) return false;
    *out = events.front();
    events.pop_front();
    return true;
  }
  bool waitEvent(display::Event* out) override {
    ++waits;
    if (events.empty()) return false;
    return pollEvent(out);
  }
  void postClose() override { events.push_back({display::EventType::Close}); }

  gfx::Result createDevice(int, DeviceType type, uint32_t, const display::PresentParams& p,
                           std::unique_ptr<gfx::GraphicsDevice>* out) override {
    createdTypes.push_back(type);
    createdWith.push_back(p);
    if (createResult < 0 && (failTypes.empty() || failTypes.count(type))) return createResult;
    auto d = std::make_unique<gfx::RecordingDevice>(p.width, p.height);
    lastDevice = d.get();
    *out = std::move(d);
    return gfx::kOk;
  }
  gfx::Result resetDevice(gfx::GraphicsDevice& device, const display::PresentParams& p) override {
    resetWith.push_back(p);
    return device.reset(p.width, p.height);
  }
};

}  // namespace floeplay::test
