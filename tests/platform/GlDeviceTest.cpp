// GlDevice against what the states imply, read back pixel by pixel.
#include "platform/gfx/GlDevice.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>

#include "platform/window/Window.h"

namespace floeplay::gfx {
namespace {

constexpr int kSize = 64;

struct Rgb {
  int r, g, b;
};

class GlDeviceTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!getenv("DISPLAY") && !getenv("WAYLAND_DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    std::string error;
    ASSERT_TRUE(win::initVideo(&error)) << error;
    win::WindowOptions o;
    o.kind = win::WindowKind::Hidden;
    o.width = kSize;
    o.height = kSize;
    o.swapInterval = 0;
    window_ = win::Window::create(o, &error).release();
    ASSERT_NE(window_, nullptr) << error;
  }
  static void TearDownTestSuite() {
    delete window_;
    window_ = nullptr;
    win::quitVideo();
  }
  void SetUp() override {
    ASSERT_NE(window_, nullptr);
    std::string error;
    dev_ = GlDevice::create(*window_, kSize, kSize, &error);
    ASSERT_NE(dev_, nullptr) << error;
    dev_->clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
  }
  Rgb pixel(int x, int y) {
    EXPECT_TRUE(dev_->readPixels(&pixels_)) << "a GL error was raised";
    const uint8_t* p = pixels_.data() + (size_t(y) * kSize + x) * 4;
    return {p[0], p[1], p[2]};
  }
  void expectPixel(int x, int y, Rgb want, int tolerance = 2) {
    Rgb got = pixel(x, y);
    EXPECT_NEAR(got.r, want.r, tolerance) << "at " << x << "," << y;
    EXPECT_NEAR(got.g, want.g, tolerance) << "at " << x << "," << y;
    EXPECT_NEAR(got.b, want.b, tolerance) << "at " << x << "," << y;
  }
  // A screen rectangle in strip order (left top, right top, left bottom, right bottom).
  void screenQuad(float l, float t, float r, float b, float z, uint32_t color) {
    ScreenVertex v[4] = {
        {l, t, z, 1, color, 0, 0}, {r, t, z, 1, color, 1, 0}, {l, b, z, 1, color, 0, 1}, {r, b, z, 1, color, 1, 1}};
    dev_->setVertexFormat(kFvfScreenQuad);
    dev_->drawPrimitiveUp(Primitive::TriangleStrip, 2, v, sizeof v[0]);
  }
  std::unique_ptr<Texture> solidTexture(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    uint8_t px[4 * 4 * 4];
    for (int i = 0; i < 16; ++i) px[i * 4] = r, px[i * 4 + 1] = g, px[i * 4 + 2] = b, px[i * 4 + 3] = a;
    ImageLevel level{4, 4, px};
    return dev_->createTexture(&level, 1);
  }
  void camera() {
    float eye[3] = {0, 0, 0}, at[3] = {0, 0, 1}, up[3] = {0, 1, 0};
    dev_->setTransform(Transform::View, matrixLookAtLH(eye, at, up));
    dev_->setTransform(Transform::Projection, matrixPerspectiveFovLH(1.5707964f, 1.0f, 1.0f, 1000.0f));
  }

