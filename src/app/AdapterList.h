// The list of adapters (displays) with the device types, full-screen modes and depth formats each can use, and
// the choice of the starting adapter, device and mode for the stored resolution.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "app/AppError.h"
#include "platform/display/GraphicsSystem.h"

namespace floeplay {

constexpr int kMaxAdapters = 10;
constexpr int kMaxDevicesPerAdapter = 5;
constexpr int kMaxModesPerDevice = 150;
constexpr int kMaxListedModes = 100;   // distinct modes read per adapter while listing
constexpr int kMaxListedFormats = 20;  // distinct formats read per adapter while listing
constexpr int kMinModeWidth = 640;
constexpr int kMinModeHeight = 400;
constexpr size_t kAdapterDescriptionCapacity = 512;

struct ModeRecord {
  int width = 0, height = 0;
  display::Format format = display::Format::Unknown;
  uint32_t vertexProcessing = 0;
  display::Format depthFormat = display::Format::Unknown;
};

struct DeviceRecord {
  display::DeviceType type = display::DeviceType::Hal;
  const char* description = "";  // "HAL" or "REF"
  display::DeviceCaps caps;
  bool canRenderWindowed = false;
  std::array<ModeRecord, kMaxModesPerDevice> modes{};
  int modeCount = 0;
  int currentMode = 0;
  bool windowed = false;
  int multisampleType = 0;  // always none
};

struct AdapterRecord {
  char description[kAdapterDescriptionCapacity] = {};
  display::DisplayMode desktop;
  std::array<DeviceRecord, kMaxDevicesPerAdapter> devices{};
  int deviceCount = 0;
  int currentDevice = 0;
};

// What the selection needs from the framework.
struct SelectionSettings {
  int screenWidth = 0, screenHeight = 0;  // the stored resolution
  bool useDepthBuffer = false;
  int minDepthBits = 16;
  int minStencilBits = 0;
  // The framework's acceptDevice; null accepts everything.
  std::function<Result(const display::DeviceCaps&, uint32_t vertexProcessing, display::Format)> acceptDevice;
  // Shows a warning (kind 2); null shows nothing.
  std::function<void(Result code)> warn;
};

struct AdapterList {
  std::array<AdapterRecord, kMaxAdapters> adapters{};
  int adapterCount = 0;
  int currentAdapter = 0;
  bool windowed = false;  // the starting device renders in the window

  AdapterRecord& adapter() { return adapters[currentAdapter]; }
  DeviceRecord& device() { return adapter().devices[adapter().currentDevice]; }
  ModeRecord& mode() { return device().modes[device().currentMode]; }
};

// Fills list and picks the first windowed device (warning once when it is the software device).
// kErrNoCompatibleDevices when no adapter has a usable device, kErrNoWindowableDevices when none renders windowed.
Result buildAdapterList(display::GraphicsSystem& system, const SelectionSettings& settings, AdapterList* list);

// The first depth format, in the order D16, D15S1, D24X8, D24S8, D24X4S4, D32, that the minimums allow and the
// device accepts for the format; Unknown when none.
display::Format findDepthFormat(display::GraphicsSystem& system, int adapter, display::DeviceType type,
                                display::Format format, int minDepthBits, int minStencilBits);

}  // namespace floeplay
