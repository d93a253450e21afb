// The screensaver's lifecycle through the recording device: the start-up order with its loading frames, the
// settings it takes over, a device reset that restores everything, the exit guard and the statistics line.
#include "app/ScreensaverApp.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <set>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "FakeGraphicsSystem.h"
#include "InstallFixture.h"
#include "app/AppTimer.h"
#include "app/Input.h"
#include "audio/AudioSettings.h"
#include "audio/MusicPlayer.h"
#include "audio/SoundBank.h"
#include "objects/ModelError.h"
#include "objects/SceneTimers.h"
#include "platform/audio/AudioDevice.h"
#include "render/MediaFolder.h"
#include "render/ScreenScale.h"
#include "render/TextureCache.h"
#include "scene/Scene.h"

namespace floeplay {
namespace {

using gfx::CallKind;

class HeldInput : public InputSource {
 public:
  std::set<int> keys;
  input::MouseReading mouse;
  bool keyDown(int vk) override { return keys.count(vk) > 0; }
  bool openMouse() override { return true; }
  bool readMouse(input::MouseReading* out) override {
    *out = mouse;
    return true;
  }
};

// Runs the screensaver on the fake system in a fixture folder, with the mix offline and no soundfont (the music
// system is not ready), and no fatal exit: a missing file fails the test instead.
class ScreensaverAppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("FLOEPLAY_SOUNDFONT", "/nonexistent/none.sf2", 1);
    audio::audioDevice().openOffline();
    setInputSource(&input);
    appTimer().reset();
    appTimer().setClock(&clock);
    setFatalMessageHook(&testing::throwFatal);
    previousModelHook = setModelErrorHook(&testing::throwModelError);
  }
  void TearDown() override {
    if (app) app->handleMessage({display::EventType::Close});
    app.reset();
    setFatalMessageHook(nullptr);
    setModelErrorHook(previousModelHook);
    appTimer().setClock(nullptr);
    setInputSource(nullptr);
    ::unsetenv("FLOEPLAY_SOUNDFONT");
  }

  void start(int width, int height, const Options& settings = Options{}) {
    folder.reset();  // leaves the previous folder before the next is entered
    folder = std::make_unique<testing::InstallFixture>(settings);
    if (beforeCreate) beforeCreate(*folder);
    sys.adapters.push_back(test::standardAdapter({{width, height, 60, display::Format::X8R8G8B8}}));
    app = std::make_unique<ScreensaverApp>();
    app->setFixedSeed(11);
    app->setInstallFatalHooks(false);
    app->setExitHandler([this](int code) { exits.push_back(code); });
    app->setGraphicsSystem(&sys);
    ASSERT_EQ(app->create(), gfx::kOk);
  }
  gfx::RecordingDevice& dev() { return *sys.lastDevice; }
  void step(double seconds = 1.0 / 30) {
    clock.advance(seconds);
    ASSERT_EQ(app->frameStep(), gfx::kOk);
  }

  HeldInput input;
  clock::ManualClock clock{100};
  test::FakeGraphicsSystem sys;
  std::unique_ptr<testing::InstallFixture> folder;
  std::unique_ptr<ScreensaverApp> app;
  std::vector<int> exits;
  ModelErrorHook previousModelHook = nullptr;
  std::function<void(testing::InstallFixture&)> beforeCreate;  // more files in the folder, before the start
};

// The bar's progress of every loading frame recorded: the second screen quad of each frame, 316 units at 1.
std::vector<float> loadingProgress(const gfx::RecordingDevice& d) {
  std::vector<const gfx::DrawRecord*> quads;
  for (const auto& r : d.draws())
    if (r.kind == CallKind::DrawPrimitiveUp && r.stride == sizeof(gfx::ScreenVertex)) quads.push_back(&r);
  std::vector<float> out;
  for (size_t i = 1; i < quads.size(); i += 2) {
    float lo = 1e9f, hi = -1e9f;
    for (uint32_t v = 0; v < quads[i]->vertexCount(); ++v) {
      lo = std::min(lo, quads[i]->vertex<gfx::ScreenVertex>(v).x);
      hi = std::max(hi, quads[i]->vertex<gfx::ScreenVertex>(v).x);
    }
    out.push_back(std::round((hi - lo) / (316 * screenScale().x) * 100) / 100);
  }
  return out;
}