  static win::Window* window_;
  std::unique_ptr<GlDevice> dev_;
  std::vector<uint8_t> pixels_;
};
win::Window* GlDeviceTest::window_ = nullptr;

TEST_F(GlDeviceTest, ClearAndUntexturedScreenQuad) {
  dev_->clear(kClearTarget, 0xFF0099FF, 1.0f, 0);
  expectPixel(5, 5, {0, 153, 255}, 0);
  dev_->setRenderState(RenderState::Lighting, 0);
  screenQuad(16, 16, 48, 48, 0.5f, 0xFF804020);
  expectPixel(32, 32, {128, 64, 32}, 0);
  expectPixel(10, 32, {0, 153, 255}, 0);
}

TEST_F(GlDeviceTest, PixelCentresAreIntegers) {
  // A rectangle from x 0 to 1 and y 0 to 1 is exactly the top-left pixel.
  screenQuad(0, 0, 1, 1, 0.5f, 0xFFFFFFFF);
  expectPixel(0, 0, {255, 255, 255}, 0);
  expectPixel(1, 0, {0, 0, 0}, 0);
  expectPixel(0, 1, {0, 0, 0}, 0);
  // Its y runs down the screen.
  screenQuad(10, 50, 20, 60, 0.5f, 0xFFFF0000);
  expectPixel(15, 55, {255, 0, 0}, 0);
  expectPixel(15, 8, {0, 0, 0}, 0);
}

TEST_F(GlDeviceTest, TextureStageOperations) {
  auto tex = solidTexture(64, 100, 200, 255);
  dev_->setTexture(0, tex.get());
  struct Case {
    uint32_t op;
    Rgb want;
  };
  // Diffuse 128 grey: modulate halves, 2x keeps, 4x doubles (and clamps), select arg 1 is the texel, arg 2 the
  // diffuse colour, disable the diffuse colour.
  const Case cases[] = {{kOpModulate, {32, 50, 100}},     {kOpModulate2x, {64, 100, 200}},
                        {kOpModulate4x, {128, 200, 255}}, {kOpSelectArg1, {64, 100, 200}},
                        {kOpSelectArg2, {128, 128, 128}}, {kOpDisable, {128, 128, 128}}};
  dev_->setTextureStageState(0, StageState::ColorArg2, kArgDiffuse);
  for (const Case& c : cases) {
    dev_->setTextureStageState(0, StageState::ColorOp, c.op);
    screenQuad(0, 0, kSize, kSize, 0.5f, 0xFF808080);
    SCOPED_TRACE(c.op);
    expectPixel(20, 20, c.want);
  }
}

TEST(GlDevicePresent, LetterboxKeepsAspect) {
  struct Case {
    int bw, bh, dw, dh;
    PresentRect want;
  };
  const Case cases[] = {
      {800, 600, 800, 600, {0, 0, 800, 600}},        // same size
      {800, 600, 1920, 1080, {240, 0, 1440, 1080}},  // 4:3 on 16:9: bars left and right
      {1280, 720, 1024, 1024, {0, 224, 1024, 576}},  // 16:9 on a square: bars above and below
      {640, 480, 2560, 1920, {0, 0, 2560, 1920}},    // HiDPI drawable twice the size each way
      {640, 480, 0, 100, {0, 0, 0, 0}},              // minimised
  };
  for (const Case& c : cases) EXPECT_EQ(letterbox(c.bw, c.bh, c.dw, c.dh), c.want) << c.dw << "x" << c.dh;
}

TEST_F(GlDeviceTest, PresentLetterboxesAndAppliesGamma) {
  dev_->clear(kClearTarget, 0xFFC86400, 1.0f, 0);  // (200, 100, 0)
  GammaRamp ramp;
  for (int i = 0; i < 256; ++i) ramp.red[i] = ramp.green[i] = ramp.blue[i] = uint16_t((i * 128) % 65536);
  dev_->setGammaRamp(ramp);  // brightness 128: about half
  std::vector<uint8_t> px;
  ASSERT_TRUE(dev_->readPresented(128, 64, &px));  // the square back buffer in a 2:1 drawable
  auto at = [&](int x, int y) { return &px[(size_t(y) * 128 + x) * 4]; };
  EXPECT_EQ(at(10, 32)[0], 0);  // bar
  EXPECT_EQ(at(117, 32)[0], 0);
  EXPECT_NEAR(at(64, 32)[0], 100, 1);
  EXPECT_NEAR(at(64, 32)[1], 50, 1);
  EXPECT_NEAR(at(64, 32)[2], 0, 1);
  // The back buffer itself is untouched, and drawing carries on after the pass.
  expectPixel(5, 5, {200, 100, 0}, 0);
  dev_->setRenderState(RenderState::Lighting, 0);
  screenQuad(0, 0, 8, 8, 0.5f, 0xFF00FF00);
  expectPixel(4, 4, {0, 255, 0}, 0);
}

TEST_F(GlDeviceTest, ReportsItsDepthAndStencil) {
  EXPECT_EQ(dev_->depthStencilBits(), (DepthStencilBits{24, 8}));
  EXPECT_STREQ(DepthStencilName(dev_->depthStencilBits()).text, "DEPTH24_STENCIL8");
  EXPECT_STREQ(DepthStencilName({16, 0}).text, "DEPTH_COMPONENT16");
  EXPECT_STREQ(DepthStencilName({32, 0}).text, "DEPTH_COMPONENT32");
  EXPECT_STREQ(DepthStencilName({}).text, "");
}

// The fragment count of a frame: every fragment a draw covers, those the depth test lets through, and those still
// seen in the finished picture, per draw, and the fragments of each pixel; the picture is the same as without
// counting.
TEST_F(GlDeviceTest, FragmentCountPerDrawAndPerPixel) {
  dev_->setRenderState(RenderState::Lighting, 0);
  dev_->setRenderState(RenderState::ZFunc, kCmpLess);
  dev_->beginFragmentCount();
  dev_->clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
  screenQuad(0, 0, kSize, kSize, 0.5f, 0xFF00FF00);  // the whole screen
  screenQuad(0, 0, 32, 16, 0.7f, 0xFFFF0000);        // behind it: covers 512 pixels, none drawn
  screenQuad(32, 32, 64, 64, 0.2f, 0xFF0000FF);      // in front: 1024, all drawn, hiding the first there
  // Blended over the right half (2048 pixels), then an unblended strip over its top rows (32 x 8 = 256).
  dev_->setRenderState(RenderState::AlphaBlendEnable, 1);
  dev_->setRenderState(RenderState::SrcBlend, kBlendSrcAlpha);
  dev_->setRenderState(RenderState::DestBlend, kBlendInvSrcAlpha);
  screenQuad(32, 0, 64, 64, 0.1f, 0x80FFFFFF);
  dev_->setRenderState(RenderState::AlphaBlendEnable, 0);
  screenQuad(32, 0, 64, 8, 0.05f, 0xFFFF00FF);
  std::vector<GlDevice::DrawFragments> draws;
  std::vector<uint8_t> perPixel;
  dev_->endFragmentCount(&draws, &perPixel);
  struct Expected {
    uint64_t produced, passed, survived;
    bool blended;
  };
  const Expected expected[] = {
      {4096, 4096, 4096 - 1024 - 256, false},  // seen through the blended half, not under the third nor the strip
      {512, 0, 0, false},
      {1024, 1024, 1024, false},  // seen through the blended half
      {2048, 2048, 2048 - 256, true},
      {256, 256, 256, false},
  };
  ASSERT_EQ(draws.size(), std::size(expected));
  for (size_t i = 0; i < draws.size(); ++i) {
    EXPECT_EQ(draws[i].produced, expected[i].produced) << i;
    EXPECT_EQ(draws[i].passed, expected[i].passed) << i;
    EXPECT_EQ(draws[i].blended, expected[i].blended) << i;
    EXPECT_EQ(draws[i].survived, expected[i].survived) << i;
  }
  EXPECT_TRUE(draws[0].screen);
  ASSERT_EQ(perPixel.size(), size_t(kSize) * kSize);
  EXPECT_EQ(perPixel[5 * kSize + 5], 2);    // the first two
  EXPECT_EQ(perPixel[40 * kSize + 40], 3);  // the first, the third and the blended half
  EXPECT_EQ(perPixel[20 * kSize + 5], 1);
  EXPECT_EQ(perPixel[2 * kSize + 40], 3);  // the first, the blended half and the strip
  expectPixel(5, 5, {0, 255, 0}, 0);
  expectPixel(40, 2, {255, 0, 255}, 0);
  // Drawing goes on as before once counting stops.
  screenQuad(0, 0, 8, 8, 0.1f, 0xFFFFFFFF);
  expectPixel(4, 4, {255, 255, 255}, 0);
}

TEST(GlDeviceGamma, RampOutputs) {
  // The program's ramps are entry i = i x level: full brightness passes every value, lower levels scale by
  // level / 255, rounded.
  for (int i = 0; i < 256; ++i) EXPECT_EQ(rampOutput(uint16_t(i * 255)), i);
  EXPECT_EQ(rampOutput(uint16_t(255 * 60)), 60);
  EXPECT_EQ(rampOutput(uint16_t(200 * 60)), 47);   // 47.06
  EXPECT_EQ(rampOutput(uint16_t(128 * 128)), 64);  // 64.25
  EXPECT_EQ(rampOutput(65535), 255);
  EXPECT_EQ(rampOutput(0), 0);
}

// Every ramp is applied by the device itself, exactly, whatever the display would take: the presented picture is
// the back buffer through the ramp's 8-bit outputs, value for value, in the pass each kind of ramp gets.
TEST_F(GlDeviceTest, PresentedPictureIsTheBackBufferThroughTheRamp) {
  // A strip of every 8-bit value: column x has red x * 4, green 255 - x * 4, blue x * 4 + 1.
  for (int x = 0; x < kSize; ++x) {
    const uint32_t argb = 0xFF000000u | uint32_t(x * 4) << 16 | uint32_t(255 - x * 4) << 8 | uint32_t(x * 4 + 1);
    dev_->setRenderState(RenderState::Lighting, 0);
    screenQuad(float(x), 0, float(x + 1), kSize, 0.5f, argb);
  }
  std::vector<uint8_t> back;
  ASSERT_TRUE(dev_->readPixels(&back));
  struct Case {
    const char* name;
    uint16_t (*entry)(int i, int channel);
    GlDevice::GammaPass pass;
  };
  const Case cases[] = {
      {"full brightness", [](int i, int) { return uint16_t(i * 255); }, GlDevice::GammaPass::Copy},
      {"brightness 60", [](int i, int) { return uint16_t(i * 60); }, GlDevice::GammaPass::Scale},
      {"brightness 0", [](int, int) { return uint16_t(0); }, GlDevice::GammaPass::Scale},
      {"a curve", [](int i, int c) { return uint16_t(i * i + c * 300); }, GlDevice::GammaPass::Table},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GammaRamp ramp;
    for (int i = 0; i < 256; ++i)
      ramp.red[i] = c.entry(i, 0), ramp.green[i] = c.entry(i, 1), ramp.blue[i] = c.entry(i, 2);
    dev_->setGammaRamp(ramp);
    EXPECT_EQ(dev_->gammaPass(), c.pass);
    std::vector<uint8_t> shown;
    ASSERT_TRUE(dev_->readPresented(kSize, kSize, &shown));
    ASSERT_EQ(shown.size(), back.size());
    int wrong = 0;
    const uint16_t* channels[3] = {ramp.red, ramp.green, ramp.blue};
    for (size_t p = 0; p < back.size(); p += 4)
      for (int k = 0; k < 3; ++k) wrong += shown[p + k] != rampOutput(channels[k][back[p + k]]);
    EXPECT_EQ(wrong, 0);
  }
}

// A texture freed while a stage holds it leaves the stage empty: the next draw is untextured (the diffuse colour),
// not drawn with a deleted texture (and a new texture the allocator puts at the same address is bound anew).
TEST_F(GlDeviceTest, FreedTextureLeavesTheStage) {
  dev_->setRenderState(RenderState::Lighting, 0);
  dev_->setTextureStageState(0, StageState::ColorOp, kOpModulate);
  auto red = solidTexture(255, 0, 0, 255);
  dev_->setTexture(0, red.get());
  screenQuad(0, 0, kSize, kSize, 0.5f, 0xFFFFFFFF);
  expectPixel(8, 8, {255, 0, 0}, 0);
  red.reset();
  screenQuad(0, 0, kSize, kSize, 0.5f, 0xFF808080);
  expectPixel(8, 8, {128, 128, 128}, 0);

  // A texture set after that is bound as usual.
  auto blue = solidTexture(0, 0, 255, 255);
  dev_->setTexture(0, blue.get());
  screenQuad(0, 0, kSize, kSize, 0.5f, 0xFFFFFFFF);
  expectPixel(8, 8, {0, 0, 255}, 0);
}

TEST_F(GlDeviceTest, TextureOrientationAddressingAndMips) {
  // Left column red, right column green; top row bright, bottom row dark.
  uint8_t px[2 * 2 * 4] = {255, 0, 0, 255, 0, 255, 0, 255, 128, 0, 0, 255, 0, 128, 0, 255};
  ImageLevel level{2, 2, px};
  auto tex = dev_->createTexture(&level, 1);
  dev_->setTexture(0, tex.get());
  dev_->setTextureStageState(0, StageState::ColorOp, kOpSelectArg1);
  // v = 0 is the image's first row, drawn at the quad's top.
  screenQuad(0, 0, kSize, kSize, 0.5f, 0xFFFFFFFF);
  expectPixel(8, 8, {255, 0, 0}, 0);
  expectPixel(56, 8, {0, 255, 0}, 0);
  expectPixel(8, 56, {128, 0, 0}, 0);

  // u runs 0..2 across the screen; at u = 1.25 wrap is back on the left texel, mirror and clamp on the right.
  struct Case {
    uint32_t address;
    Rgb want;
  };
  const Case cases[] = {{kAddressWrap, {255, 0, 0}}, {kAddressMirror, {0, 255, 0}}, {kAddressClamp, {0, 255, 0}}};
  for (const Case& c : cases) {
    dev_->setTextureStageState(0, StageState::AddressU, c.address);
    ScreenVertex v[4] = {{0, 0, 0.5f, 1, 0xFFFFFFFF, 0, 0},
                         {64, 0, 0.5f, 1, 0xFFFFFFFF, 2, 0},
                         {0, 64, 0.5f, 1, 0xFFFFFFFF, 0, 1},
                         {64, 64, 0.5f, 1, 0xFFFFFFFF, 2, 1}};
    dev_->drawPrimitiveUp(Primitive::TriangleStrip, 2, v, sizeof v[0]);
    SCOPED_TRACE(c.address);
    expectPixel(40, 8, c.want, 0);
  }

  // A 16 x 16 white image whose smaller levels are black: minified four times, a mip filter reads level 2.
  std::vector<uint8_t> white(16 * 16 * 4, 255), black(8 * 8 * 4, 0);
  for (size_t i = 3; i < black.size(); i += 4) black[i] = 255;
  ImageLevel chain[5] = {
      {16, 16, white.data()}, {8, 8, black.data()}, {4, 4, black.data()}, {2, 2, black.data()}, {1, 1, black.data()}};
  auto mipped = dev_->createTexture(chain, 5);
  ASSERT_EQ(mipped->levels(), 5);
  ImageLevel broken[3] = {{16, 16, white.data()}, {8, 8, black.data()}, {8, 8, black.data()}};
  EXPECT_EQ(dev_->createTexture(broken, 3)->levels(), 2);  // the chain stops at the level that does not halve
  ImageLevel pastTheEnd[3] = {{2, 2, white.data()}, {1, 1, black.data()}, {1, 1, black.data()}};
  EXPECT_EQ(dev_->createTexture(pastTheEnd, 3)->levels(), 2);  // and at 1 x 1
  ImageLevel empty{0, 4, white.data()};
  EXPECT_EQ(dev_->createTexture(&empty, 1), nullptr);
  dev_->setTexture(0, mipped.get());
  dev_->setTextureStageState(0, StageState::AddressU, kAddressWrap);
  for (uint32_t mip : {kFilterNone, kFilterPoint}) {
    dev_->setTextureStageState(0, StageState::MipFilter, mip);
    screenQuad(0, 0, 4, 4, 0.5f, 0xFFFFFFFF);
    SCOPED_TRACE(mip);
    int want = mip == kFilterNone ? 255 : 0;
    expectPixel(1, 1, {want, want, want}, 0);
  }
}

// Images that are white, grey, or grey with alpha are stored in fewer channels; drawn magnified and minified with
// filtering, modulated and blended, they give the bytes an image of all four channels gives. The four-channel twin
// differs in one texel of its last row and column, which no compared pixel reads.
TEST_F(GlDeviceTest, TexturesOfFewerChannelsDrawTheSameBytes) {
  enum class Kind { WhiteWithAlpha, GreyOpaque, GreyWithAlpha };
  constexpr int kTex = 16;
  auto image = [](Kind kind, int size, bool twin) {
    std::vector<uint8_t> px(size_t(size) * size * 4);
    for (int i = 0; i < size * size; ++i) {
      const uint8_t v = uint8_t((i * 97 + 31) % 256), a = uint8_t((i * 53 + 7) % 256);
      uint8_t* p = &px[size_t(i) * 4];
      p[0] = p[1] = p[2] = kind == Kind::WhiteWithAlpha ? 255 : v;
      p[3] = kind == Kind::GreyOpaque ? 255 : a;
    }
    if (twin) px[px.size() - 4] ^= 1;  // the last texel's red
    return px;
  };
  auto draw = [&](Kind kind, bool twin, std::vector<uint8_t>* out) {
    std::vector<std::vector<uint8_t>> store;
    std::vector<ImageLevel> chain;
    for (int s = kTex; s >= 1; s /= 2) {
      store.push_back(image(kind, s, twin && s == kTex));
      chain.push_back({s, s, store.back().data()});
    }
    auto tex = dev_->createTexture(chain.data(), int(chain.size()));
    dev_->clear(kClearTarget, 0xFF3060C0, 1.0f, 0);
    dev_->setTexture(0, tex.get());
    dev_->setRenderState(RenderState::AlphaBlendEnable, 1);
    dev_->setRenderState(RenderState::SrcBlend, kBlendSrcAlpha);
    dev_->setRenderState(RenderState::DestBlend, kBlendInvSrcAlpha);
    dev_->setTextureStageState(0, StageState::ColorOp, kOpModulate);
    dev_->setTextureStageState(0, StageState::AlphaOp, kOpModulate);
    dev_->setTextureStageState(0, StageState::AlphaArg2, kArgDiffuse);
    for (StageState f : {StageState::MagFilter, StageState::MinFilter, StageState::MipFilter})
      dev_->setTextureStageState(0, f, kFilterLinear);
    screenQuad(0, 0, kSize, kSize, 0.5f, 0xE0C0A080);  // magnified 4 times
    screenQuad(1, 1, 7, 7, 0.5f, 0xFFFFFFFF);          // minified, between levels 1 and 2
    ASSERT_TRUE(dev_->readPixels(out));
    dev_->setTexture(0, nullptr);
  };
  for (Kind kind : {Kind::WhiteWithAlpha, Kind::GreyOpaque, Kind::GreyWithAlpha}) {
    SCOPED_TRACE(int(kind));
    std::vector<uint8_t> fewer, four;
    draw(kind, false, &fewer);
    draw(kind, true, &four);
    ASSERT_EQ(fewer.size(), four.size());
    size_t differing = 0;
    for (int y = 0; y < kSize - 8; ++y)
      for (int x = 0; x < kSize - 8; ++x)
        for (int c = 0; c < 4; ++c)
          differing += fewer[(size_t(y) * kSize + x) * 4 + c] != four[(size_t(y) * kSize + x) * 4 + c];
    EXPECT_EQ(differing, 0u);
  }
}

TEST_F(GlDeviceTest, FlatShadingTakesTheFirstVertex) {
  ScreenVertex v[3] = {
      {0, 0, 0.5f, 1, 0xFFFF0000, 0, 0}, {64, 0, 0.5f, 1, 0xFF0000FF, 0, 0}, {0, 64, 0.5f, 1, 0xFF0000FF, 0, 0}};
  dev_->setVertexFormat(kFvfScreenQuad);
  dev_->setRenderState(RenderState::ShadeMode, kShadeFlat);
  dev_->drawPrimitiveUp(Primitive::TriangleList, 1, v, sizeof v[0]);
  expectPixel(20, 20, {255, 0, 0}, 0);
  dev_->setRenderState(RenderState::ShadeMode, kShadeGouraud);
  dev_->drawPrimitiveUp(Primitive::TriangleList, 1, v, sizeof v[0]);
  Rgb g = pixel(20, 20);
  EXPECT_GT(g.b, 50);
  EXPECT_GT(g.r, 50);
}

TEST_F(GlDeviceTest, BlendingAndAlphaOperations) {
  dev_->clear(kClearTarget, 0xFFFF0000, 1.0f, 0);
  dev_->setRenderState(RenderState::AlphaBlendEnable, 1);
  dev_->setRenderState(RenderState::SrcBlend, kBlendSrcAlpha);
  dev_->setRenderState(RenderState::DestBlend, kBlendInvSrcAlpha);
  // No texture bound: the texture argument is white, so alpha comes from the vertex.
  dev_->setTextureStageState(0, StageState::AlphaOp, kOpModulate);
  dev_->setTextureStageState(0, StageState::AlphaArg2, kArgDiffuse);
  screenQuad(0, 0, 32, 64, 0.5f, 0x80FFFFFF);
  expectPixel(10, 10, {255, 128, 128});
  expectPixel(50, 10, {255, 0, 0}, 0);

  // Texture alpha 64 times vertex alpha 255, modulated.
  auto tex = solidTexture(255, 255, 255, 64);
  dev_->setTexture(0, tex.get());
  screenQuad(32, 0, 64, 32, 0.5f, 0xFF0000FF);
  expectPixel(50, 10, {191, 0, 64});

  // Alpha test rejects what fails: texel alpha 64 against reference 100, greater-than.
  dev_->setRenderState(RenderState::AlphaTestEnable, 1);
  dev_->setRenderState(RenderState::AlphaRef, 100);
  dev_->setRenderState(RenderState::AlphaFunc, kCmpGreater);
  screenQuad(32, 32, 64, 64, 0.5f, 0xFF00FF00);
  expectPixel(50, 50, {255, 0, 0}, 0);
  dev_->setRenderState(RenderState::AlphaRef, 10);
  screenQuad(32, 32, 64, 64, 0.5f, 0xFF00FF00);
  expectPixel(50, 50, {191, 64, 0});
}

TEST_F(GlDeviceTest, DepthTestAndWrite) {
  screenQuad(0, 0, 64, 64, 0.3f, 0xFFFF0000);
  screenQuad(0, 0, 64, 64, 0.6f, 0xFF0000FF);  // behind: fails the less-equal test
  expectPixel(10, 10, {255, 0, 0}, 0);
  dev_->setRenderState(RenderState::ZEnable, 0);
  screenQuad(0, 0, 32, 64, 0.6f, 0xFF0000FF);  // no test
  expectPixel(10, 10, {0, 0, 255}, 0);
  dev_->setRenderState(RenderState::ZEnable, 1);
  dev_->setRenderState(RenderState::ZWriteEnable, 0);
  screenQuad(32, 0, 64, 64, 0.1f, 0xFF00FF00);  // passes but leaves depth 0.3
  screenQuad(32, 0, 64, 64, 0.2f, 0xFFFFFFFF);
  expectPixel(50, 10, {255, 255, 255}, 0);
  // Pre-transformed text is drawn at z = -2 with depth off and must not be clipped.
  dev_->setRenderState(RenderState::ZEnable, 0);
  screenQuad(0, 0, 8, 8, -2.0f, 0xFF00FF00);
  expectPixel(4, 4, {0, 255, 0}, 0);
}

TEST_F(GlDeviceTest, CullingFollowsScreenWinding) {
  // Strip order left-top, right-top, left-bottom is clockwise on a y-down screen: kept by default.
  screenQuad(0, 0, 32, 32, 0.5f, 0xFFFFFFFF);
  expectPixel(16, 16, {255, 255, 255}, 0);
  // Right-top, left-top, right-bottom is counter-clockwise: culled by default, kept with culling off.
  ScreenVertex v[4] = {{64, 0, 0.5f, 1, 0xFFFF0000, 0, 0},
                       {32, 0, 0.5f, 1, 0xFFFF0000, 0, 0},
                       {64, 32, 0.5f, 1, 0xFFFF0000, 0, 0},
                       {32, 32, 0.5f, 1, 0xFFFF0000, 0, 0}};
  dev_->drawPrimitiveUp(Primitive::TriangleStrip, 2, v, sizeof v[0]);
  expectPixel(48, 16, {0, 0, 0}, 0);
  dev_->setRenderState(RenderState::CullMode, kCullClockwise);
  screenQuad(0, 32, 32, 64, 0.5f, 0xFFFFFFFF);
  expectPixel(16, 48, {0, 0, 0}, 0);
  dev_->setRenderState(RenderState::CullMode, kCullNone);
  dev_->drawPrimitiveUp(Primitive::TriangleStrip, 2, v, sizeof v[0]);
  expectPixel(48, 16, {255, 0, 0}, 0);
}

// A world quad facing the camera at distance z, covering the view.
void worldQuad(GraphicsDevice& d, float z, uint32_t color) {
  WorldVertex v[4] = {
      {-z, z, z, color, 0, 0}, {z, z, z, color, 1, 0}, {-z, -z, z, color, 0, 1}, {z, -z, z, color, 1, 1}};
  d.setVertexFormat(kFvfWorldQuad);
  d.drawPrimitiveUp(Primitive::TriangleStrip, 2, v, sizeof v[0]);
}

TEST_F(GlDeviceTest, LinearVertexFog) {
  camera();
  dev_->setRenderState(RenderState::Lighting, 0);
  dev_->setRenderState(RenderState::FogEnable, 1);
  dev_->setRenderState(RenderState::FogColor, 0xFF0000FF);
  dev_->setRenderState(RenderState::FogVertexMode, kFogLinear);
  dev_->setRenderStateF(RenderState::FogStart, 100.0f);
  dev_->setRenderStateF(RenderState::FogEnd, 300.0f);
  struct Case {
    float z;
    Rgb want;
  };
  const Case cases[] = {{50, {255, 255, 0}}, {150, {191, 191, 64}}, {250, {64, 64, 191}}, {400, {0, 0, 255}}};
  for (const Case& c : cases) {
    dev_->clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
    worldQuad(*dev_, c.z, 0xFFFFFF00);
    SCOPED_TRACE(c.z);
    expectPixel(32, 32, c.want, 3);
  }
}

TEST_F(GlDeviceTest, LightingWithMaterialAndVertexColour) {
  camera();
  Light sun;
  sun.type = kLightDirectional;
  sun.diffuse = {1, 1, 1, 1};
  sun.direction = {0, 0, 1};  // shining away from the camera, onto the quad's front
  dev_->setLight(0, sun);
  dev_->lightEnable(0, true);
  Material m;
  m.diffuse = {1, 0.5f, 0, 1};
  m.ambient = {1, 1, 1, 1};
  dev_->setMaterial(m);
  dev_->setRenderState(RenderState::Ambient, 0xFF202020);
  MeshVertex v[3] = {
      {-100, 100, 100, 0, 0, -1, 0, 0}, {100, 100, 100, 0, 0, -1, 0, 0}, {-100, -100, 100, 0, 0, -1, 0, 0}};
  dev_->setVertexFormat(kFvfMesh);
  dev_->drawPrimitiveUp(Primitive::TriangleList, 1, v, sizeof v[0]);
  // The mesh format has no vertex colour, so the material is the source: diffuse + ambient 32.
  expectPixel(20, 20, {255, 160, 32});

  // With vertex colours as the diffuse and ambient source, the world quad's colour is lit; it has no normal,
  // so only the ambient term remains.
  dev_->clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
  dev_->setRenderState(RenderState::AmbientMaterialSource, kSourceColor1);
  dev_->setRenderState(RenderState::Ambient, 0xFF808080);
  worldQuad(*dev_, 100, 0xFFFF8000);
  expectPixel(32, 32, {128, 64, 0});
}

TEST_F(GlDeviceTest, PointAndSpotLights) {
  camera();
  Material m;
  m.diffuse = {1, 1, 1, 1};
  dev_->setMaterial(m);
  Light lamp;
  lamp.type = kLightPoint;
  lamp.diffuse = {1, 1, 1, 1};
  lamp.position = {0, 0, 50};
  lamp.range = 100;
  lamp.attenuation0 = 1;
  lamp.attenuation1 = 0.01f;  // 50 away: 1 / 1.5
  dev_->setLight(0, lamp);
  dev_->lightEnable(0, true);
  MeshVertex v[3] = {
      {-100, 100, 100, 0, 0, -1, 0, 0}, {100, 100, 100, 0, 0, -1, 0, 0}, {-100, -100, 100, 0, 0, -1, 0, 0}};
  dev_->setVertexFormat(kFvfMesh);
  dev_->setRenderState(RenderState::ShadeMode, kShadeFlat);  // the first vertex, straight in front
  MeshVertex centre[3] = {
      {0, 0, 100, 0, 0, -1, 0, 0}, {-100, 100, 100, 0, 0, -1, 0, 0}, {100, 100, 100, 0, 0, -1, 0, 0}};
  dev_->drawPrimitiveUp(Primitive::TriangleList, 1, centre, sizeof centre[0]);
  expectPixel(32, 20, {170, 170, 170});

  // Beyond the range nothing arrives.
  dev_->clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
  lamp.range = 40;
  dev_->setLight(0, lamp);
  dev_->drawPrimitiveUp(Primitive::TriangleList, 1, centre, sizeof centre[0]);
  expectPixel(32, 20, {0, 0, 0}, 0);

  // A spot light pointing at the vertex lights it fully; pointed away, its cone misses.
  dev_->clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
  Light spot = lamp;
  spot.type = kLightSpot;
  spot.range = 1000;
  spot.attenuation1 = 0;
  spot.direction = {0, 0, 1};
  spot.theta = 0.2f;
  spot.phi = 0.4f;
  spot.falloff = 1;
  dev_->setLight(0, spot);
  dev_->drawPrimitiveUp(Primitive::TriangleList, 1, centre, sizeof centre[0]);
  expectPixel(32, 20, {255, 255, 255});
  dev_->clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
  spot.direction = {1, 0, 1};
  dev_->setLight(0, spot);
  dev_->drawPrimitiveUp(Primitive::TriangleList, 1, centre, sizeof centre[0]);
  expectPixel(32, 20, {0, 0, 0}, 0);
  (void)v;
}

TEST_F(GlDeviceTest, VertexBufferIndexedAndFanDraws) {
  dev_->setRenderState(RenderState::Lighting, 0);
  auto vb = dev_->createVertexBuffer(4 * sizeof(ScreenVertex), kFvfScreenQuad);
  auto* v = static_cast<ScreenVertex*>(vb->lock());
  v[0] = {0, 0, 0.5f, 1, 0xFF00FF00, 0, 0};
  v[1] = {32, 0, 0.5f, 1, 0xFF00FF00, 0, 0};
  v[2] = {32, 32, 0.5f, 1, 0xFF00FF00, 0, 0};
  v[3] = {0, 32, 0.5f, 1, 0xFF00FF00, 0, 0};
  vb->unlock();
  dev_->setVertexFormat(kFvfScreenQuad);
  dev_->setStreamSource(vb.get(), sizeof(ScreenVertex));
  dev_->drawPrimitive(Primitive::TriangleFan, 0, 2);
  expectPixel(16, 16, {0, 255, 0}, 0);
  dev_->drawPrimitive(Primitive::TriangleFan, 1, 2);  // past the end: not drawn, no crash

  auto ib = dev_->createIndexBuffer(3);
  uint16_t* ix = ib->lock();
  ix[0] = 0, ix[1] = 1, ix[2] = 3;
  ib->unlock();
  // A lock keeps nothing of the old contents: every vertex is written again.
  v = static_cast<ScreenVertex*>(vb->lock());
  v[0] = {32, 0, 0.5f, 1, 0xFFFF0000, 0, 0};
  v[1] = {64, 0, 0.5f, 1, 0xFFFF0000, 0, 0};
  v[2] = {64, 32, 0.5f, 1, 0xFFFF0000, 0, 0};
  v[3] = {32, 32, 0.5f, 1, 0xFFFF0000, 0, 0};
  vb->unlock();
  dev_->setIndices(ib.get());
  dev_->drawIndexedPrimitive(Primitive::TriangleList, 0, 0, 1);
  expectPixel(36, 4, {255, 0, 0}, 0);
  expectPixel(60, 28, {0, 0, 0}, 0);
}

TEST_F(GlDeviceTest, FreedBuffersLeaveTheSources) {
  // A buffer made right after one is freed often gets its address; the freed one's place as a source must not
  // pass to it, nor may a draw read the freed one.
  auto quad = [&] {
    auto vb = dev_->createVertexBuffer(4 * sizeof(ScreenVertex), kFvfScreenQuad);
    auto* v = static_cast<ScreenVertex*>(vb->lock());
    v[0] = {0, 0, 0.5f, 1, 0xFF00FF00, 0, 0};
    v[1] = {64, 0, 0.5f, 1, 0xFF00FF00, 0, 0};
    v[2] = {0, 64, 0.5f, 1, 0xFF00FF00, 0, 0};
    v[3] = {64, 64, 0.5f, 1, 0xFF00FF00, 0, 0};
    vb->unlock();
    return vb;
  };
  auto strip = [&] {
    auto ib = dev_->createIndexBuffer(4);
    uint16_t* ix = ib->lock();
    for (uint16_t i = 0; i < 4; ++i) ix[i] = i;
    ib->unlock();
    return ib;
  };
  dev_->setVertexFormat(kFvfScreenQuad);
  auto vb = quad();
  dev_->setStreamSource(vb.get(), sizeof(ScreenVertex));
  vb.reset();
  vb = quad();
  dev_->drawPrimitive(Primitive::TriangleStrip, 0, 2);
  expectPixel(32, 32, {0, 0, 0}, 0);

  dev_->setStreamSource(vb.get(), sizeof(ScreenVertex));
  auto ib = strip();
  dev_->setIndices(ib.get());
  ib.reset();
  ib = strip();
  dev_->drawIndexedPrimitive(Primitive::TriangleStrip, 0, 0, 2);
  expectPixel(32, 32, {0, 0, 0}, 0);

  // Set again, they are drawn from.
  dev_->setIndices(ib.get());
  dev_->drawIndexedPrimitive(Primitive::TriangleStrip, 0, 0, 2);
  expectPixel(32, 32, {0, 255, 0}, 0);
}

TEST_F(GlDeviceTest, ReplacedVertexBufferIsDrawnFrom) {
  // A new buffer may get the GL name of the one just deleted; it must still be bound for drawing.
  dev_->setVertexFormat(kFvfScreenQuad);
  for (uint32_t color : {0xFFFF0000u, 0xFF00FF00u}) {
    auto vb = dev_->createVertexBuffer(4 * sizeof(ScreenVertex), kFvfScreenQuad);
    auto* v = static_cast<ScreenVertex*>(vb->lock());
    v[0] = {0, 0, 0.5f, 1, color, 0, 0};
    v[1] = {64, 0, 0.5f, 1, color, 0, 0};
    v[2] = {0, 64, 0.5f, 1, color, 0, 0};
    v[3] = {64, 64, 0.5f, 1, color, 0, 0};
    vb->unlock();
    dev_->setStreamSource(vb.get(), sizeof(ScreenVertex));
    dev_->drawPrimitive(Primitive::TriangleStrip, 0, 2);
    expectPixel(32, 32, {int(color >> 16) & 255, int(color >> 8) & 255, 0}, 0);
    dev_->setStreamSource(nullptr, 0);
  }
}

TEST_F(GlDeviceTest, ResetResizesAndRestoresDefaults) {
  dev_->setRenderState(RenderState::Lighting, 0);
  dev_->setStatus(DeviceStatus::Lost);
  EXPECT_EQ(dev_->reset(32, 16), kDeviceLost);
  dev_->setStatus(DeviceStatus::NotReset);
  ASSERT_EQ(dev_->reset(32, 16), kOk);
  EXPECT_EQ(dev_->testCooperativeLevel(), DeviceStatus::Ok);
  EXPECT_EQ(dev_->backBufferWidth(), 32);
  dev_->clear(kClearTarget, 0xFF112233, 1.0f, 0);
  std::vector<uint8_t> px;
  ASSERT_TRUE(dev_->readPixels(&px));
  ASSERT_EQ(px.size(), 32u * 16 * 4);
  EXPECT_EQ(px[4 * (32 * 15 + 31)], 0x11);
  dev_->present();
}

// Unlit, undepthed screen quads blended over what is there, as the sprites and the loading screen draw.
void blendedScreenQuads(GlDevice& d) {
  d.setRenderState(RenderState::Lighting, 0);
  d.setRenderState(RenderState::ZEnable, 0);
  d.setRenderState(RenderState::AlphaBlendEnable, 1);
  d.setRenderState(RenderState::SrcBlend, kBlendSrcAlpha);
  d.setRenderState(RenderState::DestBlend, kBlendInvSrcAlpha);
  d.setVertexFormat(kFvfScreenQuad);
}

// A frame that mixes what the scene draws: runs of blended strips, flat-shaded fans and lists, texture changes
// (some back to what is already set), a buffer draw and lit world geometry between screen quads, a texture
// destroyed while a draw that uses it may still be held back, and a present in the middle.
void mixedFrame(GlDevice& d) {
  d.clear(kClearTarget | kClearZBuffer, 0xFF203040, 1.0f, 0);
  uint8_t a[4] = {255, 128, 0, 200}, b[4] = {0, 128, 255, 255};
  ImageLevel la{1, 1, a}, lb{1, 1, b};
  auto ta = d.createTexture(&la, 1), tb = d.createTexture(&lb, 1);
  blendedScreenQuads(d);
  for (int i = 0; i < 40; ++i) {
    float x = float((i * 7) % 48), y = float((i * 11) % 48);
    uint32_t c = 0x60000000u | uint32_t(i * 0x0406F1);
    ScreenVertex v[4] = {{x, y, 0.5f, 1, c, 0, 0},
                         {x + 16, y, 0.5f, 1, c, 1, 0},
                         {x, y + 16, 0.5f, 1, c ^ 0x00FF00, 0, 1},
                         {x + 16, y + 16, 0.5f, 1, c, 1, 1}};
    d.setTexture(0, (i / 10) % 2 ? tb.get() : ta.get());
    d.drawPrimitiveUp(Primitive::TriangleStrip, 2, v, sizeof v[0]);
  }
  d.setTexture(0, nullptr);
  d.setRenderState(RenderState::ShadeMode, kShadeFlat);
  for (int i = 0; i < 6; ++i) {
    float x = float(i * 9);
    ScreenVertex v[5] = {{x + 8, 40, 0.5f, 1, 0xC0FF0000, 0, 0},
                         {x, 30, 0.5f, 1, 0xC000FF00, 0, 0},
                         {x + 16, 30, 0.5f, 1, 0xC00000FF, 0, 0},
                         {x + 18, 50, 0.5f, 1, 0xC0FFFF00, 0, 0},
                         {x, 56, 0.5f, 1, 0xC000FFFF, 0, 0}};
    d.drawPrimitiveUp(Primitive::TriangleFan, 3, v, sizeof v[0]);
  }
  d.setRenderState(RenderState::ShadeMode, kShadeGouraud);
  for (int i = 0; i < 5; ++i) {
    float y = float(i * 12);
    ScreenVertex v[3] = {{2, y, 0.5f, 1, 0x80FFFFFF, 0, 0},
                         {30, y + 4, 0.5f, 1, 0x80FF00FF, 0, 0},
                         {8, y + 14, 0.5f, 1, 0x8000FF00, 0, 0}};
    d.drawPrimitiveUp(Primitive::TriangleList, 1, v, sizeof v[0]);
  }
  {
    auto vb = d.createVertexBuffer(4 * sizeof(ScreenVertex), kFvfScreenQuad);
    auto* v = static_cast<ScreenVertex*>(vb->lock());
    v[0] = {40, 4, 0.5f, 1, 0x8000FF00, 0, 0};
    v[1] = {60, 4, 0.5f, 1, 0x8000FF00, 0, 0};
    v[2] = {40, 24, 0.5f, 1, 0x80FF0000, 0, 0};
    v[3] = {60, 24, 0.5f, 1, 0x80FF0000, 0, 0};
    vb->unlock();
    d.setStreamSource(vb.get(), sizeof(ScreenVertex));
    d.drawPrimitive(Primitive::TriangleStrip, 0, 2);
    d.setStreamSource(nullptr, 0);
  }
  // Lit world geometry, its transforms changed while screen quads are drawn.
  float eye[3] = {0, 0, 0}, at[3] = {0, 0, 1}, up[3] = {0, 1, 0};
  d.setTransform(Transform::View, matrixLookAtLH(eye, at, up));
  d.setTransform(Transform::Projection, matrixPerspectiveFovLH(1.5707964f, 1.0f, 1.0f, 1000.0f));
  d.setRenderState(RenderState::Lighting, 1);
  Material m;
  m.diffuse = {0.9f, 0.5f, 0.2f, 0.7f};
  d.setMaterial(m);
  d.lightEnable(0, true);
  for (int i = 0; i < 3; ++i) {
    Matrix4 w = Matrix4::identity();
    w.m[3][0] = -0.5f + 0.5f * float(i);
    d.setTransform(Transform::World, w);
    MeshVertex v[3] = {
        {-0.3f, 0.3f, 2, 0, 0, -1, 0, 0}, {0.3f, 0.3f, 2, 0, 0, -1, 0, 0}, {0, -0.3f, 2, 0, 0, -1, 0, 0}};
    d.setVertexFormat(kFvfMesh);
    d.drawPrimitiveUp(Primitive::TriangleList, 1, v, sizeof v[0]);
    d.setRenderState(RenderState::Lighting, 0);
    d.setVertexFormat(kFvfScreenQuad);
    ScreenVertex q[4] = {{float(i * 20), 58, 0.5f, 1, 0xFFFFFFFF, 0, 0},
                         {float(i * 20 + 6), 58, 0.5f, 1, 0xFFFFFFFF, 0, 0},
                         {float(i * 20), 64, 0.5f, 1, 0xFFFFFFFF, 0, 0},
                         {float(i * 20 + 6), 64, 0.5f, 1, 0xFFFFFFFF, 0, 0}};
    d.drawPrimitiveUp(Primitive::TriangleStrip, 2, q, sizeof q[0]);
    d.setRenderState(RenderState::Lighting, 1);
  }
  d.setRenderState(RenderState::Lighting, 0);
  d.present();
  {
    uint8_t px[4] = {255, 255, 255, 255};
    ImageLevel l{1, 1, px};
    auto gone = d.createTexture(&l, 1);
    d.setTexture(0, gone.get());
    d.setVertexFormat(kFvfScreenQuad);
    ScreenVertex v[4] = {{20, 20, 0.5f, 1, 0xFF808080, 0, 0},
                         {28, 20, 0.5f, 1, 0xFF808080, 1, 0},
                         {20, 28, 0.5f, 1, 0xFF808080, 0, 1},
                         {28, 28, 0.5f, 1, 0xFF808080, 1, 1}};
    d.drawPrimitiveUp(Primitive::TriangleStrip, 2, v, sizeof v[0]);
    d.setTexture(0, nullptr);
  }
  d.setRenderState(RenderState::ZEnable, 1);
}

TEST_F(GlDeviceTest, BatchedDrawsMatchDrawsMadeOneByOne) {
  std::vector<uint8_t> oneByOne, batched;
  dev_->setBatching(false);
  uint64_t before = dev_->submissions();
  mixedFrame(*dev_);
  uint64_t unbatchedSubmissions = dev_->submissions() - before;
  ASSERT_TRUE(dev_->readPixels(&oneByOne));
  dev_->setBatching(true);
  before = dev_->submissions();
  mixedFrame(*dev_);
  uint64_t batchedSubmissions = dev_->submissions() - before;
  ASSERT_TRUE(dev_->readPixels(&batched));
  EXPECT_TRUE(oneByOne == batched) << "batching changed what was drawn";
  EXPECT_LT(batchedSubmissions * 3, unbatchedSubmissions);
}

// A frame (not presented) of blended screen quads and, over them, world triangles of both windings, culled and
// depth tested, with edges and vertices on pixel centres and between them.
void mixedWorldFrame(GlDevice& d) {
  d.clear(kClearTarget | kClearZBuffer, 0xFF203040, 1.0f, 0);
  blendedScreenQuads(d);
  for (int i = 0; i < 30; ++i) {
    const float x = float((i * 7) % 48) + (i % 3) * 0.5f, y = float((i * 11) % 48) + (i % 4) * 0.25f;
    const uint32_t c = 0x60000000u | uint32_t(i * 0x0406F1);
    ScreenVertex v[4] = {{x, y, 0.5f, 1, c, 0, 0},
                         {x + 13, y, 0.5f, 1, c, 1, 0},
                         {x, y + 9, 0.5f, 1, c ^ 0x00FF00, 0, 1},
                         {x + 13, y + 9, 0.5f, 1, c, 1, 1}};
    d.drawPrimitiveUp(Primitive::TriangleStrip, 2, v, sizeof v[0]);
  }
  float eye[3] = {0, 0, 0}, at[3] = {0, 0, 1}, up[3] = {0, 1, 0};
  d.setTransform(Transform::View, matrixLookAtLH(eye, at, up));
  d.setTransform(Transform::Projection, matrixPerspectiveFovLH(1.5707964f, 1.0f, 1.0f, 1000.0f));
  d.setTransform(Transform::World, Matrix4::identity());
  d.setRenderState(RenderState::ZEnable, 1);
  d.setRenderState(RenderState::ZFunc, kCmpLess);
  d.setRenderState(RenderState::AlphaBlendEnable, 0);
  d.setRenderState(RenderState::ShadeMode, kShadeGouraud);
  d.setVertexFormat(kFvfWorldQuad);
  for (int i = 0; i < 24; ++i) {
    const float x = -1.0f + 0.0833f * float(i), y = 0.9f - 0.071f * float(i), z = 1.5f + 0.05f * float(i % 5);
    const uint32_t c = 0xFF000000u | uint32_t(i * 0x0A1F37);
    WorldVertex tri[3] = {{x, y, z, c, 0, 0}, {x + 0.6f, y, z + 0.3f, c ^ 0xFFFF, 0, 0}, {x, y - 0.5f, z, c, 0, 0}};
    if (i % 3 == 0) std::swap(tri[1], tri[2]);  // the other winding: culled under the default mode
    d.setRenderState(RenderState::CullMode, i % 4 == 0   ? kCullNone
                                            : i % 4 == 1 ? kCullClockwise
                                                         : kCullCounterClockwise);
    d.drawPrimitiveUp(Primitive::TriangleList, 1, tri, sizeof tri[0]);
  }
  d.setRenderState(RenderState::CullMode, kCullCounterClockwise);
}

// At full brightness in a window of the back buffer's size the frame is drawn straight into the window; a ramp or
// another size keeps it in the back buffer, from the next frame on. Both give the same pixels. A frame drawn into
// the window is readable after its present only when it was kept (the window's back buffer is gone by then).
TEST_F(GlDeviceTest, WindowAndBackBufferDrawTheSamePixels) {
  ASSERT_TRUE(dev_->drawsIntoWindow()) << "the test window has depth, stencil and the back buffer's size";
  EXPECT_FALSE(dev_->holdsBackBuffer());
  GammaRamp full, dim;
  for (int i = 0; i < 256; ++i) {
    full.red[i] = full.green[i] = full.blue[i] = uint16_t(i * 255);
    dim.red[i] = dim.green[i] = dim.blue[i] = uint16_t(i * 128);
  }
  auto differing = [](const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    size_t n = a.size() == b.size() ? 0 : a.size() + b.size();
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) n += a[i] != b[i];
    return n;
  };
  std::vector<uint8_t> window, back, kept;
  mixedWorldFrame(*dev_);
  ASSERT_TRUE(dev_->readPixels(&window));
  dev_->setGammaRamp(dim);  // during a frame drawn into the window: it still goes through the ramp
  std::vector<uint8_t> shown;
  ASSERT_TRUE(dev_->readPresented(kSize, kSize, &shown));
  ASSERT_EQ(shown.size(), window.size());
  size_t wrong = 0, wrongFlipped = 0;
  for (size_t p = 0; p < shown.size(); p += 4)
    for (int k = 0; k < 3; ++k) {
      wrong += shown[p + k] != rampOutput(dim.red[window[p + k]]);
      const size_t row = p / (kSize * 4), q = (kSize - 1 - row) * kSize * 4 + p % (kSize * 4);
      wrongFlipped += shown[p + k] != rampOutput(dim.red[window[q + k]]);
    }
  EXPECT_EQ(wrong, 0u) << wrongFlipped;
  dev_->present();
  EXPECT_FALSE(dev_->drawsIntoWindow());
  EXPECT_TRUE(dev_->holdsBackBuffer());
  mixedWorldFrame(*dev_);
  ASSERT_TRUE(dev_->readPixels(&back));
  EXPECT_EQ(differing(window, back), 0u) << "bytes differ between the window and the back buffer";

