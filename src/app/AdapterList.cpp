/*
 * Builds the table of usable display devices in one pass over the adapters, then picks the device
 * to start on from the finished table. For an adapter, the listed modes and formats are gathered
 * first, and each device type is then tested against these formats. A format that passes lets its
 * modes into the device's record, along with the vertex processing and depth format found for it.
 * Records are filled in place at the current count, which rises only once the entry proves usable,
 * so a rejected entry is overwritten by the next one. Four flags gathered on the way serve only to
 * explain why the software device was chosen.
 */
#include "app/AdapterList.h"

#include <algorithm>
#include <cstdio>

namespace floeplay {

using display::DeviceType;
using display::Format;

Format findDepthFormat(display::GraphicsSystem& system, int adapter, DeviceType type, Format format, int minDepthBits,
                       int minStencilBits) {
  struct Candidate {
    Format format;
    int depthBits, stencilBits;
  };
  static constexpr Candidate kCandidates[] = {
      {Format::D16, 16, 0},   {Format::D15S1, 15, 1},   {Format::D24X8, 24, 0},
      {Format::D24S8, 24, 8}, {Format::D24X4S4, 24, 4}, {Format::D32, 32, 0},
  };
  for (const Candidate& c : kCandidates) {
    // Both minimums must hold before the device is asked. With 16 depth bits and 8 stencil bits
    // wanted, D16, D15S1 and D24X8 are passed over, and D24S8 is the first one queried.
    if (minDepthBits > c.depthBits || minStencilBits > c.stencilBits) continue;
    if (system.checkDepthFormat(adapter, type, format, c.format)) return c.format;
  }
  return Format::Unknown;
}

namespace {

struct ListedMode {
  int width, height;
  Format format;
};

// The vertex-processing candidates for the caps, in the order they are offered to acceptDevice.
int vertexProcessingCandidates(const display::DeviceCaps& caps, uint32_t (&out)[4]) {
  // At most four entries are written, which is exactly the size of out. Without hardware transform
  // and light only the software entry remains, even if pureDevice is set.
  int n = 0;
  if (caps.hardwareTransformAndLight) {
    if (caps.pureDevice) out[n++] = display::kHardwareVertexProcessing | display::kPureDevice;
    out[n++] = display::kHardwareVertexProcessing;
    out[n++] = display::kMixedVertexProcessing;
  }
  out[n++] = display::kSoftwareVertexProcessing;
  return n;
}

}  // namespace

Result buildAdapterList(display::GraphicsSystem& system, const SelectionSettings& settings, AdapterList* list) {
  *list = AdapterList{};
  // Noted across all adapters, for the warning when the software device is chosen.
  bool halExists = false, halUsableMode = false, halCanRenderWindowed = false, halDesktopCompatible = false;

  const int adapterTotal = system.adapterCount();
  for (int a = 0; a < adapterTotal && list->adapterCount < kMaxAdapters; ++a) {
    AdapterRecord& rec = list->adapters[list->adapterCount];
    rec = AdapterRecord{};
    std::snprintf(rec.description, sizeof rec.description, "%s", system.adapterDescription(a).c_str());
    // An adapter without a desktop mode is left out, and its slot is used again because
    // adapterCount has not moved.
    if (!system.desktopMode(a, &rec.desktop)) continue;

    // Modes of at least 640 x 400, refresh-rate repeats dropped; formats in order of first appearance with the
    // desktop's first.
    ListedMode modes[kMaxListedModes];
    int modeCount = 0;
    Format formats[kMaxListedFormats];
    int formatCount = 0;
    // The desktop format must stay at index 0: the tests for f == 0 below use that position to
    // recognise it.
    formats[formatCount++] = rec.desktop.format;
    const int total = system.modeCount(a);
    for (int i = 0; i < total; ++i) {
      display::DisplayMode m;
      if (!system.mode(a, i, &m)) continue;
      if (m.width < kMinModeWidth || m.height < kMinModeHeight) continue;
      bool repeat = false;
      for (int j = 0; j < modeCount && !repeat; ++j)
        repeat = modes[j].width == m.width && modes[j].height == m.height && modes[j].format == m.format;
      if (repeat || modeCount == kMaxListedModes) continue;
      modes[modeCount++] = {m.width, m.height, m.format};
      bool known = false;
      for (int f = 0; f < formatCount && !known; ++f) known = formats[f] == m.format;
      // When the format table is full the mode stays listed, but no device takes it, since modes
      // are matched through this table.
      if (!known && formatCount < kMaxListedFormats) formats[formatCount++] = m.format;
    }
    // Formats are grouped by descending numeric value, then sizes ascend, so mode 0 is the
    // narrowest mode of the highest-valued format.
    std::sort(modes, modes + modeCount, [](const ListedMode& x, const ListedMode& y) {
      if (x.format != y.format) return uint32_t(x.format) > uint32_t(y.format);
      if (x.width != y.width) return x.width < y.width;
      return x.height < y.height;
    });

    static constexpr DeviceType kTypes[] = {DeviceType::Hal, DeviceType::Ref};
    static constexpr const char* kTypeNames[] = {"HAL", "REF"};
    // HAL comes before REF, and the final choice takes the first windowed device, so within an
    // adapter hardware wins when both can run windowed.
    for (int t = 0; t < 2 && rec.deviceCount < kMaxDevicesPerAdapter; ++t) {
      DeviceRecord& dev = rec.devices[rec.deviceCount];
      dev = DeviceRecord{};
      dev.type = kTypes[t];
      dev.description = kTypeNames[t];
      if (!system.deviceCaps(a, dev.type, &dev.caps)) continue;
      const bool hal = dev.type == DeviceType::Hal;

      // These arrays run parallel to formats: index f means the same format in all of them.
      bool accepted[kMaxListedFormats] = {};
      uint32_t vertexProcessing[kMaxListedFormats] = {};
      Format depth[kMaxListedFormats] = {};
      bool desktopAccepted = false;
      for (int f = 0; f < formatCount; ++f) {
        const Format format = formats[f];
        if (!system.checkDeviceType(a, dev.type, format, false)) continue;
        if (hal) {
          // The flags are set before acceptDevice and the depth test, so they can be true for a
          // format that is refused further down.
          halExists = true;
          if (dev.caps.canRenderWindowed) {
            halCanRenderWindowed = true;
            if (f == 0) halDesktopCompatible = true;
          }
        }
        uint32_t candidates[4];
        const int n = vertexProcessingCandidates(dev.caps, candidates);
        bool chosen = false;
        for (int c = 0; c < n && !chosen; ++c) {
          const Result r = settings.acceptDevice ? settings.acceptDevice(dev.caps, candidates[c], format) : gfx::kOk;
          if (!failed(r)) {
            vertexProcessing[f] = candidates[c];
            chosen = true;
          }
        }
        // A format with no accepted vertex processing, or with no depth format when one is needed,
        // stays unaccepted and brings in no modes.
        if (!chosen) continue;
        if (settings.useDepthBuffer) {
          depth[f] = findDepthFormat(system, a, dev.type, format, settings.minDepthBits, settings.minStencilBits);
          if (depth[f] == Format::Unknown) continue;
        }
        accepted[f] = true;
        if (f == 0) desktopAccepted = true;
      }

      for (int i = 0; i < modeCount && dev.modeCount < kMaxModesPerDevice; ++i) {
        for (int f = 0; f < formatCount; ++f) {
          if (!accepted[f] || formats[f] != modes[i].format) continue;
          dev.modes[dev.modeCount++] = {modes[i].width, modes[i].height, modes[i].format, vertexProcessing[f],
                                        depth[f]};
          if (hal) halUsableMode = true;
          break;
        }
      }

      // The stored resolution, preferring its first 16-bit mode; otherwise the first mode of the sorted list.
      dev.currentMode = 0;
      for (int i = 0; i < dev.modeCount; ++i) {
        const ModeRecord& m = dev.modes[i];
        if (m.width == settings.screenWidth && m.height == settings.screenHeight) {
          dev.currentMode = i;
          if (display::is16Bit(m.format)) break;
        }
      }

      // Running windowed depends on the desktop format, so a device that passed only with other
      // formats stays full-screen only.
      if (desktopAccepted && dev.caps.canRenderWindowed) {
        dev.canRenderWindowed = true;
        dev.windowed = true;
      }
      // A device without a listed mode is dropped even if it could run windowed, so a kept device
      // has a valid mode at currentMode.
      if (dev.modeCount > 0) ++rec.deviceCount;
    }
    if (rec.deviceCount > 0) ++list->adapterCount;
  }

  if (list->adapterCount == 0) return kErrNoCompatibleDevices;

  // Adapter order comes before device type: a windowed REF on the first adapter is taken ahead of
  // a HAL on the second.
  for (int a = 0; a < list->adapterCount; ++a) {
    AdapterRecord& rec = list->adapters[a];
    for (int d = 0; d < rec.deviceCount; ++d) {
      if (!rec.devices[d].windowed) continue;
      rec.currentDevice = d;
      list->currentAdapter = a;
      list->windowed = true;
      if (rec.devices[d].type == DeviceType::Ref && settings.warn) {
        // The first missing condition gives the reason. If a HAL had usable modes but none could
        // render windowed, the result is kErrNoWindowedHal; the initial value stays when all four
        // flags are set, for example when acceptDevice refused the desktop format.
        Result why = kErrNoHalThisMode;
        if (!halExists)
          why = kErrNoHardwareDevice;
        else if (!halUsableMode)
          why = kErrHalNotCompatible;
        else if (!halCanRenderWindowed)
          why = kErrNoWindowedHal;
        else if (!halDesktopCompatible)
          why = kErrNoDesktopHal;
        settings.warn(why);
      }
      return gfx::kOk;
    }
  }
  // The list stays filled here, but its current adapter and device keep their default of 0 and
  // windowed stays false.
  return kErrNoWindowableDevices;
}

}  // namespace floeplay