size_t indexOf(const gfx::RecordingDevice& d, CallKind kind, size_t from = 0) {
  for (size_t i = from; i < d.calls().size(); ++i)
    if (d.calls()[i].kind == kind) return i;
  return d.calls().size();
}

TEST_F(ScreensaverAppTest, StartUpCreatesInTheWindowThenRestoresInFullScreen) {
  Options settings;
  settings.brightness = 128;
  settings.soundVolume = 0x150;  // only the low byte counts
  settings.screenWidth = 1024;
  settings.screenHeight = 768;
  start(1024, 768, settings);
  gfx::RecordingDevice& d = dev();

  // Created in the window, then one reset into full screen at the mode.
  ASSERT_EQ(sys.createdWith.size(), 1u);
  EXPECT_TRUE(sys.createdWith[0].windowed);
  ASSERT_EQ(sys.resetWith.size(), 1u);
  EXPECT_FALSE(sys.resetWith[0].windowed);
  EXPECT_FALSE(app->windowed());
  EXPECT_EQ(appPhase(), AppPhase::Running);

  // The loading screen at its five points, and nothing else presented.
  EXPECT_EQ(loadingProgress(d), (std::vector<float>{0, 0.4f, 0.6f, 0.8f, 1.0f}));
  EXPECT_EQ(d.presents(), 5);

  // The order around the loading frames: gamma right after the first, the reset before the second, the lights
  // read before it.
  const size_t firstPresent = indexOf(d, CallKind::Present);
  const size_t gamma = indexOf(d, CallKind::SetGammaRamp);
  const size_t reset = indexOf(d, CallKind::Reset);
  const size_t light = indexOf(d, CallKind::SetLight, reset);
  const size_t secondPresent = indexOf(d, CallKind::Present, firstPresent + 1);
  EXPECT_LT(firstPresent, gamma);
  EXPECT_LT(gamma, reset);
  EXPECT_LT(light, secondPresent);

  // Brightness 128: a linear ramp to 32640. The settings' low bytes are the application's copies.
  ASSERT_EQ(d.gammaRamps().size(), 1u);
  EXPECT_EQ(d.gammaRamps()[0].red[255], 32640);
  EXPECT_EQ(d.gammaRamps()[0].blue[1], 128);
  EXPECT_EQ(app->brightness(), 128);
  EXPECT_EQ(app->soundVolume(), 0x50);
  EXPECT_EQ(soundSettings().soundVolume, 0x50);

  // The restored projection: near 20, far 10000; the virtual screen 1000 units wide.
  const Matrix4 want = matrixPerspectiveFovLH(float(std::numbers::pi / 4), 1024.0f / 768.0f, 20, 10000);
  EXPECT_EQ(d.state().transform(gfx::Transform::Projection), want);
  // The created device's projection, set before the first loading frame: near 10, far 1200.
  const auto isProjection = [](const gfx::CallRecord& c) {
    return c.kind == CallKind::SetTransform && c.a == uint32_t(gfx::Transform::Projection);
  };
  const auto firstProjection = std::find_if(d.calls().begin(), d.calls().end(), isProjection);
  ASSERT_NE(firstProjection, d.calls().end());
  EXPECT_LT(size_t(firstProjection - d.calls().begin()), firstPresent);
  EXPECT_EQ(firstProjection->matrix, matrixPerspectiveFovLH(float(std::numbers::pi / 4), 1024.0f / 768.0f, 10, 1200));
  EXPECT_FLOAT_EQ(screenScale().x, 1.024f);
  EXPECT_FLOAT_EQ(screenScale().y, 1.024f);

  // The fourteen effects, loaded and found by name in their order.
  const SoundBank& bank = soundBank();
  ASSERT_EQ(bank.names().size(), size_t(kEffectCount));
  for (int i = 0; i < kEffectCount; ++i) {
    EXPECT_EQ(bank.names()[i], kEffectFiles[i]);
    EXPECT_EQ(bank.find(kEffectFiles[i]), i);
    EXPECT_TRUE(bank.isLoaded(i)) << kEffectFiles[i];
  }

  // The loading took no scene time.
  EXPECT_EQ(app->time(), 0);
  EXPECT_EQ(app->elapsedTime(), 0);

  // No soundfont: the music system is not ready, and the program runs on without it.
  EXPECT_FALSE(musicPlayer().ready);
  step();
  step();
  EXPECT_EQ(d.presents(), 7);
}