  dev_->setGammaRamp(full);
  dev_->present();
  EXPECT_TRUE(dev_->drawsIntoWindow());
  dev_->keepNextFrame();
  mixedWorldFrame(*dev_);
  dev_->present();
  ASSERT_TRUE(dev_->readPixels(&kept));
  EXPECT_EQ(differing(window, kept), 0u) << "the kept frame differs";
  EXPECT_TRUE(dev_->holdsBackBuffer());
  dev_->present();  // nothing drawn since: the kept frame is shown again
  ASSERT_TRUE(dev_->readPixels(&kept));
  EXPECT_EQ(differing(window, kept), 0u) << "the kept frame shown again differs";
  mixedWorldFrame(*dev_);
  dev_->present();
  EXPECT_FALSE(dev_->readPixels(&kept)) << "a frame presented from the window, not kept, was read";
  EXPECT_FALSE(dev_->holdsBackBuffer()) << "kept after the frames went back into the window";

  // A back buffer of another size than the window's, drawn the right way up.
  ASSERT_EQ(dev_->reset(kSize / 2, kSize / 2), kOk);
  EXPECT_FALSE(dev_->drawsIntoWindow());
  dev_->clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
  dev_->setRenderState(RenderState::Lighting, 0);
  screenQuad(0, 0, 1, 1, 0.5f, 0xFFFFFFFF);
  ASSERT_TRUE(dev_->readPixels(&back));
  EXPECT_EQ(back[0], 255);
  EXPECT_EQ(back[kSize / 2 * 4], 0);  // the row below
  ASSERT_EQ(dev_->reset(kSize, kSize), kOk);
  EXPECT_TRUE(dev_->drawsIntoWindow());
  EXPECT_FALSE(dev_->holdsBackBuffer());
}

