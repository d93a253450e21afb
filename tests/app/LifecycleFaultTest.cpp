// The screensaver on the recording device when the machine lets it down: no audio device, no soundfont, the
// display lost and regained a thousand times in a row, an options file that cannot be written, an installation
// folder that is not there.
#include <gtest/gtest.h>
#include <malloc.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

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

class NobodyThere : public InputSource {
 public:
  bool keyDown(int) override { return false; }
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
  for (const ObjectList* l :
       {&s.gulls, &s.iceFloes, &s.snow, &s.planes, &s.floeGroup, &s.bears, &s.props, &s.transientEffects, &s.effects})
    objects += l->size();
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