// Everything the frame draws, apart from the sprites (the snow's flakes come and go).
std::vector<std::tuple<int, uint32_t, uint32_t, bool>> frameSignature(const gfx::RecordingDevice& d, size_t from) {
  std::vector<std::tuple<int, uint32_t, uint32_t, bool>> out;
  for (size_t i = from; i < d.draws().size(); ++i) {
    const gfx::DrawRecord& r = d.draws()[i];
    if (r.kind == CallKind::DrawPrimitiveUp && r.stride == sizeof(gfx::WorldVertex)) continue;
    out.emplace_back(int(r.kind), r.stride, r.primitiveCount, r.state.texture[0] != nullptr);
  }
  return out;
}

size_t spriteDraws(const gfx::RecordingDevice& d, size_t from) {
  size_t n = 0;
  for (size_t i = from; i < d.draws().size(); ++i)
    n += d.draws()[i].kind == CallKind::DrawPrimitiveUp && d.draws()[i].stride == sizeof(gfx::WorldVertex);
  return n;
}

TEST_F(ScreensaverAppTest, DeviceResetRestoresEverything) {
  start(800, 600);
  gfx::RecordingDevice& d = dev();
  for (int i = 0; i < 5; ++i) step();
  size_t from = d.draws().size();
  step();
  const auto before = frameSignature(d, from);
  ASSERT_FALSE(before.empty());
  EXPECT_GT(spriteDraws(d, from), 0u);
  const size_t objects = scene().gulls.size() + scene().iceFloes.size() + scene().floeGroup.size();

  // The device was lost and can be reset: the frame loop resets it, which runs the whole restore again.
  d.setStatus(gfx::DeviceStatus::NotReset);
  const int presents = d.presents();
  from = d.draws().size();
  step();
  EXPECT_EQ(d.resets(), 2);
  const std::vector<float> progress = loadingProgress(d);
  ASSERT_EQ(progress.size(), 9u);
  EXPECT_EQ(std::vector<float>(progress.begin() + 5, progress.end()), (std::vector<float>{0.4f, 0.6f, 0.8f, 1.0f}));
  EXPECT_EQ(d.presents() - presents, 4);  // 0.4, 0.6, 0.8 and 1.0; no scene frame in that pass

  from = d.draws().size();
  step();
  EXPECT_EQ(frameSignature(d, from), before);
  EXPECT_GT(spriteDraws(d, from), 0u);
  EXPECT_EQ(scene().gulls.size() + scene().iceFloes.size() + scene().floeGroup.size(), objects);

  // Every effect plays by name afterwards.
  const SoundBank& bank = soundBank();
  ASSERT_EQ(bank.names().size(), size_t(kEffectCount));
  for (int i = 0; i < kEffectCount; ++i) {
    ASSERT_TRUE(bank.isLoaded(i)) << kEffectFiles[i];
    playSound(kEffectFiles[i]);
    ASSERT_EQ(bank.instanceCount(), size_t(i + 1)) << kEffectFiles[i];
    EXPECT_TRUE(bank.isBufferPlaying(i, bank.instanceBuffer(size_t(i))));
  }
}

