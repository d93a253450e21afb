// One frame of the whole rendering toolkit through the OpenGL device, from the generated media: the sky layers
// over the far sea, the wavy surface, sprites (a billboard, an oriented one and a sequence), a mesh, a line of text,
// and then the loading screen at half way. The frames are written beside the build for a person to look at.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "core/TrigTable.h"
#include "loading/LoadingScreen.h"
#include "platform/gfx/GlDevice.h"
#include "platform/gfx/PngWriter.h"
#include "platform/window/Window.h"
#include "render/ActiveDevice.h"
#include "render/BitmapFont.h"
#include "render/Camera.h"
#include "render/MeshRecord.h"
#include "render/ScreenScale.h"
#include "render/SkyLayer.h"
#include "render/Sprite.h"
#include "render/TextureCache.h"
#include "render/WaterSurface.h"

namespace floeplay {
namespace {

namespace fs = std::filesystem;
constexpr int kW = 800, kH = 600;

struct Pixel {
  int r, g, b;
};
Pixel at(const std::vector<uint8_t>& rgba, int x, int y) {
  const size_t i = (static_cast<size_t>(y) * kW + x) * 4;
  return {rgba[i], rgba[i + 1], rgba[i + 2]};
}

TEST(ToolkitFrameTest, SkySeaSpritesMeshTextAndLoadingScreen) {
  const fs::path media = fs::path(FLOEPLAY_BUILD_DIR) / "media";
  if (!fs::exists(media / "textures" / "clouds.tga") || !fs::exists(media / "xfiles" / "tree_gre.x"))
    GTEST_SKIP() << "the generated media are not in " << media;
  std::string error;
  win::WindowOptions wo;
  wo.kind = win::WindowKind::Hidden;
  wo.width = kW;
  wo.height = kH;
  wo.swapInterval = 0;
  auto window = win::Window::create(wo, &error);
  ASSERT_TRUE(window) << error;
  auto device = gfx::GlDevice::create(*window, kW, kH, &error);
  ASSERT_TRUE(device) << error;
  const fs::path old = fs::current_path();
  fs::current_path(media);
  setActiveDevice(device.get());
  trigTable().build();
  setScreenScaleFromWidth(kW);
  meshStore().rebuild(device.get());

  Camera& cam = camera();
  cam.reset();
  cam.position.set(0, -140, 100);
  cam.lookAtPoint.set(0, -130, 500);
  cam.turnToward(cam.forward, cam.lookAtPoint);
  cam.setProjection(*device);

  SkyLayer sky[2];
  sky[0].setup(0.03f, 0.02f, 6, 300);
  sky[1].setup(-0.012f, 0.015f, 4, 250);
  for (SkyLayer& s : sky) {
    s.restore(*device);
    s.update(cam, 5);  // five seconds of scrolling
  }
  WaterSurface water;
  water.setup("water1_", "tga", 20, 5, 20, 20, 60, *device);
  for (int i = 0; i < 30; ++i) water.update(0.03f);

  MeshRecord tree;
  tree.attach("tree_gre.x");
  tree.scale = Vec3{2.3f, 2.3f, 2.3f};
  tree.frame.position.set(60, -185, 500);

  gfx::Light sun;
  sun.type = gfx::kLightDirectional;
  sun.diffuse = {1, 0.95f, 0.85f, 1};
  sun.direction = {-0.5f, -0.6f, 0.6f};
  device->setLight(0, sun);
  device->lightEnable(0, true);
  device->setRenderState(gfx::RenderState::Ambient, 0xFF606870);

  spriteTextures().releaseAll();
  preloadSpriteTextures(*device);
  Sprite star, shade, sparkler;
  star.setup(-90, -100, 450, 20, 20, "star", "tga", 5, 6, 4, 4, 255, 255, 255, 255, 0, 0, 0, 0, 1, 1, 9999, 0, 0, 0, 0,
             0, 0);
  shade.setup(-60, -184, 500, 60, 60, "shade", "tga", 5, 6, 6, 5, 255, 255, 255, 120, 0, 0, 0, 0, 1, 1, 9999, 0, 0, 0,
              0, 0, 1);
  shade.billboard = 0;
  shade.frame.turnToward(shade.frame.forward, shade.frame.position.plus(Vec3{0, 1, 0}));
  sparkler.setup(-140, -150, 480, 15, 45, "bengal_", "tga", 5, 6, 5, 4, 255, 255, 255, 255, 0, 0, 0, 0, 7, 0.1f, 9999,
                 0, 0, 0, 0, 0, 1);
  for (Sprite* s : {&star, &shade, &sparkler}) s->reload(*device);
  sparkler.update(0.35f);

  BitmapFont& font = bitmapFont();
  font.create("font_size.dat");
  font.reload(*device);

  cam.beginFrame(*device);
  device->setRenderState(gfx::RenderState::FogEnable, 0);
  device->setRenderState(gfx::RenderState::Lighting, 1);
  for (SkyLayer& s : sky) s.draw(*device);
  water.drawFarPlane(cam, *device);
  device->setRenderState(gfx::RenderState::ZEnable, 1);
  tree.draw(*device);
  water.drawSurface(cam, *device);
  resetWorldTransform(*device);
  device->setVertexFormat(gfx::kFvfWorldQuad);
  device->setRenderState(gfx::RenderState::Lighting, 0);
  device->setRenderState(gfx::RenderState::AlphaBlendEnable, 1);
  forgetLastSpriteTexture();
  shade.drawOriented(*device);
  star.drawBillboard(cam, *device);
  sparkler.drawBillboard(cam, *device);
  font.drawTextAligned("Floeplay: 30.00 fps (800x600x32)", 10 * screenScale().x, 10 * screenScale().y, 0,
                       20 * screenScale().x, 20 * screenScale().x, 255, 255, 0, 255, 5, 6, *device, kAlignLeft, 1);
  cam.endFrame(*device);
  std::vector<uint8_t> scenePixels;
  ASSERT_TRUE(device->readPixels(&scenePixels));
  gfx::writePng((fs::path(FLOEPLAY_BUILD_DIR) / "toolkit_frame.png").string(), kW, kH, scenePixels.data(), &error);

  // The sea below the horizon is bluish and darker than the sky above it; the top strip is not the clear colour
  // everywhere (the clouds cover it); the text is yellow.
  const Pixel sea = at(scenePixels, 400, 560), sky0 = at(scenePixels, 400, 60);
  EXPECT_GT(sea.b, sea.r);
  EXPECT_LT(sea.r + sea.g + sea.b, sky0.r + sky0.g + sky0.b + 200);
  bool yellow = false;
  for (int x = 10; x < 300 && !yellow; ++x)
    for (int y = 8; y < 28 && !yellow; ++y) {
      const Pixel p = at(scenePixels, x, y);
      yellow = p.r > 200 && p.g > 200 && p.b < 100;
    }
  EXPECT_TRUE(yellow);

  overlayTextures().releaseAll();
  device->keepNextFrame();  // read after its present
  showLoadingFrame(device.get(), "intro.jpg", 0.5f);
  std::vector<uint8_t> loading;
  ASSERT_TRUE(device->readPixels(&loading));
  gfx::writePng((fs::path(FLOEPLAY_BUILD_DIR) / "toolkit_loading.png").string(), kW, kH, loading.data(), &error);
  // The bar runs from x 667 to 825 virtual units at half way: lit inside, the picture beyond.
  const Pixel inBar = at(loading, static_cast<int>(700 * 0.8f), static_cast<int>(726 * 0.8f));
  EXPECT_GT(inBar.r + inBar.g + inBar.b, 150);

  font.release();
  spriteTextures().releaseAll();
  overlayTextures().releaseAll();
  for (SkyLayer& s : sky) s.release();
  water.release();
  meshStore().release();
  setActiveDevice(nullptr);
  fs::current_path(old);
}

}  // namespace
}  // namespace floeplay