// The programs built for one combination of states draw exactly what the general program draws, and are the ones
// used for those states.
class BuiltInProgramTest : public GlDeviceTest {
 public:
  void SetUp() override {
    GlDeviceTest::SetUp();
    // A texture with a colour and alpha ramp.
    uint8_t px[8 * 8 * 4];
    for (int i = 0; i < 64; ++i) {
      px[i * 4] = uint8_t(i * 4), px[i * 4 + 1] = uint8_t(255 - i * 3), px[i * 4 + 2] = uint8_t(40 + i);
      px[i * 4 + 3] = uint8_t(i * 4 + 3);
    }
    ImageLevel level{8, 8, px};
    tex_ = dev_->createTexture(&level, 1);
    camera();
    dev_->setRenderState(RenderState::Lighting, 0);
    dev_->setRenderState(RenderState::AlphaBlendEnable, 1);
    dev_->setRenderState(RenderState::SrcBlend, kBlendSrcAlpha);
    dev_->setRenderState(RenderState::DestBlend, kBlendInvSrcAlpha);
    dev_->setTexture(0, tex_.get());
    dev_->setTextureStageState(0, StageState::ColorArg1, kArgTexture);
    dev_->setTextureStageState(0, StageState::AlphaArg1, kArgTexture);
    dev_->setTextureStageState(0, StageState::AlphaArg2, kArgDiffuse);
  }
  // Draws with the built-in programs off and on; expects the same pixels, and a built-in program in use or not.
  void expectSameBothWays(bool builtInExpected, void (BuiltInProgramTest::*draw)()) {
    std::vector<uint8_t> general, builtIn;
    for (bool on : {false, true}) {
      dev_->setBuiltInPrograms(on);
      dev_->clear(kClearTarget | kClearZBuffer, 0xFF204060, 1.0f, 0);
      (this->*draw)();
      EXPECT_EQ(dev_->pixelProgram() != 0, on && builtInExpected);
      ASSERT_TRUE(dev_->readPixels(on ? &builtIn : &general));
    }
    EXPECT_TRUE(general == builtIn) << "a built-in program drew differently";
  }
  // A quad in the world whose diffuse colour and alpha differ at each corner.
  void worldQuad() {
    WorldVertex v[4] = {{-1.5f, 1.5f, 2, 0x20FF8040, 0, 0},
                        {1.5f, 1.5f, 2, 0xFF30C0FF, 1, 0},
                        {-1.5f, -1.5f, 2, 0x9010FF10, 0, 1},
                        {1.5f, -1.5f, 2, 0xC0FFFFFF, 1, 1}};
    dev_->setVertexFormat(kFvfWorldQuad);
    dev_->drawPrimitiveUp(Primitive::TriangleStrip, 2, v, sizeof v[0]);
  }
  void screenQuad() { GlDeviceTest::screenQuad(2, 2, 62, 62, 0.5f, 0xC0FF8040); }
  // A lit fan of triangles facing several ways.
  void litMesh() {
    MeshVertex v[4 * 3];
    for (int t = 0; t < 4; ++t) {
      const float x = -1.5f + 0.8f * float(t), nx = -0.8f + 0.5f * float(t), nz = -0.6f;
      const MeshVertex tri[3] = {{x, 1.2f, 2, nx, 0.3f, nz, 0, 0},
                                 {x + 0.7f, 1.2f, 2, nx, -0.2f, nz, 1, 0},
                                 {x + 0.3f, -1.2f, 2.5f, nx, 0, nz - 0.3f, 0.5f, 1}};
      for (int k = 0; k < 3; ++k) v[t * 3 + k] = tri[k];
    }
    dev_->setVertexFormat(kFvfMesh);
    dev_->drawPrimitiveUp(Primitive::TriangleList, 4, v, sizeof v[0]);
  }
  std::unique_ptr<Texture> tex_;
};

