#include "app/ScreensaverApp.h"

#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <iterator>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "app/Input.h"
#include "app/InstallFolder.h"
#include "app/options/Options.h"
#include "audio/AudioRandom.h"
#include "audio/AudioSettings.h"
#include "audio/MusicPlayer.h"
#include "audio/SoundBank.h"
#include "core/Random.h"
#include "core/TrigTable.h"
#include "loading/LoadingScreen.h"
#include "objects/ModelStore.h"
#include "objects/SceneObject.h"
#include "objects/SceneTimers.h"
#include "platform/window/MessageBox.h"
#include "render/ActiveDevice.h"
#include "render/BitmapFont.h"
#include "render/Camera.h"
#include "render/MediaFolder.h"
#include "render/MeshRecord.h"
#include "render/ScreenScale.h"
#include "render/Sprite.h"
#include "render/TextureCache.h"
#include "scene/Bear.h"
#include "scene/Scene.h"
#include "scene/SceneLights.h"

namespace floeplay {

using gfx::RenderState;
using gfx::StageState;

const char* const kEffectFiles[kEffectCount] = {
    "click.wav",      "gum_burst.wav", "gum_eat.wav",  "cheer_foot.wav",   "sneeze.wav",
    "blow_dudka.wav", "cork_out.wav",  "feather.wav",  "burst_rocket.wav", "salute_1.wav",
    "salute_2.wav",   "salute_3.wav",  "salute_4.wav", "splash.wav",
};

namespace {

AppPhase gPhase = AppPhase::Starting;

constexpr size_t kProgramFolderBytes = 1000;
char gProgramFolder[kProgramFolderBytes] = ".";

constexpr const char* kLoadingImage = "intro.jpg";
constexpr const char* kLightsFile = "lights1.txt";
constexpr const char* kFontWidthsFile = "font_size.dat";

// The projection while the scene is created in the window, and after every restore.
constexpr float kCreateNear = 10, kCreateFar = 1200;
constexpr float kRestoreNear = 20, kRestoreFar = 10000;
constexpr uint32_t kCreateFogColor = 0x5555AAAA;
constexpr uint32_t kRestoreFogColor = 0xFF333333;
constexpr float kCreateFogStart = 8000, kCreateFogEnd = 12000;
constexpr float kRestoreFogStart = 1000, kRestoreFogEnd = 8000;

// Loading-screen progress at the fixed points of creation and restore.
constexpr float kProgressCreated = 0;
constexpr float kProgressLights = 0.4f;
constexpr float kProgressTextures = 0.6f;
constexpr float kProgressScene = 0.8f;
constexpr float kProgressDone = 1.0f;

// The statistics line: virtual position, glyph size and colour.
constexpr float kStatsX = 10, kStatsY = 10, kStatsSize = 20;
constexpr float kStatsShadow = 1.0f;

void showFatalBox(const char* caption, const char* text) {
  win::showMessageBox(caption, text, win::MessageIcon::Error);
}

void showMusicFatal(const char* message, const char* caption) {
  fatalExit(caption, message);
}

// The final clean-up before a fatal exit: the device resources of the one application go.
void fatalCleanup() {
  if (AppFramework* app = appFramework()) app->exitApp();
}

uint32_t calendarSeed() {
  return static_cast<uint32_t>(std::time(nullptr));
}

}  // namespace

AppPhase& appPhase() {
  return gPhase;
}

float smoothFrameTime(float elapsed, float previous) {
  if (elapsed > previous) return (4 * previous + elapsed) * 0.2f;
  return elapsed;
}

ScreensaverApp::ScreensaverApp() {
  windowTitle_ = "Floeplay Screensaver";
  useDepthBuffer_ = true;
  screenWidth_ = options().screenWidth;
  screenHeight_ = options().screenHeight;
  gPhase = AppPhase::Starting;
  exitHandler_ = [](int code) { std::exit(code); };
}

ScreensaverApp::~ScreensaverApp() {
  if (installFatalHooks_) {
    setFatalMessageHook(nullptr);
    setFatalCleanupHook(nullptr);
  }
}

void ScreensaverApp::seedRandom() {
  randomSeed(seedFixed_ ? fixedSeed_ : calendarSeed());
}

Result ScreensaverApp::initApp() {
  if (installFatalHooks_) {
    setFatalMessageHook(&showFatalBox);
    setFatalCleanupHook(&fatalCleanup);
    musicPlayer().setFatalErrorHook(&showMusicFatal);
  }
  setAudioRandom(&randomRange);
  scene().keyDown = &floeplay::keyDown;
  modelStore().setTextures(&sceneModelTextures());
  setBoundTextureHook(&rememberBoundTexture);

  // 1. The loading screen's picture.
  std::array<char, kLoadingImageNameBytes>& image = loadingImageName();
  image.fill(0);
  std::snprintf(image.data(), image.size(), "%s", kLoadingImage);
  // 2. The program folder: music paths are built from it.
  if (!::getcwd(gProgramFolder, sizeof gProgramFolder)) std::snprintf(gProgramFolder, sizeof gProgramFolder, ".");
  musicPlayer().setProgramFolder(gProgramFolder);
  // 3. The lookup tables.
  trigTable().build();
  // 4. The music system and the playlist.
  MusicPlayer& music = musicPlayer();
  music.openMusic();
  music.loadPlaylist(kPlaylistFile);
  // The effects are read and converted on a thread of their own; the restore's loads take them from memory.
  // The soundfont, then the effects, are loaded in full before the first image or model: all threads share the one
  // malloc arena, and what these two keep, interleaved with what the image and model loading frees on the main
  // thread, left holes in the heap that stayed in the peak (1-3 MB, by the run). Start-up measured no slower.
  music.finishOpening();
  SoundBank& sounds = soundBank();
  sounds.prefetch(gProgramFolder, std::vector<std::string>(std::begin(kEffectFiles), std::end(kEffectFiles)));
  sounds.awaitPrefetch();
  return gfx::kOk;
}

void ScreensaverApp::setFixedStates(float nearPlane, float farPlane, uint32_t fogColor, float fogStart, float fogEnd) {
  gfx::GraphicsDevice& dev = *device();
  camera().setProjection(dev, nearPlane, farPlane);

  gfx::Material white;
  white.diffuse = {1, 1, 1, 1};
  white.ambient = {1, 1, 1, 1};
  dev.setMaterial(white);

  dev.setTextureStageState(0, StageState::ColorOp, gfx::kOpSelectArg1);
  dev.setTextureStageState(0, StageState::ColorArg1, gfx::kArgTexture);
  dev.setTextureStageState(0, StageState::AlphaOp, gfx::kOpSelectArg1);
  dev.setTextureStageState(0, StageState::AlphaArg1, gfx::kArgTexture);
  dev.setTextureStageState(0, StageState::MinFilter, gfx::kFilterLinear);
  dev.setTextureStageState(0, StageState::MagFilter, gfx::kFilterLinear);

  dev.setRenderState(RenderState::ShadeMode, gfx::kShadeGouraud);
  dev.setRenderState(RenderState::FogEnable, 0);
  dev.setRenderState(RenderState::FogColor, fogColor);
  dev.setRenderState(RenderState::FogTableMode, gfx::kFogNone);
  dev.setRenderState(RenderState::FogVertexMode, gfx::kFogLinear);
  dev.setRenderState(RenderState::RangeFogEnable, 0);
  dev.setRenderStateF(RenderState::FogStart, fogStart);
  dev.setRenderStateF(RenderState::FogEnd, fogEnd);
  dev.setRenderState(RenderState::DitherEnable, 0);
  dev.setRenderState(RenderState::ZEnable, 1);
  dev.setRenderState(RenderState::Lighting, 1);
}

Result ScreensaverApp::createDeviceResources() {
  gfx::GraphicsDevice* dev = device();
  setActiveDevice(dev);

  // 1. The settings, and the application's copies of them.
  loadOptions(optionsPath());  // beside the media, or in the user's config folder (see InstallFolder.h)
  const Options& o = options();
  brightness_ = static_cast<uint8_t>(o.brightness & 0xFF);
  soundVolume_ = static_cast<uint8_t>(o.soundVolume & 0xFF);
  musicVolume_ = static_cast<uint8_t>(o.musicVolume & 0xFF);
  soundSettings().soundOn = o.soundOn != 0;
  soundSettings().soundVolume = soundVolume_;
  musicSettings().musicOn = o.musicOn != 0;
  musicSettings().musicVolume = musicVolume_;

  // 2.-7. Seed, fixed states, screen scale.
  seedRandom();
  setFixedStates(kCreateNear, kCreateFar, kCreateFogColor, kCreateFogStart, kCreateFogEnd);
  setScreenScaleFromWidth(backBufferWidth());

  // 8. The loading screen, 9. the brightness.
  showLoadingFrame(dev, loadingImageName().data(), kProgressCreated);
  applyBrightness(dev, brightness_);

  // 10. Skinned models, 11. static meshes, 12. the font.
  modelStore().release();
  modelStore().create();
  meshStore().release();
  meshStore().rebuild(dev);
  BitmapFont& font = bitmapFont();
  font.create(kFontWidthsFile);
  font.reload(*dev);

  // 13. The scene, 14. running.
  scene().assemble();
  gPhase = AppPhase::Running;
  return gfx::kOk;
}

Result ScreensaverApp::resetDeviceResources() {
  gfx::GraphicsDevice* dev = device();
  setActiveDevice(dev);

  // 1.-2. The mouse; a windowed device only goes full screen, and that switch restores everything.
  openMouse();
  if (windowed()) {
    toggleFullScreen();
    return gfx::kOk;
  }

  // 3.-6. Seed and the fixed states of the restored device.
  seedRandom();
  setFixedStates(kRestoreNear, kRestoreFar, kRestoreFogColor, kRestoreFogStart, kRestoreFogEnd);

  // 7. The lights, 8. the screen scale.
  loadLightsFile(kLightsFile, dev);
  setScreenScaleFromWidth(backBufferWidth());
  seedRandom();

  // 9.-10. Every texture again: the caches emptied, the free sprites and the font reloaded.
  showLoadingFrame(dev, loadingImageName().data(), kProgressLights);
  spriteTextures().releaseAll();
  overlayTextures().releaseAll();
  modelTextures().releaseAll();
  for (Sprite* s : spriteList())
    if (s) s->reload(*dev);
  bitmapFont().reload(*dev);

  // 11.-12. Meshes, model textures, the sprite preload and the scene's own resources.
  showLoadingFrame(dev, loadingImageName().data(), kProgressTextures);
  meshStore().rebuild(dev);
  modelStore().reloadTextures();
  preloadSpriteTextures(*dev);
  scene().restore();

  // 13.-15. The sound effects.
  showLoadingFrame(dev, loadingImageName().data(), kProgressScene);
  SoundBank& bank = soundBank();
  bank.stopAllInstances();
  bank.releaseAll();
  bank.open();
  for (const char* name : kEffectFiles) bank.load(name);

  // 16.-17. The loading took its time; the scene does not see it.
  setTime(0);
  setElapsedTime(0);
  showLoadingFrame(dev, loadingImageName().data(), kProgressDone);
  releaseLoadingImage(loadingImageName().data());
  // The soundfont has loaded beside all of this; the music is ready only if it did.
  musicPlayer().openMusic();
  return gfx::kOk;
}

Result ScreensaverApp::advance() {
  if (gPhase != AppPhase::Running) return gfx::kOk;

  // 1. The mouse.
  MouseState& mouse = mouseState();
  readMouse(&mouse);
  const bool clicked = (mouse.rgbButtons[0] & kButtonDown) || (mouse.rgbButtons[1] & kButtonDown);

  // 2. The smoothed frame time replaces the framework's.
  Scene& s = scene();
  const float e = smoothFrameTime(elapsedTime(), s.frameTime);
  s.frameTime = e;
  setElapsedTime(e);

  // 3. The scene timers.
  SceneTimers& timers = sceneTimers();
  timers.tick(e);

  // 4. Input ends the program once the start guard has run for two seconds.
  const RepeatTimer& guard = timers.startGuard;
  if (guard.remaining < guard.period - kExitGuardSeconds &&
      (keyDown(input::kVkEscape) || keyDown(input::kVkSpace) || keyDown(input::kVkReturn) || clicked)) {
    exitApp();
    exitHandler_(0);
    return gfx::kOk;
  }

  // 5. The director, 6. the camera behind the bear, 7. finished effects forgotten.
  s.update(e);
  if (Bear* b = s.bear()) camera().follow(b->frame.position);
  soundBank().pruneInstances(soundSettings().soundOn);
  return gfx::kOk;
}

Result ScreensaverApp::drawFrame() {
  gfx::GraphicsDevice* dev = device();
  if (!dev) return gfx::kOk;
  const Camera& cam = camera();
  cam.beginFrame(*dev);

  dev->setRenderState(RenderState::FogEnable, 0);
  dev->setRenderState(RenderState::Lighting, 1);
  dev->setRenderState(RenderState::ZEnable, 1);
  dev->setRenderState(RenderState::ZWriteEnable, 1);

  Scene& s = scene();
  s.drawMeshPass(*dev);
  dev->setVertexFormat(gfx::kFvfMesh);
  s.drawSpritePass(*dev);
  dev->setVertexFormat(gfx::kFvfMesh);
  for (Sprite* sprite : spriteList()) {
    if (!sprite) continue;
    if (sprite->billboard)
      sprite->drawBillboard(cam, *dev);
    else
      sprite->drawOriented(*dev);
  }

  if (frameStatsShown() || (keyDown(input::kVkControl) && keyDown('F'))) {
    const ScreenScale& scale = screenScale();
    bitmapFont().drawTextAligned(frameStats(), kStatsX * scale.x, kStatsY * scale.y, 0, kStatsSize * scale.x,
                                 kStatsSize * scale.x, 255, 255, 0, 255, gfx::kBlendSrcAlpha, gfx::kBlendInvSrcAlpha,
                                 *dev, kAlignLeft, kStatsShadow);
  }

  dev->setRenderState(RenderState::ZWriteEnable, 1);
  dev->setRenderState(RenderState::ZEnable, 1);
  dev->setRenderState(RenderState::FogEnable, 0);
  cam.endFrame(*dev);
  return gfx::kOk;
}

Result ScreensaverApp::loseDeviceResources() {
  return gfx::kOk;
}

Result ScreensaverApp::destroyDeviceResources() {
  // Also runs twice at shut-down: every step tolerates what is already gone.
  // The scene's textures go before the loading frame is shown: its picture is read again for it (it was let go
  // after the loading), and with the scene still held it would raise the run's peak by its size.
  gfx::GraphicsDevice* dev = device();
  spriteTextures().releaseAll();
  modelTextures().releaseAll();
  scene().destroyAll();
  showLoadingFrame(dev, loadingImageName().data(), kProgressCreated);
  overlayTextures().releaseAll();

  spriteList().clear();
  modelStore().release();
  meshStore().release();

  SoundBank& bank = soundBank();
  bank.stopAllInstances();
  bank.releaseAll();
  musicPlayer().shutdown();
  bitmapFont().release();
  setActiveDevice(nullptr);
  return gfx::kOk;
}

Result ScreensaverApp::exitApp() {
  return destroyDeviceResources();
}

int runScreensaverApp() {
  auto app = std::make_unique<ScreensaverApp>();
  if (failed(app->create())) return 1;  // the error has been shown
  return app->run();
}

}  // namespace floeplay
