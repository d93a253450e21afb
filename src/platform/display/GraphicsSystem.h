// What the application framework asks of the system it runs on: the displays ("adapters") with their modes, the
// two kinds of device (HAL: a hardware-accelerated context; REF: a software one), the window with its events,
// and the creation of a graphics device in that window.
//
// The numbers of Format, DeviceType and the vertex-processing flags are the classic device numbers, because the
// mode list is sorted by format number and the statistics line names depth formats.
//
// SdlGraphicsSystem implements it over SDL2 and GlDevice; tests use a scripted fake.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/gfx/GraphicsDevice.h"

namespace floeplay::display {

enum class Format : uint32_t {
  Unknown = 0,
  R8G8B8 = 20,
  A8R8G8B8 = 21,
  X8R8G8B8 = 22,
  R5G6B5 = 23,
  X1R5G5B5 = 24,
  A1R5G5B5 = 25,
  D32 = 71,
  D15S1 = 73,
  D24S8 = 75,
  D24X8 = 77,
  D24X4S4 = 79,
  D16 = 80,
};
bool is16Bit(Format f);            // R5G6B5, X1R5G5B5, A1R5G5B5
const char* formatName(Format f);  // "X8R8G8B8", "D16", ...

enum class DeviceType : uint32_t { Hal = 1, Ref = 2 };

// Vertex-processing choices, as creation flags.
constexpr uint32_t kPureDevice = 0x10;
constexpr uint32_t kSoftwareVertexProcessing = 0x20;
constexpr uint32_t kHardwareVertexProcessing = 0x40;
constexpr uint32_t kMixedVertexProcessing = 0x80;

struct DisplayMode {
  int width = 0, height = 0;
  int refreshRate = 0;  // Hz, 0 when unknown
  Format format = Format::Unknown;
};

struct DeviceCaps {
  bool canRenderWindowed = false;
  bool hardwareTransformAndLight = false;
  bool pureDevice = false;
};

// What a device is created or reset with.
struct PresentParams {
  int width = 0, height = 0;  // back buffer
  Format backBufferFormat = Format::Unknown;
  bool windowed = true;
  bool autoDepthStencil = false;
  Format depthFormat = Format::Unknown;
};

enum class EventType {
  None,
  Close,        // the window (or the session) asks us to end
  Minimized,    // hidden: frames stop
  Restored,     // shown again
  Resized,      // the client area changed size (width, height)
  Exposed,      // the window needs painting
  MouseMotion,  // x, y in client coordinates
  MouseButton,  // a button went down
  MouseWheel,   // y: notches
  Key,          // a key went down
  // A display was plugged in, unplugged or turned, or the window went to another display: x is the display the
  // window is on now (-1 when the system cannot say).
  DisplayChanged,
};

struct Event {
  EventType type = EventType::None;
  // Resized: width, height; MouseMotion: position; MouseWheel: y notches; DisplayChanged: x the display
  int x = 0, y = 0;
};

class GraphicsSystem {
 public:
  virtual ~GraphicsSystem() = default;

  // Adapters and their modes.
  virtual int adapterCount() = 0;
  virtual std::string adapterDescription(int adapter) = 0;
  virtual bool desktopMode(int adapter, DisplayMode* out) = 0;
  virtual int modeCount(int adapter) = 0;
  virtual bool mode(int adapter, int index, DisplayMode* out) = 0;
  // False when the device type does not exist on the adapter.
  virtual bool deviceCaps(int adapter, DeviceType type, DeviceCaps* out) = 0;
  // Whether the device can use format as display and back-buffer format.
  virtual bool checkDeviceType(int adapter, DeviceType type, Format format, bool windowed) = 0;
  // Whether depthFormat is a usable depth-stencil format that matches the adapter format.
  virtual bool checkDepthFormat(int adapter, DeviceType type, Format adapterFormat, Format depthFormat) = 0;

  // The window. Client sizes are in window coordinates.
  virtual bool createWindow(const std::string& title, int clientWidth, int clientHeight) = 0;
  virtual bool hasWindow() = 0;
  virtual void destroyWindow() = 0;
  // Full screen is a borderless window covering the adapter's desktop; the display's mode is never changed.
  // The other displays are covered black while it lasts. Asked again while full screen, the window is fitted
  // again to the adapter's desktop as it is now (after a display change).
  virtual void setWindowFullScreen(int adapter, bool fullScreen) = 0;
  // True when the window belongs to a host program (a screensaver host's window): it keeps its size and style in
  // every mode, and the back buffer always takes its client size.
  virtual bool hostWindow() { return false; }
  virtual void clientSize(int* width, int* height) = 0;
  virtual void showCursor(bool show) = 0;
  // Next event without waiting; false when there is none.
  virtual bool pollEvent(Event* out) = 0;
  // Waits for the next event; false when waiting is not possible (then the caller treats it as Close).
  virtual bool waitEvent(Event* out) = 0;
  // Queues a Close event.
  virtual void postClose() = 0;

  // The device in the window, with a back buffer of params' size (presented scaled to the window).
  virtual gfx::Result createDevice(int adapter, DeviceType type, uint32_t vertexProcessing, const PresentParams& params,
                                   std::unique_ptr<gfx::GraphicsDevice>* out) = 0;
  // Applies new parameters to an existing device (a mode change or resize); keeps the device object.
  virtual gfx::Result resetDevice(gfx::GraphicsDevice& device, const PresentParams& params) = 0;
};

}  // namespace floeplay::display