TEST_F(BuiltInProgramTest, PixelStates) {
  struct Case {
    uint32_t colorOp, colorArg2, alphaOp;
    bool fog;  // fog is not built in: the general program both times
    bool builtIn;
  };
  const Case cases[] = {
      {kOpModulate, kArgDiffuse, kOpDisable, false, true},
      {kOpModulate, kArgCurrent, kOpSelectArg1, false, true},
      {kOpModulate, kArgDiffuse, kOpModulate, false, true},
      {kOpModulate, kArgDiffuse, kOpModulate2x, false, true},
      {kOpModulate2x, kArgDiffuse, kOpModulate, false, true},  // the lone cloud layer: made on this first draw
      {kOpModulate2x, kArgDiffuse, kOpModulate2x, false, true},
      {kOpModulate2x, kArgDiffuse, kOpModulate4x, false, true},
      {kOpModulate, kArgDiffuse, kOpModulate, true, false},
      {kOpSelectArg2, kArgDiffuse, kOpModulate, false, false},
  };
  dev_->setRenderState(RenderState::FogStart, 0);
  dev_->setRenderState(RenderState::FogEnd, 0x40800000);  // 4.0f: the quad half fogged
  dev_->setRenderState(RenderState::FogVertexMode, kFogLinear);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "colour op " << c.colorOp << ", alpha op " << c.alphaOp << ", fog " << c.fog);
    dev_->setTextureStageState(0, StageState::ColorOp, c.colorOp);
    dev_->setTextureStageState(0, StageState::ColorArg2, c.colorArg2);
    dev_->setTextureStageState(0, StageState::AlphaOp, c.alphaOp);
    dev_->setRenderState(RenderState::FogEnable, c.fog ? 1 : 0);
    expectSameBothWays(c.builtIn, &BuiltInProgramTest::worldQuad);
  }
}

