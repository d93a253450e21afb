// The screensaver on the recording device when the machine lets it down: no audio device, no soundfont, the
// display lost and regained a thousand times in a row, a display changed or unplugged while it runs, the clock
// jumping hours ahead between two frames (a suspended machine resumed), an options file that cannot be written, an
// installation folder that is not there.
#include <gtest/gtest.h>
#include <malloc.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "FakeGraphicsSystem.h"
#include "InstallFixture.h"
#include "app/AppTimer.h"
#include "app/EntryPoint.h"
#include "app/Input.h"
#include "app/InstallFolder.h"
#include "app/ScreensaverApp.h"
#include "app/options/Options.h"
#include "audio/AudioSettings.h"
#include "audio/MusicPlayer.h"
#include "audio/SoundBank.h"
#include "objects/ModelError.h"
#include "objects/ModelStore.h"
#include "platform/audio/AudioDevice.h"
#include "platform/store/KeyStore.h"
#include "render/MediaFolder.h"
#include "render/MeshRecord.h"
#include "render/Sprite.h"
#include "render/TextureCache.h"
#include "scene/Scene.h"
#include "scene/SceneLights.h"

namespace floeplay {
namespace {

namespace fs = std::filesystem;

// Nobody at the machine, until escape goes down.
class NobodyThere : public InputSource {
 public:
  bool escape = false;
  bool keyDown(int key) override { return escape && key == input::kVkEscape; }
  bool openMouse() override { return true; }
  bool readMouse(input::MouseReading* out) override {
    *out = {};
    return true;
  }
};

// The screensaver on the fake system in a fixture folder; a fatal error fails the test instead of ending it.
class LifecycleFault : public ::testing::Test {
 protected:
  void SetUp() override {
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
    audio::audioDevice().close();
    ::unsetenv("FLOEPLAY_SOUNDFONT");
    ::unsetenv("SDL_AUDIODRIVER");
  }
  void start(const std::function<void(testing::InstallFixture&)>& prepare = {}) {
    folder = std::make_unique<testing::InstallFixture>();
    if (prepare) prepare(*folder);
    if (sys.adapters.empty())
      sys.adapters.push_back(test::standardAdapter({{800, 600, 60, display::Format::X8R8G8B8}}));
    app = std::make_unique<ScreensaverApp>();
    app->setFixedSeed(5);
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
  void run(double seconds) {
    for (int i = 0; i < seconds * 30; ++i) {
      step();
      dev().clearRecord();
    }
  }

  NobodyThere input;
  clock::ManualClock clock{100};
  test::FakeGraphicsSystem sys;
  std::unique_ptr<testing::InstallFixture> folder;
  std::unique_ptr<ScreensaverApp> app;
  std::vector<int> exits;
  ModelErrorHook previousModelHook = nullptr;
};

TEST_F(LifecycleFault, NoAudioDeviceRunsSilentlyThroughAReset) {
  ::setenv("SDL_AUDIODRIVER", "floeplay-no-such-driver", 1);
  ::setenv("FLOEPLAY_SOUNDFONT", "/nonexistent/none.sf2", 1);
  start();
  EXPECT_FALSE(audio::audioDevice().isOpen());
  EXPECT_FALSE(audioAvailable());
  EXPECT_EQ(soundBank().effectCount(), 0u);
  const int presents = dev().presents();
  run(5);
  playSound(kEffectFiles[0]);  // asked for by name with no bank: nothing happens
  EXPECT_EQ(soundBank().instanceCount(), 0u);
  dev().setStatus(gfx::DeviceStatus::NotReset);
  step();
  run(5);
  EXPECT_GT(dev().presents(), presents);
  EXPECT_TRUE(exits.empty());
}

TEST_F(LifecycleFault, NoSoundfontLeavesTheMusicNotReadyAndTheEffectsPlaying) {
  ::setenv("FLOEPLAY_SOUNDFONT", "/nonexistent/none.sf2", 1);
  audio::audioDevice().openOffline();
  // A playlist is there; without the music system nothing is loaded from it and nothing fails.
  start([](testing::InstallFixture& f) { f.writeText("midi/musiclist.txt", "none1.mid 0\nnone2.mid 1\n"); });
  EXPECT_EQ(musicPlayer().names.size(), 2u);
  EXPECT_FALSE(musicPlayer().ready);
  run(20);
  EXPECT_FALSE(musicPlayer().ready);
  EXPECT_EQ(soundBank().effectCount(), size_t(kEffectCount));
  EXPECT_TRUE(exits.empty());
}

// What the restore builds, counted: none of it may grow from one restore to the next.
struct Holdings {
  int spriteTextures, overlayTextures, modelTextures, meshes, models, buffers;
  size_t effects, effectNames, lights, sprites, objects;
  bool operator==(const Holdings&) const = default;
};

Holdings holdings() {
  const Scene& s = scene();
  size_t objects = 0;
  for (const ObjectList* l : s.allLists()) objects += l->size();
  return {spriteTextures().count(),
          overlayTextures().count(),
          modelTextures().count(),
          meshStore().count(),
          modelStore().count(),
          audio::audioDevice().buffersInUse(),
          soundBank().effectCount(),
          soundBank().names().size(),
          sceneLights().lights().size(),
          spriteList().size(),
          objects};
}

std::ostream& operator<<(std::ostream& os, const Holdings& h) {
  return os << "textures " << h.spriteTextures << "/" << h.overlayTextures << "/" << h.modelTextures << " meshes "
            << h.meshes << " models " << h.models << " buffers " << h.buffers << " effects " << h.effects << "/"
            << h.effectNames << " lights " << h.lights << " sprites " << h.sprites << " objects " << h.objects;
}

TEST_F(LifecycleFault, AThousandDeviceResetsInARowDoNotGrow) {
  ::setenv("FLOEPLAY_SOUNDFONT", "/nonexistent/none.sf2", 1);
  audio::audioDevice().openOffline();
  start();
  // The scene clock stands still: every reset sets the time back to 0, so nothing spawns or ends between them.
  auto resetOnce = [this] {
    dev().setStatus(gfx::DeviceStatus::NotReset);
    clock.advance(0);
    ASSERT_EQ(app->frameStep(), gfx::kOk);
    dev().clearRecord();
    sys.resetWith.clear();  // the fake system's own record of the resets
  };
  for (int i = 0; i < 3; ++i) resetOnce();
  const Holdings before = holdings();
  const int resetsBefore = dev().resets();
  const size_t heapBefore = mallinfo2().uordblks;
  for (int i = 0; i < 1000; ++i) {
    resetOnce();
    if (HasFatalFailure()) return;
  }
  EXPECT_EQ(dev().resets() - resetsBefore, 1000);
  EXPECT_EQ(holdings(), before);
  // The heap in use (where the allocator reports it; the sanitizer build's does not): a leak of a few bytes per
  // restore would show as tens of kilobytes here (a few kilobytes come and go with the allocator's own bookkeeping).
  const size_t heapAfter = mallinfo2().uordblks;
  RecordProperty("heapBefore", std::to_string(heapBefore));
  RecordProperty("heapAfter", std::to_string(heapAfter));
  if (heapBefore > 0) {
    EXPECT_LT(heapAfter, heapBefore + 16 * 1024) << heapBefore << " -> " << heapAfter;
  }
  run(2);
  EXPECT_TRUE(exits.empty());
}

// A display plugged in, unplugged or resized under the full-screen show: the window covers the display it is on
// now, the device is reset (through the framework's reset, the show's resources restored), and the show goes on
// where it was: the same bear, the clock not set back, frames drawn, no exit.
TEST_F(LifecycleFault, ADisplayChangeRefitsTheWindowAndResetsTheDeviceWhileTheShowGoesOn) {
  ::setenv("FLOEPLAY_SOUNDFONT", "/nonexistent/none.sf2", 1);
  audio::audioDevice().openOffline();
  sys.adapters.push_back(
      test::standardAdapter({{800, 600, 60, display::Format::X8R8G8B8}, {1024, 768, 60, display::Format::X8R8G8B8}}));
  sys.adapters.push_back(test::standardAdapter({{1024, 768, 60, display::Format::X8R8G8B8}}));
  sys.adapters[1].desktop = {1024, 768, 60, display::Format::X8R8G8B8};
  start();
  ASSERT_FALSE(app->windowed());
  run(3);
  const Bear* bear = scene().bear();
  ASSERT_NE(bear, nullptr);

  struct Case {
    const char* what;
    std::function<void(test::FakeGraphicsSystem&)> change;
    int windowOn;         // the event's display
    int adapter;          // where the show is afterwards
    int desktopWidth;     // that display's desktop as the framework now has it
    int backBufferWidth;  // the device after its reset: the mode chosen on that display
  } cases[] = {
      {"the display resized", [](test::FakeGraphicsSystem& s) { s.adapters[0].desktop.width = 1280; }, 0, 0, 1280, 800},
      {"the window moved to the second display", [](test::FakeGraphicsSystem&) {}, 1, 1, 1024, 1024},
      {"the second display unplugged, the system not saying where the window is",
       [](test::FakeGraphicsSystem& s) { s.adapters.pop_back(); }, -1, 0, 1280, 800},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.change(sys);
    const int fits = sys.fullScreenFits, resets = dev().resets(), presents = dev().presents();
    sys.resetWith.clear();
    ASSERT_EQ(app->handleMessage({display::EventType::DisplayChanged, c.windowOn}), gfx::kOk);
    EXPECT_EQ(app->adapterList().currentAdapter, c.adapter);
    EXPECT_EQ(app->adapterList().adapters[c.adapter].desktop.width, c.desktopWidth);
    EXPECT_EQ(sys.fullScreenFits, fits + 1);
    EXPECT_EQ(sys.fullScreenAdapter, c.adapter);
    ASSERT_EQ(sys.resetWith.size(), 1u);
    EXPECT_FALSE(sys.resetWith[0].windowed);
    EXPECT_EQ(sys.resetWith[0].width, c.backBufferWidth);
    EXPECT_EQ(dev().resets(), resets + 1);
    EXPECT_EQ(app->backBufferWidth(), c.backBufferWidth);
    EXPECT_TRUE(app->ready());
    run(1);
    EXPECT_GT(dev().presents(), presents);
    EXPECT_EQ(scene().bear(), bear) << "the show is not started again";
    EXPECT_EQ(appPhase(), AppPhase::Running);
  }
  EXPECT_TRUE(exits.empty());
  app->handleMessage({display::EventType::Close});
  app.reset();
}

bool finite(const Vec3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Every scene object and sprite where a number can be: false at the first NaN or infinity.
bool sceneFinite(std::string* where) {
  Scene& s = scene();
  for (const ObjectList* l : s.allLists())
    for (const auto& o : *l) {
      if (!finite(o->frame.position) || !finite(o->frame.forward) || !std::isfinite(o->frame.moveSpeed)) {
        *where = "an object's frame";
        return false;
      }
      for (const auto* list : {&o->sprites1, &o->sprites2, &o->sprites3})
        for (const auto& sp : *list)
          if (!finite(sp->frame.position) || !std::isfinite(sp->colour.a) || !std::isfinite(sp->halfWidth)) {
            *where = "a sprite";
            return false;
          }
    }
  for (const Sprite* sp : spriteList())
    if (sp && !finite(sp->frame.position)) {
      *where = "a free sprite";
      return false;
    }
  return std::isfinite(s.frameTime) || (*where = "the frame time", false);
}

// A machine suspended and resumed: the clock jumps three hours between two frames. The show takes the jump in one
// step, comes back to ordinary frames at once, keeps every number finite and its counts ordinary, the music goes
// on, and Escape still ends the run.
TEST_F(LifecycleFault, AClockJumpOfHoursLeavesTheShowSaneAndTheExitWorking) {
  const fs::path media = fs::path(FLOEPLAY_BUILD_DIR) / "media" / "midi";
  const bool music = fs::exists(media / "musiclist.txt") && fs::exists("/usr/share/sounds/sf2/default-GM.sf2");
  audio::AudioDevice& mixer = audio::audioDevice();
  mixer.openOffline(8000);
  start([&](testing::InstallFixture& f) {
    if (music)
      fs::copy(media, fs::path(f.root()) / "midi", fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  });
  std::vector<float> block(size_t(mixer.sampleRate() / 30) * audio::AudioDevice::kChannels);
  auto frames = [&](double seconds) {
    for (int i = 0; i < seconds * 30; ++i) {
      step();
      if (HasFatalFailure()) return;
      mixer.render(block.data(), mixer.sampleRate() / 30);
      dev().clearRecord();
    }
  };
  frames(60);
  const Holdings before = holdings();
  const int track = musicPlayer().currentTrack;
  if (music) {
    ASSERT_TRUE(musicPlayer().isPlaying());
  }

  step(3 * 3600.0);
  // The scene takes the long frame in one step (a fifth of it, through the frame-time smoothing).
  EXPECT_GT(scene().frameTime, 600.0f);
  std::string where;
  EXPECT_TRUE(sceneFinite(&where)) << where << " after the jump";
  // The next frames are ordinary ones again.
  step();
  step();
  EXPECT_LT(scene().frameTime, 0.1f);
  EXPECT_TRUE(sceneFinite(&where)) << where;

  frames(60);
  EXPECT_TRUE(sceneFinite(&where)) << where;
  const Holdings after = holdings();
  EXPECT_GT(after.objects, 0u);
  EXPECT_LT(after.objects, before.objects + 20) << before << " -> " << after;
  EXPECT_LT(after.sprites, before.sprites + 200) << before << " -> " << after;
  EXPECT_EQ(after.meshes, before.meshes);
  EXPECT_EQ(after.spriteTextures, before.spriteTextures);
  if (music) {
    const float at = musicPlayer().position();
    const int nowTrack = musicPlayer().currentTrack;
    frames(2);
    EXPECT_TRUE(musicPlayer().isPlaying());
    EXPECT_TRUE(musicPlayer().position() > at || musicPlayer().currentTrack != nowTrack)
        << "track " << track << " then " << nowTrack << " at " << at;
  }
  EXPECT_TRUE(exits.empty());

  input.escape = true;
  step();
  EXPECT_EQ(exits, std::vector<int>{0});
  input.escape = false;
}

TEST(OptionsFault, AnOptionsFileThatCannotBeWrittenLeavesTheValuesAndTheFolder) {
  testing::MediaFixture folder;
  // A folder of the file's name: the save cannot replace it, whoever runs the test.
  fs::create_directory(kOptionsFileName);
  options() = Options{};
  options().brightness = 77;
  saveOptions(kOptionsFileName);
  EXPECT_TRUE(fs::is_directory(kOptionsFileName));
  EXPECT_EQ(options().brightness, 77);  // the values stay in memory for the rest of the run
  loadOptions(kOptionsFileName);        // unreadable: the defaults stand
  EXPECT_TRUE(options() == Options{});
  fs::remove(kOptionsFileName);

  // A folder that cannot be written: the old file stays whole and nothing is left beside it.
  if (::geteuid() == 0) GTEST_SKIP() << "running as root: a read-only folder is writable, that half is not tested";
  options() = Options{};
  saveOptions(kOptionsFileName);
  const std::string saved = [] {
    std::ifstream in(kOptionsFileName, std::ios::binary);
    return std::string{std::istreambuf_iterator<char>(in), {}};
  }();
  ASSERT_EQ(::chmod(".", 0555), 0);
  options().brightness = 12;
  saveOptions(kOptionsFileName);
  ::chmod(".", 0755);
  std::ifstream in(kOptionsFileName, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), saved);
  int entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(".")) ++entries;
  EXPECT_EQ(entries, 1);
  options() = Options{};
}

TEST(InstallFolderFault, AFolderThatIsNotThereLeavesTheCurrentFolder) {
  testing::MediaFixture folder;
  ::setenv("XDG_CONFIG_HOME", (fs::path(folder.root()) / "config").c_str(), 1);
  store::keyStore().close();
  ASSERT_TRUE(setInstallFolder("/nonexistent/floeplay"));
  const fs::path here = fs::current_path();
  const char* const argv[] = {"floeplay", "/p", "1234"};
  EXPECT_EQ(runEntryPoint(3, argv), 0);
  EXPECT_EQ(fs::current_path(), here);
  store::keyStore().close();
  ::unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
}  // namespace floeplay
