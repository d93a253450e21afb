// What a draw call costs on GlDevice: many small client-memory draws, one large vertex-buffer draw, and what one
// pixel costs for each kind of draw the scene makes (filter, blending, stage operations, built-in or general
// program). Each iteration ends with the GL finished, so the figures include the rasteriser's work.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/gfx/GlDevice.h"
#include "platform/window/Window.h"

namespace {

using namespace floeplay;
using namespace floeplay::gfx;

constexpr int kWidth = 1024, kHeight = 768;
constexpr int kSmallDraws = 1000;
constexpr int kGridCells = 100;  // 100 x 100 cells, two triangles each: 20 000 triangles

struct Context {
  std::unique_ptr<win::Window> window;
  std::unique_ptr<GlDevice> device;
};

// The first call builds the window and device, and later calls return the same pointer. A failed
// video start returns null and leaves c unset, so the next benchmark tries again. A failed window
// or device still returns a Context, but one whose device is null, which is why callers test both.
Context* context() {
  static Context* c = nullptr;  // the benchmarks share one window and device
  if (c) return c;
  // With no display the offscreen driver is chosen, and the final 0 keeps any driver already named
  // in the environment. This has to come before initVideo, which starts the video system.
  if (!getenv("DISPLAY") && !getenv("WAYLAND_DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
  std::string error;
  if (!win::initVideo(&error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return nullptr;
  }
  c = new Context;
  win::WindowOptions o;
  o.kind = win::WindowKind::Hidden;
  o.width = kWidth;
  o.height = kHeight;
  o.swapInterval = 0;
  c->window = win::Window::create(o, &error);
  if (c->window) c->device = GlDevice::create(*c->window, kWidth, kHeight, &error);
  if (!c->device) std::fprintf(stderr, "%s\n", error.c_str());
  return c;
}

// With depth testing off, overlapping quads blend in the order they are submitted, so batching has
// to keep that order.
void screenQuadStates(GraphicsDevice& d) {
  d.setRenderState(RenderState::Lighting, 0);
  d.setRenderState(RenderState::ZEnable, 0);
  d.setRenderState(RenderState::AlphaBlendEnable, 1);
  d.setRenderState(RenderState::SrcBlend, kBlendSrcAlpha);
  d.setRenderState(RenderState::DestBlend, kBlendInvSrcAlpha);
  d.setVertexFormat(kFvfScreenQuad);
}

// 1000 sprites' worth: a 16 x 16 pixel blended quad per call, as the particles draw. Argument 1: batched, as the
// device draws; 0: every draw sent on its own, as before batching.
void BM_SmallClientMemoryDraws(benchmark::State& state) {
  Context* c = context();
  if (!c || !c->device) return state.SkipWithError("no GL device");
  GlDevice& d = *c->device;
  d.setBatching(state.range(0) != 0);
  screenQuadStates(d);
  // The device is shared and its count carries over from earlier runs, so only the difference from
  // this reading belongs to this run.
  uint64_t submissions = d.submissions();
  for (auto _ : state) {
    d.clear(kClearTarget | kClearZBuffer, 0xFF0099FF, 1.0f, 0);
    for (int i = 0; i < kSmallDraws; ++i) {
      // The strides scatter the quads, and the remainders keep them whole inside the target: x is
      // at most 1007 and y at most 751, so the far edges reach 1023 and 767. For i = 28, x is 1036
      // % 1008 = 28 and y is 1484 % 752 = 732.
      float x = static_cast<float>((i * 37) % (kWidth - 16)), y = static_cast<float>((i * 53) % (kHeight - 16));
      ScreenVertex v[4] = {{x, y, 0.5f, 1, 0x80FFFFFF, 0, 0},
                           {x + 16, y, 0.5f, 1, 0x80FFFFFF, 1, 0},
                           {x, y + 16, 0.5f, 1, 0x80FFFFFF, 0, 1},
                           {x + 16, y + 16, 0.5f, 1, 0x80FFFFFF, 1, 1}};
      d.drawPrimitiveUp(Primitive::TriangleStrip, 2, v, sizeof(ScreenVertex));
    }
    d.finish();
  }
  state.counters["draws/s"] = benchmark::Counter(double(kSmallDraws) * state.iterations(), benchmark::Counter::kIsRate);
  state.counters["submissions/frame"] = double(d.submissions() - submissions) / double(state.iterations());
  // Later benchmarks use the same device, so the unbatched run must not leave its setting behind.
  d.setBatching(true);
}
// Wall time is measured because CPU time of this thread would miss work done by driver threads or
// a GPU.
BENCHMARK(BM_SmallClientMemoryDraws)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// One lit draw of 20 000 triangles in world space from a vertex buffer, covering the back buffer.
void BM_LargeVertexBufferDraw(benchmark::State& state) {
  Context* c = context();
  if (!c || !c->device) return state.SkipWithError("no GL device");
  GlDevice& d = *c->device;
  constexpr int kVertices = kGridCells * kGridCells * 6;
  auto vb = d.createVertexBuffer(kVertices * sizeof(MeshVertex), kFvfMesh);
  auto* v = static_cast<MeshVertex*>(vb->lock());
  int n = 0;
  for (int gy = 0; gy < kGridCells; ++gy)
    for (int gx = 0; gx < kGridCells; ++gx) {
      // Cells run left to right and top to bottom over -1 to 1. For gx = 50, x0 is 0 and x1 is
      // 0.02; for gy = 0, y0 is 1 and y1 is 0.98.
      float x0 = -1 + 2.0f * gx / kGridCells, x1 = -1 + 2.0f * (gx + 1) / kGridCells;
      float y0 = 1 - 2.0f * gy / kGridCells, y1 = 1 - 2.0f * (gy + 1) / kGridCells;
      // Both triangles wind clockwise as seen from the eye, so one culling rule treats them alike.
      const float corners[6][2] = {{x0, y0}, {x1, y0}, {x0, y1}, {x0, y1}, {x1, y0}, {x1, y1}};
      for (const auto& p : corners) v[n++] = {p[0], p[1], 1.2f, 0, 0, -1, (p[0] + 1) / 2, (1 - p[1]) / 2};
    }
  vb->unlock();
  d.setRenderState(RenderState::Lighting, 1);
  d.setRenderState(RenderState::ZEnable, 1);
  d.setRenderState(RenderState::AlphaBlendEnable, 0);
  Light l;
  l.type = kLightDirectional;
  l.diffuse = {1, 1, 1, 1};
  // The light travels along +z, straight against the -z normals, so every vertex gets the full
  // diffuse term.
  l.direction = {0, 0, 1};
  d.setLight(0, l);
  d.lightEnable(0, true);
  Material m;
  m.diffuse = {0.8f, 0.8f, 0.8f, 1};
  d.setMaterial(m);
  float eye[3] = {0, 0, 0}, at[3] = {0, 0, 1}, up[3] = {0, 1, 0};
  d.setTransform(Transform::View, matrixLookAtLH(eye, at, up));
  // With 1.0 radian as the vertical angle, the view at depth 1.2 reaches about 0.66 up and 0.87
  // sideways, so the grid's extent of 1 overfills it.
  d.setTransform(Transform::Projection, matrixPerspectiveFovLH(1.0f, float(kWidth) / kHeight, 0.5f, 100.0f));
  d.setVertexFormat(kFvfMesh);
  d.setStreamSource(vb.get(), sizeof(MeshVertex));
  for (auto _ : state) {
    d.clear(kClearTarget | kClearZBuffer, 0xFF0099FF, 1.0f, 0);
    d.drawPrimitive(Primitive::TriangleList, 0, kVertices / 3);
    d.finish();
  }
  state.counters["triangles/s"] =
      benchmark::Counter(double(kVertices / 3) * state.iterations(), benchmark::Counter::kIsRate);
  // The buffer is freed on return while the shared device lives on, so it is unbound first.
  d.setStreamSource(nullptr, 0);
}
BENCHMARK(BM_LargeVertexBufferDraw)->Unit(benchmark::kMillisecond)->UseRealTime();

// One kind of full-screen draw: how its texture is filtered, whether it blends, its stage operations, and whether
// the built-in programs may take it.
struct PixelCase {
  const char* name;
  uint32_t minFilter, mipFilter;
  bool blend;
  uint32_t colorOp, alphaOp;
  bool builtIn;
};
constexpr PixelCase kPixelCases[] = {
    {"nearest, opaque", kFilterPoint, kFilterNone, false, kOpModulate, kOpDisable, true},
    {"bilinear, opaque", kFilterLinear, kFilterNone, false, kOpModulate, kOpDisable, true},
    {"bilinear mip point, opaque (far sea)", kFilterLinear, kFilterPoint, false, kOpModulate, kOpDisable, true},
    {"trilinear, opaque (meshes)", kFilterLinear, kFilterLinear, false, kOpModulate, kOpDisable, true},
    {"nearest, blended", kFilterPoint, kFilterNone, true, kOpModulate, kOpModulate, true},
    {"bilinear, blended", kFilterLinear, kFilterNone, true, kOpModulate, kOpModulate, true},
    {"bilinear mip point, blended, 2x (sky)", kFilterLinear, kFilterPoint, true, kOpModulate2x, kOpModulate, true},
    {"trilinear, blended, alpha of the texture (wavy sea)", kFilterLinear, kFilterLinear, true, kOpModulate,
     kOpSelectArg1, true},
    {"bilinear mip point, opaque, general program", kFilterLinear, kFilterPoint, false, kOpModulate, kOpDisable, false},
    {"bilinear mip point, blended, 2x, general program", kFilterLinear, kFilterPoint, true, kOpModulate2x, kOpModulate,
     false},
};
constexpr int kPixelCaseCount = sizeof kPixelCases / sizeof kPixelCases[0];
constexpr int kPixelTextureSize = 256;
constexpr float kPixelTiling = 8;  // texture repeats across the screen: 1024 / 8 = 128 pixels a repeat, minified
constexpr int kPixelLayers = 4;    // full-screen draws a frame, so the clear weighs little

// Argument: the case. Reports nanoseconds of wall time per pixel drawn (the rasteriser's threads are the time).
// A mip chain of a noisy, translucent image (as the scene's textures are) for the full-screen pixel benches, and the
// states they share: no transforms, no lighting, depth, fog, alpha test or culling, and the image on stage 0
// with texture and diffuse as its arguments.
std::unique_ptr<Texture> fullScreenSetUp(GlDevice& d) {
  std::vector<std::vector<uint8_t>> pixels;
  std::vector<ImageLevel> levels;
  uint32_t r = 7;
  for (int size = kPixelTextureSize; size >= 1; size /= 2) {
    std::vector<uint8_t> p(size_t(size) * size * 4);
    for (uint8_t& b : p) b = static_cast<uint8_t>((r = r * 1103515245u + 12345u) >> 16);
    pixels.push_back(std::move(p));
  }
  for (int i = 0, size = kPixelTextureSize; size >= 1; ++i, size /= 2)
    levels.push_back({size, size, pixels[size_t(i)].data()});
  auto texture = d.createTexture(levels.data(), static_cast<int>(levels.size()));
  const Matrix4 identity = matrixScaling(1, 1, 1);
  d.setTransform(Transform::World, identity);
  d.setTransform(Transform::View, identity);
  d.setTransform(Transform::Projection, identity);
  d.setRenderState(RenderState::Lighting, 0);
  d.setRenderState(RenderState::ZEnable, 0);
  d.setRenderState(RenderState::ZWriteEnable, 0);
  d.setRenderState(RenderState::FogEnable, 0);
  d.setRenderState(RenderState::AlphaTestEnable, 0);
  d.setRenderState(RenderState::CullMode, kCullNone);
  d.setTexture(0, texture.get());
  d.setTextureStageState(0, StageState::ColorArg1, kArgTexture);
  d.setTextureStageState(0, StageState::ColorArg2, kArgDiffuse);
  d.setTextureStageState(0, StageState::AlphaArg1, kArgTexture);
  d.setTextureStageState(0, StageState::AlphaArg2, kArgDiffuse);
  return texture;
}

void BM_FullScreenPixels(benchmark::State& state) {
  Context* c = context();
  if (!c || !c->device) return state.SkipWithError("no GL device");
  GlDevice& d = *c->device;
  const PixelCase& k = kPixelCases[state.range(0)];
  state.SetLabel(k.name);
  auto texture = fullScreenSetUp(d);
  d.setRenderState(RenderState::AlphaBlendEnable, k.blend ? 1 : 0);
  d.setRenderState(RenderState::SrcBlend, kBlendSrcAlpha);
  d.setRenderState(RenderState::DestBlend, kBlendInvSrcAlpha);
  d.setTextureStageState(0, StageState::ColorOp, k.colorOp);
  d.setTextureStageState(0, StageState::AlphaOp, k.alphaOp);
  d.setTextureStageState(0, StageState::MinFilter, k.minFilter);
  d.setTextureStageState(0, StageState::MagFilter, k.minFilter);
  d.setTextureStageState(0, StageState::MipFilter, k.mipFilter);
  d.setBuiltInPrograms(k.builtIn);
  d.setVertexFormat(kFvfWorldQuad);
  const WorldVertex v[4] = {{-1, -1, 0.5f, 0xC0FFFFFF, 0, kPixelTiling},
                            {1, -1, 0.5f, 0xC0FFFFFF, kPixelTiling, kPixelTiling},
                            {-1, 1, 0.5f, 0xC0FFFFFF, 0, 0},
                            {1, 1, 0.5f, 0xC0FFFFFF, kPixelTiling, 0}};
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    d.clear(kClearTarget | kClearZBuffer, 0xFF0099FF, 1.0f, 0);
    for (int i = 0; i < kPixelLayers; ++i) d.drawPrimitiveUp(Primitive::TriangleStrip, 2, v, sizeof(WorldVertex));
    d.finish();
  }
  const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
  state.counters["ns/pixel"] = ns / (double(kPixelLayers) * kWidth * kHeight * double(state.iterations()));
  d.setBuiltInPrograms(true);
  d.setTexture(0, nullptr);
}
BENCHMARK(BM_FullScreenPixels)->DenseRange(0, kPixelCaseCount - 1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The sky's two cloud layers over the whole screen, with the sky's states: argument 0 draws them one after the
// other, 1 in one draw laying the second over the first. Reports nanoseconds of wall time per pixel of the pair.
void BM_SkyLayerPair(benchmark::State& state) {
  Context* c = context();
  if (!c || !c->device) return state.SkipWithError("no GL device");
  GlDevice& d = *c->device;
  const bool onePass = state.range(0) == 1;
  state.SetLabel(onePass ? "one draw" : "two draws");
  auto texture = fullScreenSetUp(d);
  d.setRenderState(RenderState::AlphaBlendEnable, 1);
  d.setRenderState(RenderState::SrcBlend, onePass ? kBlendOne : kBlendSrcAlpha);
  d.setRenderState(RenderState::DestBlend, kBlendInvSrcAlpha);
  d.setTextureStageState(0, StageState::ColorOp, kOpModulate2x);
  d.setTextureStageState(0, StageState::AlphaOp, kOpModulate);
  d.setTextureStageState(0, StageState::MinFilter, kFilterLinear);
  d.setTextureStageState(0, StageState::MagFilter, kFilterLinear);
  d.setTextureStageState(0, StageState::MipFilter, kFilterPoint);
  if (onePass) {
    d.setTexture(1, texture.get());
    d.setTextureStageState(1, StageState::ColorOp, kOpLayerOver);
    d.setTextureStageState(1, StageState::AlphaOp, kOpLayerOver);
  }
  // The second layer tiled less and shifted, as the sky's is.
  constexpr float t2 = kPixelTiling * 2 / 3;
  const WorldVertex2 pair[4] = {{-1, -1, 0.5f, 0xC0FFFFFF, 0, kPixelTiling, 0.3f, t2 + 0.1f},
                                {1, -1, 0.5f, 0xC0FFFFFF, kPixelTiling, kPixelTiling, t2 + 0.3f, t2 + 0.1f},
                                {-1, 1, 0.5f, 0xC0FFFFFF, 0, 0, 0.3f, 0.1f},
                                {1, 1, 0.5f, 0xC0FFFFFF, kPixelTiling, 0, t2 + 0.3f, 0.1f}};
  WorldVertex layers[2][4];
  for (int k = 0; k < 4; ++k) {
    const WorldVertex2& p = pair[k];
    layers[0][k] = {p.x, p.y, p.z, p.color, p.u, p.v};
    layers[1][k] = {p.x, p.y, p.z, p.color, p.u2, p.v2};
  }
  d.setVertexFormat(onePass ? kFvfWorldQuad2 : kFvfWorldQuad);
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    d.clear(kClearTarget | kClearZBuffer, 0xFF0099FF, 1.0f, 0);
    for (int i = 0; i < kPixelLayers / 2; ++i) {
      if (onePass) {
        d.drawPrimitiveUp(Primitive::TriangleStrip, 2, pair, sizeof(WorldVertex2));
      } else {
        d.drawPrimitiveUp(Primitive::TriangleStrip, 2, layers[0], sizeof(WorldVertex));
        d.drawPrimitiveUp(Primitive::TriangleStrip, 2, layers[1], sizeof(WorldVertex));
      }
    }
    d.finish();
  }
  const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
  state.counters["ns/pixel"] = ns / (double(kPixelLayers / 2) * kWidth * kHeight * double(state.iterations()));
  d.setTextureStageState(1, StageState::ColorOp, kOpDisable);
  d.setTextureStageState(1, StageState::AlphaOp, kOpDisable);
  d.setTexture(1, nullptr);
  d.setTexture(0, nullptr);
}
BENCHMARK(BM_SkyLayerPair)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor under both: a clear and a finish.
void BM_ClearOnly(benchmark::State& state) {
  Context* c = context();
  if (!c || !c->device) return state.SkipWithError("no GL device");
  for (auto _ : state) {
    // The clear arguments match the other benchmarks', so this time can be subtracted from theirs.
    c->device->clear(kClearTarget | kClearZBuffer, 0xFF0099FF, 1.0f, 0);
    c->device->finish();
  }
}
BENCHMARK(BM_ClearOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