// Stage 1 laid over stage 0 in one draw gives what the two layers drawn one after the other give, in colour and in
// the alpha written, to within the rounding to 8 bits that two draws make between them; an ordinary blended draw
// after it blends as before. Without the built-in programs the device cannot lay textures.
TEST_F(BuiltInProgramTest, LayeringTwoTexturesInOneDrawGivesTheTwoDraws) {
  uint8_t px[8 * 8 * 4];
  for (int i = 0; i < 64; ++i) {
    px[i * 4] = uint8_t(250 - i * 2), px[i * 4 + 1] = uint8_t(i * 3), px[i * 4 + 2] = uint8_t(200 - i);
    px[i * 4 + 3] = uint8_t(255 - i * 4);
  }
  ImageLevel level{8, 8, px};
  std::unique_ptr<Texture> second = dev_->createTexture(&level, 1);
  WorldVertex2 v[4] = {{-1.5f, 1.5f, 2, 0x20FF8040, 0, 0, 0.3f, 1},
                       {1.5f, 1.5f, 2, 0xFF30C0FF, 1, 0, 0.9f, 0.2f},
                       {-1.5f, -1.5f, 2, 0x9010FF10, 0, 1, 0, 0.6f},
                       {1.5f, -1.5f, 2, 0xC0FFFFFF, 1, 1, 0.5f, 0}};
  dev_->setTextureStageState(0, StageState::ColorOp, kOpModulate2x);
  dev_->setTextureStageState(0, StageState::ColorArg2, kArgDiffuse);
  dev_->setTextureStageState(0, StageState::AlphaOp, kOpModulate);
  std::vector<uint8_t> pictures[2];
  for (bool onePass : {false, true}) {
    dev_->clear(kClearTarget | kClearZBuffer, 0x80204060, 1.0f, 0);
    if (onePass) {
      ASSERT_TRUE(dev_->canLayerTextures());
      dev_->setRenderState(RenderState::SrcBlend, kBlendOne);
      dev_->setTexture(1, second.get());
      dev_->setTextureStageState(1, StageState::ColorOp, kOpLayerOver);
      dev_->setTextureStageState(1, StageState::AlphaOp, kOpLayerOver);
      dev_->setVertexFormat(kFvfWorldQuad2);
      dev_->drawPrimitiveUp(Primitive::TriangleStrip, 2, v, sizeof v[0]);
      EXPECT_NE(dev_->pixelProgram(), 0);
      dev_->setTextureStageState(1, StageState::ColorOp, kOpDisable);
      dev_->setTextureStageState(1, StageState::AlphaOp, kOpDisable);
      dev_->setTexture(1, nullptr);
      dev_->setRenderState(RenderState::SrcBlend, kBlendSrcAlpha);
    } else {
      for (int layer = 0; layer < 2; ++layer) {
        WorldVertex w[4];
        for (int k = 0; k < 4; ++k)
          w[k] = {v[k].x, v[k].y, v[k].z, v[k].color, layer ? v[k].u2 : v[k].u, layer ? v[k].v2 : v[k].v};
        dev_->setTexture(0, layer ? second.get() : tex_.get());
        dev_->setVertexFormat(kFvfWorldQuad);
        dev_->drawPrimitiveUp(Primitive::TriangleStrip, 2, w, sizeof w[0]);
      }
      dev_->setTexture(0, tex_.get());
    }
    dev_->setTextureStageState(0, StageState::ColorOp, kOpModulate);
    worldQuad();  // half over the layers, a quarter of its alpha
    dev_->setTextureStageState(0, StageState::ColorOp, kOpModulate2x);
    ASSERT_TRUE(dev_->readPixels(&pictures[onePass]));
  }
  int worst = 0;
  for (size_t i = 0; i < pictures[0].size(); ++i)
    worst = std::max(worst, std::abs(int(pictures[0][i]) - int(pictures[1][i])));
  EXPECT_LE(worst, 2);
  const size_t middle = (size_t(kSize / 2) * kSize + kSize / 2) * 4;
  EXPECT_NE(pictures[0][middle + 3], 0x80) << "the layers write alpha";
  dev_->setBuiltInPrograms(false);
  EXPECT_FALSE(dev_->canLayerTextures());
}