// The loading picture (3 MB at 1024 x 768) is held only while loading frames are shown: let go once the loading is
// over, read again for a restore's frames and for the last frame at the close.
TEST_F(ScreensaverAppTest, LoadingPictureIsHeldOnlyForTheLoadingFrames) {
  beforeCreate = [](testing::InstallFixture& f) { f.writeTga("textures/intro.jpg", 40, 30, 9, 8, 7, 255); };
  start(1024, 768);
  gfx::RecordingDevice& d = dev();
  auto pictureLoads = [&d] {
    size_t n = 0;
    for (const auto& c : d.callsOf(CallKind::CreateTexture)) n += c.a == 40 && c.b == 30;
    return n;
  };
  auto pictureHeld = [] {
    const TextureCache& cache = overlayTextures();
    return cache.textureAt(cache.find("intro.jpg")) != nullptr;
  };
  // Each loading frame's first quad is the picture, drawn with its texture.
  auto framesShowThePicture = [&d](size_t from) {
    size_t quads = 0, textured = 0;
    for (size_t i = from; i < d.draws().size(); ++i) {
      const auto& r = d.draws()[i];
      if (r.kind != CallKind::DrawPrimitiveUp || r.stride != sizeof(gfx::ScreenVertex)) continue;
      if (quads++ % 2 == 0) textured += r.state.texture[0] != nullptr;
    }
    return quads > 0 && textured * 2 == quads;
  };
  ASSERT_LT(overlayTextures().find("intro.jpg"), overlayTextures().count());
  // Read for the first frame, and again when the restore empties the caches after its first.
  size_t loads = pictureLoads();
  EXPECT_EQ(loads, 2u);
  EXPECT_FALSE(pictureHeld());
  EXPECT_TRUE(framesShowThePicture(0));
  step();

  d.setStatus(gfx::DeviceStatus::NotReset);
  size_t from = d.draws().size();
  step();
  EXPECT_EQ(pictureLoads(), loads + 2);
  EXPECT_TRUE(framesShowThePicture(from));
  EXPECT_FALSE(pictureHeld());

  // Ending the program (a key, once the start guard is over) shows the last loading frame.
  const RepeatTimer& guard = sceneTimers().startGuard;
  while (guard.remaining >= guard.period - kExitGuardSeconds) step();
  loads = pictureLoads();
  from = d.draws().size();
  input.keys = {input::kVkEscape};
  step();
  ASSERT_EQ(exits, std::vector<int>{0});
  EXPECT_EQ(pictureLoads(), loads + 1);
  EXPECT_TRUE(framesShowThePicture(from));
}

TEST_F(ScreensaverAppTest, InputEndsTheProgramOnlyAfterTheStartGuard) {
  start(800, 600);
  const RepeatTimer& guard = sceneTimers().startGuard;
  // A key held from the start and a click: nothing happens in the first two seconds of scene time.
  input.keys = {input::kVkEscape};
  input.mouse.buttons[0] = true;
  int frames = 0;
  while (guard.remaining >= guard.period - kExitGuardSeconds) {
    step();
    ++frames;
    if (guard.remaining >= guard.period - kExitGuardSeconds) {
      ASSERT_TRUE(exits.empty()) << "after " << frames << " frames, guard " << guard.remaining;
    }
  }
  // The first frame past two seconds ends it.
  EXPECT_GT(frames, 55);  // about two seconds at 30 frames per second
  ASSERT_EQ(exits, std::vector<int>{0});
  EXPECT_TRUE(scene().bears.empty());
  exits.clear();

  // A fresh start for the inputs one by one.
  app->handleMessage({display::EventType::Close});
  app.reset();
  sys.adapters.clear();
  start(800, 600);
  input.keys.clear();
  input.mouse = {};
  while (guard.remaining >= guard.period - kExitGuardSeconds) step();
  ASSERT_TRUE(exits.empty());

  // Inputs that do not end it, now that the guard is over.
  ASSERT_GE(guard.period - guard.remaining, kExitGuardSeconds);
  struct Case {
    std::set<int> keys;
    int button;  // -1 none
    int dx;
  };
  const Case quiet[] = {{{'A'}, -1, 0}, {{'1'}, -1, 0}, {{input::kVkControl, 'F'}, -1, 0}, {{}, 2, 0}, {{}, -1, 25}};
  for (const Case& c : quiet) {
    input.keys = c.keys;
    input.mouse = {};
    if (c.button >= 0) input.mouse.buttons[c.button] = true;
    input.mouse.dx = c.dx;
    step();
    EXPECT_TRUE(exits.empty());
  }
  EXPECT_FALSE(scene().bears.empty());

  // Each of the ending inputs ends it on the next frame: the device resources go, then exit code 0.
  const Case ending[] = {
      {{input::kVkEscape}, -1, 0}, {{input::kVkSpace}, -1, 0}, {{input::kVkReturn}, -1, 0}, {{}, 0, 0}, {{}, 1, 0}};
  for (const Case& c : ending) {
    const size_t before = exits.size();
    input.keys = c.keys;
    input.mouse = {};
    if (c.button >= 0) input.mouse.buttons[c.button] = true;
    step();
    ASSERT_EQ(exits.size(), before + 1);
    EXPECT_EQ(exits.back(), 0);
    EXPECT_TRUE(scene().bears.empty());
    EXPECT_EQ(soundBank().effectCount(), 0u);
  }
}

