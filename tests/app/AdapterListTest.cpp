/*
 * Checks how a display adapter, device and mode are chosen, using a fake graphics system in place
 * of real hardware. Each test pushes one or more adapters into the fake, sets what their devices
 * can do, runs the choice and compares the outcome. The pick() helper does a full run and collects
 * the warnings, while the depth format search is called directly. The resulting list is read only
 * once the run has reported success.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "FakeGraphicsSystem.h"
#include "app/AdapterList.h"

namespace floeplay {
namespace {

using display::DeviceType;
using display::DisplayMode;
using display::Format;
using test::FakeAdapter;
using test::FakeGraphicsSystem;
using test::standardAdapter;

DisplayMode m(int w, int h, Format f, int hz = 60) {
  return {w, h, hz, f};
}

struct Picked {
  Result result;
  AdapterList list;
  std::vector<Result> warnings;
};

// Runs the full selection for one wanted size. The warning callback writes to the local p by
// reference, which holds because the settings that own it end with this call. acceptDevice stays
// unset, so no caller's veto takes part.
Picked pick(FakeGraphicsSystem& sys, int w, int h, bool depth = true) {
  Picked p;
  SelectionSettings s;
  s.screenWidth = w;
  s.screenHeight = h;
  s.useDepthBuffer = depth;
  s.warn = [&](Result r) { p.warnings.push_back(r); };
  p.result = buildAdapterList(sys, s, &p.list);
  return p;
}

// An offered size is taken as wanted, and at equal size a 16-bit format beats a 32-bit one.
// Otherwise the first sorted mode is used: with 1650x1280 wanted, the third case gives 640x480 in
// R5G6B5, since that format sorts ahead and this is its smallest mode.
TEST(AdapterList, ChoosesTheStoredResolutionPreferringSixteenBit) {
  struct Case {
    const char* name;
    std::vector<DisplayMode> modes;
    int w, h;
    int wantW, wantH;
    Format wantFormat;
  } cases[] = {
      {"both depths: 16-bit wins",
       {m(800, 600, Format::X8R8G8B8), m(1024, 768, Format::X8R8G8B8), m(1024, 768, Format::R5G6B5),
        m(800, 600, Format::R5G6B5)},
       1024,
       768,
       1024,
       768,
       Format::R5G6B5},
      {"only 32-bit",
       {m(800, 600, Format::X8R8G8B8), m(1024, 768, Format::X8R8G8B8)},
       1024,
       768,
       1024,
       768,
       Format::X8R8G8B8},
      {"not offered: first sorted mode (smallest of the highest-numbered format)",
       {m(1280, 1024, Format::R5G6B5), m(1024, 768, Format::X8R8G8B8), m(800, 600, Format::X8R8G8B8),
        m(640, 480, Format::R5G6B5)},
       1650,
       1280,
       640,
       480,
       Format::R5G6B5},
      {"not offered, 32-bit only",
       {m(1024, 768, Format::X8R8G8B8), m(800, 600, Format::X8R8G8B8)},
       1650,
       1280,
       800,
       600,
       Format::X8R8G8B8},
      {"15-bit counts as 16-bit",
       {m(1024, 768, Format::X8R8G8B8), m(1024, 768, Format::X1R5G5B5)},
       1024,
       768,
       1024,
       768,
       Format::X1R5G5B5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeGraphicsSystem sys;
    sys.adapters.push_back(standardAdapter(c.modes));
    Picked p = pick(sys, c.w, c.h);
    ASSERT_EQ(p.result, gfx::kOk);
    EXPECT_TRUE(p.warnings.empty());
    EXPECT_TRUE(p.list.windowed);
    EXPECT_EQ(p.list.device().type, DeviceType::Hal);
    const ModeRecord& mode = p.list.mode();
    EXPECT_EQ(mode.width, c.wantW);
    EXPECT_EQ(mode.height, c.wantH);
    EXPECT_EQ(mode.format, c.wantFormat);
    EXPECT_EQ(mode.depthFormat, Format::D16);
    EXPECT_EQ(mode.vertexProcessing, display::kHardwareVertexProcessing | display::kPureDevice);
  }
}

TEST(AdapterList, FiltersAndSortsModes) {
  FakeGraphicsSystem sys;
  sys.adapters.push_back(standardAdapter({
      m(1024, 768, Format::X8R8G8B8, 60), m(1024, 768, Format::X8R8G8B8, 75),  // refresh repeat
      m(639, 480, Format::X8R8G8B8), m(800, 399, Format::X8R8G8B8),            // too small
      m(640, 400, Format::R5G6B5), m(1280, 720, Format::X8R8G8B8), m(1280, 600, Format::X8R8G8B8),
      m(800, 600, Format::A8R8G8B8),  // a format the device rejects
  }));
  // Eight modes go in and four remain: the 75 Hz repeat, the two undersized modes and the rejected
  // format drop out, while 640x400 just passes. No mode is 0x0, so the current one is index 0.
  Picked p = pick(sys, 0, 0);
  ASSERT_EQ(p.result, gfx::kOk);
  const DeviceRecord& d = p.list.device();
  struct {
    int w, h;
    Format f;
  } want[] = {{640, 400, Format::R5G6B5},  // format number descending: R5G6B5 (23) before X8R8G8B8 (22)
              {1024, 768, Format::X8R8G8B8},
              {1280, 600, Format::X8R8G8B8},
              {1280, 720, Format::X8R8G8B8}};
  ASSERT_EQ(d.modeCount, 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(d.modes[i].width, want[i].w) << i;
    EXPECT_EQ(d.modes[i].height, want[i].h) << i;
    EXPECT_EQ(d.modes[i].format, want[i].f) << i;
  }
  EXPECT_EQ(d.currentMode, 0);
}

// The first five cases rule out the hardware device in different ways; each still succeeds on the
// reference device, with a single warning that names the cause. The last three rule out both
// devices and fail, with the reason in the result and no warning.
TEST(AdapterList, SoftwareDeviceWarningsAndFailures) {
  const std::vector<DisplayMode> modes = {m(1024, 768, Format::X8R8G8B8), m(800, 600, Format::R5G6B5)};
  struct Case {
    const char* name;
    void (*setup)(FakeAdapter&);
    Result result;
    std::vector<Result> warnings;
  } cases[] = {
      {"no hardware device", [](FakeAdapter& a) { a.hal.caps.reset(); }, gfx::kOk, {kErrNoHardwareDevice}},
      {"hardware takes no format",
       [](FakeAdapter& a) { a.hal.displayFormats.clear(); },
       gfx::kOk,
       {kErrNoHardwareDevice}},
      {"hardware without a depth format",
       [](FakeAdapter& a) { a.hal.depthFormats.clear(); },
       gfx::kOk,
       {kErrHalNotCompatible}},
      {"hardware cannot render windowed",
       [](FakeAdapter& a) { a.hal.caps->canRenderWindowed = false; },
       gfx::kOk,
       {kErrNoWindowedHal}},
      {"hardware rejects the desktop format",
       [](FakeAdapter& a) { a.hal.displayFormats = {Format::R5G6B5}; },
       gfx::kOk,
       {kErrNoDesktopHal}},
      {"nothing renders windowed",
       [](FakeAdapter& a) {
         a.hal.caps->canRenderWindowed = false;
         a.ref.caps->canRenderWindowed = false;
       },
       kErrNoWindowableDevices,
       {}},
      {"no device at all",
       [](FakeAdapter& a) {
         a.hal.caps.reset();
         a.ref.caps.reset();
       },
       kErrNoCompatibleDevices,
       {}},
      {"no depth format anywhere",
       [](FakeAdapter& a) {
         a.hal.depthFormats.clear();
         a.ref.depthFormats.clear();
       },
       kErrNoCompatibleDevices,
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeGraphicsSystem sys;
    sys.adapters.push_back(standardAdapter(modes));
    c.setup(sys.adapters[0]);
    Picked p = pick(sys, 1024, 768);
    EXPECT_EQ(p.result, c.result);
    EXPECT_EQ(p.warnings, c.warnings);
    if (c.result == gfx::kOk) {
      EXPECT_EQ(p.list.device().type, DeviceType::Ref);
      EXPECT_EQ(p.list.device().modes[p.list.device().currentMode].width, 1024);
      EXPECT_EQ(p.list.mode().vertexProcessing, display::kSoftwareVertexProcessing);
    }
  }
}

// The offered formats are a set, so the preference comes from the search and not from the table.
// Formats below either minimum are passed over: D24S8 has 8 stencil bits and cannot meet 9, which
// gives Unknown. Among those that qualify, D16 goes before D24X8 and D32, and D24S8 before D32.
TEST(AdapterList, DepthFormatOrderFollowsTheMinimums) {
  struct Case {
    std::set<Format> offered;
    int depthBits, stencilBits;
    Format want;
  } cases[] = {
      {{Format::D16, Format::D24X8, Format::D32}, 16, 0, Format::D16},
      {{Format::D24S8, Format::D32}, 16, 0, Format::D24S8},
      {{Format::D15S1, Format::D24X8}, 16, 0, Format::D24X8},  // D15S1 has too few depth bits
      {{Format::D15S1}, 15, 1, Format::D15S1},
      {{Format::D16, Format::D24X8, Format::D24S8}, 16, 1, Format::D24S8},
      {{Format::D24S8}, 24, 9, Format::Unknown},
      {{Format::D32}, 32, 0, Format::D32},
  };
  for (const auto& c : cases) {
    FakeGraphicsSystem sys;
    sys.adapters.push_back(standardAdapter({m(1024, 768, Format::X8R8G8B8)}));
    sys.adapters[0].hal.depthFormats = c.offered;
    EXPECT_EQ(findDepthFormat(sys, 0, DeviceType::Hal, Format::X8R8G8B8, c.depthBits, c.stencilBits), c.want);
  }
}

TEST(AdapterList, AcceptDeviceChoosesVertexProcessing) {
  FakeGraphicsSystem sys;
  sys.adapters.push_back(standardAdapter({m(1024, 768, Format::X8R8G8B8), m(1024, 768, Format::R5G6B5)}));
  AdapterList list;
  SelectionSettings s;
  s.screenWidth = 1024;
  s.screenHeight = 768;
  std::vector<uint32_t> offered;
  // Refuse pure and plain hardware processing; refuse 16-bit formats entirely.
  s.acceptDevice = [&](const display::DeviceCaps&, uint32_t vp, Format f) -> Result {
    offered.push_back(vp);
    if (display::is16Bit(f)) return gfx::kFail;
    // The pure-device attempt carries the hardware bit too, so this one test refuses both hardware
    // variants and mixed processing is the first to pass.
    return (vp & display::kHardwareVertexProcessing) ? gfx::kFail : gfx::kOk;
  };
  ASSERT_EQ(buildAdapterList(sys, s, &list), gfx::kOk);
  EXPECT_EQ(list.device().modeCount, 1);
  EXPECT_EQ(list.mode().format, Format::X8R8G8B8);
  EXPECT_EQ(list.mode().vertexProcessing, display::kMixedVertexProcessing);
  // Whichever format is tried first, the first three offers are the same: the 16-bit format is
  // refused each time, and the 32-bit one is not accepted before the third.
  ASSERT_GE(offered.size(), 3u);
  EXPECT_EQ(offered[0], display::kHardwareVertexProcessing | display::kPureDevice);
  EXPECT_EQ(offered[1], display::kHardwareVertexProcessing);
  EXPECT_EQ(offered[2], display::kMixedVertexProcessing);
}

// The first adapter has a hardware device that cannot draw in a window and no reference device, so
// the choice moves on to index 1. The first stays listed, hence the count of 2, and passing over
// it gives no warning.
TEST(AdapterList, LaterAdapterWhenTheFirstHasNoWindowedDevice) {
  FakeGraphicsSystem sys;
  sys.adapters.push_back(standardAdapter({m(1024, 768, Format::X8R8G8B8)}));
  sys.adapters[0].hal.caps->canRenderWindowed = false;
  sys.adapters[0].ref.caps.reset();
  sys.adapters.push_back(standardAdapter({m(1920, 1080, Format::X8R8G8B8)}));
  sys.adapters[1].name = "Second";
  Picked p = pick(sys, 1920, 1080);
  ASSERT_EQ(p.result, gfx::kOk);
  EXPECT_EQ(p.list.adapterCount, 2);
  EXPECT_EQ(p.list.currentAdapter, 1);
  EXPECT_STREQ(p.list.adapter().description, "Second");
  EXPECT_EQ(p.list.mode().width, 1920);
  EXPECT_TRUE(p.warnings.empty());
}

TEST(AdapterList, ExcessModesAreIgnored) {
  std::vector<DisplayMode> many;
  // The widths 640 to 939 are distinct and large enough, so no mode is lost as a repeat or as too
  // small and the limit alone cuts the list. Raising kMaxListedModes to 300 or more would call for
  // a longer loop.
  for (int i = 0; i < 300; ++i) many.push_back(m(640 + i, 480, Format::X8R8G8B8));
  FakeGraphicsSystem sys;
  sys.adapters.push_back(standardAdapter(many));
  Picked p = pick(sys, 0, 0);
  ASSERT_EQ(p.result, gfx::kOk);
  EXPECT_EQ(p.list.device().modeCount, kMaxListedModes);
}

}  // namespace
}  // namespace floeplay