TEST_F(BuiltInProgramTest, VertexKinds) {
  dev_->setTextureStageState(0, StageState::ColorOp, kOpModulate);
  dev_->setTextureStageState(0, StageState::AlphaOp, kOpDisable);
  dev_->setRenderState(RenderState::AlphaBlendEnable, 0);
  Material m;
  m.diffuse = {0.9f, 0.7f, 0.5f, 1};
  m.ambient = {0.3f, 0.3f, 0.4f, 1};
  dev_->setMaterial(m);
  dev_->setRenderState(RenderState::Ambient, 0xFF202830);
  Light sun;
  sun.type = kLightDirectional;
  sun.diffuse = {0.8f, 0.8f, 0.7f, 1};
  sun.direction = {0.4f, -0.6f, 1};
  Light sky = sun;
  sky.diffuse = {0.2f, 0.3f, 0.5f, 1};
  sky.ambient = {0.1f, 0.1f, 0.1f, 1};
  sky.direction = {-0.5f, 0.2f, 0.8f};
  Light lamp = sun;
  lamp.type = kLightPoint;
  lamp.position = {0, 0, 1};
  lamp.range = 10;
  lamp.attenuation0 = 1;
  dev_->setLight(0, sun);
  dev_->setLight(1, sky);
  dev_->setLight(2, lamp);
  {
    SCOPED_TRACE("screen quad");
    expectSameBothWays(false, &BuiltInProgramTest::screenQuad);
  }
  {
    SCOPED_TRACE("unlit world quad");
    expectSameBothWays(true, &BuiltInProgramTest::worldQuad);
  }
  dev_->setRenderState(RenderState::Lighting, 1);
  dev_->lightEnable(0, true);
  dev_->lightEnable(1, true);
  {
    SCOPED_TRACE("two directional lights");
    expectSameBothWays(true, &BuiltInProgramTest::litMesh);
  }
  dev_->lightEnable(2, true);
  {
    SCOPED_TRACE("and a point light");
    expectSameBothWays(false, &BuiltInProgramTest::litMesh);
  }
}