TEST(FrameTimeSmoothing, LongerFramesComeInSlowlyShorterAtOnce) {
  struct Case {
    float elapsed, previous, seen;
  } cases[] = {
      {0.53f, 0.03f, 0.13f},  // a jump is taken in at a fifth
      {0.03f, 0.5f, 0.03f},   // a drop at once
      {0.04f, 0.04f, 0.04f},
      {0.0f, 0.03f, 0.0f},
  };
  for (const Case& c : cases) EXPECT_NEAR(smoothFrameTime(c.elapsed, c.previous), c.seen, 1e-6f) << c.elapsed;
  // A second long frame comes closer again.
  float p = 0.03f;
  p = smoothFrameTime(0.53f, p);
  p = smoothFrameTime(0.53f, p);
  EXPECT_NEAR(p, 0.21f, 1e-6f);
}

TEST_F(ScreensaverAppTest, SmoothedFrameTimeIsWhatTheSceneAndDrawingSee) {
  start(800, 600);
  step(0.03);
  EXPECT_NEAR(scene().frameTime, 0.03f, 1e-5f);
  // A half-second stall is seen as a fifth of the jump, by the scene and by everything after it in the frame.
  const float guardBefore = sceneTimers().startGuard.remaining;
  step(0.53);
  EXPECT_NEAR(scene().frameTime, 0.13f, 1e-5f);
  EXPECT_FLOAT_EQ(app->elapsedTime(), scene().frameTime);
  EXPECT_NEAR(guardBefore - sceneTimers().startGuard.remaining, 0.13f, 1e-5f);
  step(0.03);
  EXPECT_NEAR(scene().frameTime, 0.03f, 1e-5f);
}

// The statistics line is the only screen-space drawing of a scene frame.
size_t screenDraws(const gfx::RecordingDevice& d, size_t from) {
  size_t n = 0;
  for (size_t i = from; i < d.draws().size(); ++i) n += d.draws()[i].stride == sizeof(gfx::ScreenVertex);
  return n;
}

TEST_F(ScreensaverAppTest, StatisticsLineOnlyWhileCtrlAndFAreHeld) {
  start(800, 600);
  gfx::RecordingDevice& d = dev();
  step();
  struct Case {
    std::set<int> keys;
    bool shown;
  } cases[] = {{{}, false}, {{input::kVkControl}, false}, {{'F'}, false}, {{input::kVkControl, 'F'}, true}};
  for (const Case& c : cases) {
    input.keys = c.keys;
    const size_t from = d.draws().size();
    step();
    EXPECT_EQ(screenDraws(d, from) > 0, c.shown) << c.keys.size();
  }
  ASSERT_NE(std::string(app->frameStats()), "");
}

}  // namespace
}  // namespace floeplay