TEST_F(GlDeviceTest, OnlyRealStateChangesSplitABatch) {
  auto a = solidTexture(255, 0, 0, 255), b = solidTexture(0, 255, 0, 255);
  dev_->setRenderState(RenderState::Lighting, 0);
  struct Case {
    const char* name;
    bool alternate;  // a different texture for every other quad
    bool restate;    // every state set again to what it is before each quad
    uint64_t want;   // submissions for 200 quads
  };
  const Case cases[] = {
      {"same state", false, false, 1}, {"restated", false, true, 1}, {"alternating", true, false, 200}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dev_->setTexture(0, a.get());
    dev_->flush();
    uint64_t before = dev_->submissions();
    for (int i = 0; i < 200; ++i) {
      if (c.alternate) dev_->setTexture(0, i % 2 ? b.get() : a.get());
      if (c.restate) {
        dev_->setTexture(0, a.get());
        dev_->setRenderState(RenderState::Lighting, 0);
        dev_->setTransform(Transform::World, Matrix4::identity());
        dev_->setMaterial(Material{});
      }
      screenQuad(float(i % 60), 0, float(i % 60 + 4), 4, 0.5f, 0xFFFFFFFF);
    }
    dev_->flush();
    EXPECT_EQ(dev_->submissions() - before, c.want);
  }
  expectPixel(2, 2, {255, 0, 0}, 0);  // the held-back quads were drawn, the last one with texture a
}

}  // namespace
}  // namespace floeplay::gfx
