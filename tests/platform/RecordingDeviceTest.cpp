/*
 * Checks a graphics device that works in memory: it logs calls, tracks the state they lead to and
 * keeps a record of each draw. A setter shows up both in the log and in the current state, while a
 * draw also copies the state and the vertices it consumes, so later changes can't alter it.
 * Clearing the log leaves the state alone, whereas a successful reset brings back the defaults.
 * Each test builds its own device and shares nothing with the others.
 */
#include "platform/gfx/RecordingDevice.h"

#include <gtest/gtest.h>

namespace floeplay::gfx {
namespace {

TEST(RecordingDevice, StartsWithTheFixedFunctionDefaults) {
  RecordingDevice d;
  struct Case {
    RenderState s;
    uint32_t v;
  };
  // State values are plain 32-bit words. The fog end is a float, so it is compared by its bit
  // pattern and not as the integer 1.
  const Case cases[] = {
      {RenderState::ZEnable, 1},
      {RenderState::ZWriteEnable, 1},
      {RenderState::Lighting, 1},
      {RenderState::CullMode, kCullCounterClockwise},
      {RenderState::SrcBlend, kBlendOne},
      {RenderState::DestBlend, kBlendZero},
      {RenderState::AlphaFunc, kCmpAlways},
      {RenderState::ZFunc, kCmpLessEqual},
      {RenderState::ShadeMode, kShadeGouraud},
      {RenderState::ColorVertex, 1},
      {RenderState::DiffuseMaterialSource, kSourceColor1},
      {RenderState::AmbientMaterialSource, kSourceMaterial},
      {RenderState::AlphaBlendEnable, 0},
      {RenderState::FogEnable, 0},
      {RenderState::FogEnd, floatBits(1.0f)},
  };
  for (const Case& c : cases) EXPECT_EQ(d.renderState(c.s), c.v) << static_cast<int>(c.s);
  // Stage 0 combines the texture with the current colour and stage 1 is off, so a device nobody
  // has configured applies a single texture.
  EXPECT_EQ(d.stageState(0, StageState::ColorOp), kOpModulate);
  EXPECT_EQ(d.stageState(0, StageState::ColorArg1), kArgTexture);
  EXPECT_EQ(d.stageState(0, StageState::ColorArg2), kArgCurrent);
  EXPECT_EQ(d.stageState(0, StageState::AlphaOp), kOpSelectArg1);
  EXPECT_EQ(d.stageState(0, StageState::AlphaArg1), kArgTexture);
  EXPECT_EQ(d.stageState(1, StageState::ColorOp), kOpDisable);
  EXPECT_EQ(d.stageState(1, StageState::AlphaOp), kOpDisable);
  for (int s = 0; s < kTextureStages; ++s) {
    EXPECT_EQ(d.stageState(s, StageState::MinFilter), kFilterPoint);
    EXPECT_EQ(d.stageState(s, StageState::MipFilter), kFilterNone);
    EXPECT_EQ(d.stageState(s, StageState::AddressU), kAddressWrap);
  }
  EXPECT_FALSE(d.state().lightEnabled[0]);
  EXPECT_EQ(d.state().world, Matrix4::identity());
}

TEST(RecordingDevice, RecordsCallsWithArgumentsInOrder) {
  RecordingDevice d;
  d.clear(kClearTarget | kClearZBuffer, 0xFF0099FF, 1.0f, 0);
  d.beginScene();
  d.setRenderState(RenderState::SrcBlend, kBlendSrcAlpha);
  d.setTextureStageState(0, StageState::ColorOp, kOpModulate2x);
  Light l;
  l.type = kLightSpot;
  l.range = 500;
  d.setLight(3, l);
  d.lightEnable(3, true);
  d.endScene();
  d.present();

  const auto& c = d.calls();
  // One entry per call, in call order: clear is 0, beginScene 1, the two state setters 2 and 3,
  // setLight 4, lightEnable 5, endScene 6 and present 7. Inserting a call above shifts the
  // positions checked below.
  ASSERT_EQ(c.size(), 8u);
  EXPECT_EQ(c[0].kind, CallKind::Clear);
  EXPECT_EQ(c[0].a, kClearTarget | kClearZBuffer);
  EXPECT_EQ(c[0].b, 0xFF0099FFu);
  EXPECT_EQ(c[0].f, 1.0f);
  EXPECT_EQ(c[2].kind, CallKind::SetRenderState);
  EXPECT_EQ(c[2].a, static_cast<uint32_t>(RenderState::SrcBlend));
  EXPECT_EQ(c[2].b, kBlendSrcAlpha);
  EXPECT_EQ(c[3].index, 0);
  EXPECT_EQ(c[3].b, kOpModulate2x);
  EXPECT_EQ(c[4].index, 3);
  EXPECT_EQ(c[4].light, l);
  EXPECT_EQ(c[5].a, 1u);
  EXPECT_EQ(c[7].kind, CallKind::Present);
  EXPECT_EQ(d.presents(), 1);
  EXPECT_TRUE(d.state().lightEnabled[3]);
  EXPECT_EQ(d.callsOf(CallKind::SetRenderState).size(), 1u);

  d.clearRecord();
  EXPECT_TRUE(d.calls().empty());
  EXPECT_EQ(d.renderState(RenderState::SrcBlend), kBlendSrcAlpha);  // state outlives the record
}

TEST(RecordingDevice, IgnoresOutOfRangeIndices) {
  RecordingDevice d;
  d.setTextureStageState(2, StageState::ColorOp, kOpDisable);
  d.setTextureStageState(-1, StageState::ColorOp, kOpDisable);
  d.setLight(kMaxLights, Light{});
  d.lightEnable(-1, true);
  d.setRenderState(static_cast<RenderState>(5000), 1);
  EXPECT_EQ(d.calls().size(), 5u);  // still recorded
  // Had the write to stage -1 been clamped to the first stage, this would read kOpDisable.
  EXPECT_EQ(d.stageState(0, StageState::ColorOp), kOpModulate);
}

TEST(RecordingDevice, DrawSnapshotsStateAndClientVertices) {
  RecordingDevice d;
  // A texture without levels is enough here, because only its address is compared.
  MemoryTexture tex(nullptr, 0);
  ScreenVertex v[4] = {{0, 0, 0.5f, 1, 0xFF112233, 0, 0},
                       {10, 0, 0.5f, 1, 0xFF112233, 1, 0},
                       {0, 10, 0.5f, 1, 0xFF112233, 0, 1},
                       {10, 10, 0.5f, 1, 0xFF112233, 1, 1}};
  d.setVertexFormat(kFvfScreenQuad);
  d.beginScene();
  d.setTexture(0, &tex);
  d.setRenderState(RenderState::AlphaBlendEnable, 1);
  // A strip needs two vertices more than it has triangles, so 2 triangles consume all 4.
  d.drawPrimitiveUp(Primitive::TriangleStrip, 2, v, sizeof(ScreenVertex));
  v[0].x = 99;  // the record is a copy
  // Switching blending off after the draw shows that the record holds the state of draw time: it
  // must still say 1.
  d.setRenderState(RenderState::AlphaBlendEnable, 0);

  ASSERT_EQ(d.draws().size(), 1u);
  const DrawRecord& r = d.draws()[0];
  EXPECT_EQ(r.kind, CallKind::DrawPrimitiveUp);
  EXPECT_EQ(r.type, Primitive::TriangleStrip);
  EXPECT_EQ(r.primitiveCount, 2u);
  EXPECT_EQ(r.vertexCount(), 4u);
  EXPECT_EQ(r.vertex<ScreenVertex>(0).x, 0.0f);
  EXPECT_EQ(r.vertex<ScreenVertex>(3).u, 1.0f);
  EXPECT_EQ(r.vertex<ScreenVertex>(3).color, 0xFF112233u);
  EXPECT_EQ(r.renderState(RenderState::AlphaBlendEnable), 1u);
  EXPECT_EQ(r.state.fvf, kFvfScreenQuad);
  EXPECT_EQ(r.state.texture[0], &tex);
  EXPECT_TRUE(r.inScene);
  EXPECT_EQ(d.calls().back().kind, CallKind::SetRenderState);
  EXPECT_EQ(d.calls()[d.calls().size() - 2].index, 0);  // the draw call points at its record
}

TEST(RecordingDevice, BufferDrawsCopyTheRangeTheyConsume) {
  RecordingDevice d;
  auto vb = d.createVertexBuffer(6 * sizeof(WorldVertex), kFvfWorldQuad);
  auto* w = static_cast<WorldVertex*>(vb->lock());
  // Each vertex carries its own position in the buffer as x, so x tells below which vertex was
  // copied.
  for (int i = 0; i < 6; ++i) w[i] = {float(i), 0, 0, 0xFFFFFFFF, 0, 0};
  vb->unlock();
  d.setStreamSource(vb.get(), sizeof(WorldVertex));

  // One triangle starting at vertex 3 takes vertices 3, 4 and 5, the last ones in the buffer.
  d.drawPrimitive(Primitive::TriangleList, 3, 1);
  const DrawRecord& a = d.draws().back();
  EXPECT_FALSE(a.outOfRange);
  ASSERT_EQ(a.vertexCount(), 3u);
  EXPECT_EQ(a.vertex<WorldVertex>(0).x, 3.0f);
  EXPECT_EQ(a.state.stream, vb.get());

  // Two triangles from vertex 3 would need 3 to 8, but only 3, 4 and 5 exist, hence a count of 3.
  d.drawPrimitive(Primitive::TriangleList, 3, 2);  // runs past the end: keeps what exists, flags it
  EXPECT_TRUE(d.draws().back().outOfRange);
  EXPECT_EQ(d.draws().back().vertexCount(), 3u);

  d.drawPrimitive(Primitive::TriangleList, 100, 1);
  EXPECT_TRUE(d.draws().back().outOfRange);
  EXPECT_EQ(d.draws().back().vertexCount(), 0u);

  auto ib = d.createIndexBuffer(4);
  uint16_t* ix = ib->lock();
  ix[0] = 5;
  ix[1] = 0;
  ix[2] = 2;
  ix[3] = 9;
  ib->unlock();
  d.setIndices(ib.get());
  // Reads indices 5, 0, 2 from the start of the index buffer. Vertices are looked up through them,
  // so the record's vertex 0 is buffer vertex 5.
  d.drawIndexedPrimitive(Primitive::TriangleList, 0, 0, 1);
  const DrawRecord& c = d.draws().back();
  EXPECT_FALSE(c.outOfRange);
  EXPECT_EQ(c.indices, (std::vector<uint16_t>{5, 0, 2}));
  EXPECT_EQ(c.vertex<WorldVertex>(0).x, 5.0f);
  EXPECT_EQ(c.vertex<WorldVertex>(2).x, 2.0f);

  // Starting one index later reads 0, 2, 9, while the buffer ends at vertex 5.
  d.drawIndexedPrimitive(Primitive::TriangleList, 0, 1, 1);  // index 9 is past the vertices
  EXPECT_TRUE(d.draws().back().outOfRange);

  // With no stream bound, a draw is flagged and still recorded.
  d.setStreamSource(nullptr, 0);
  d.drawPrimitive(Primitive::TriangleStrip, 0, 2);
  EXPECT_TRUE(d.draws().back().outOfRange);
}

TEST(RecordingDevice, LostDeviceResetCycle) {
  RecordingDevice d(800, 600);
  d.setRenderState(RenderState::Lighting, 0);
  auto tex = d.createTexture(nullptr, 0);
  EXPECT_EQ(tex, nullptr);

  d.setStatus(DeviceStatus::Lost);
  EXPECT_EQ(d.testCooperativeLevel(), DeviceStatus::Lost);
  // While the device is lost, reset is refused and the back buffer keeps its old width.
  EXPECT_EQ(d.reset(1024, 768), kDeviceLost);
  EXPECT_EQ(d.backBufferWidth(), 800);

  d.setStatus(DeviceStatus::NotReset);
  // The status now permits a reset, so the forced result decides: first a failure, then success,
  // which also sets the status back to Ok.
  d.setResetResult(kFail);
  EXPECT_EQ(d.reset(1024, 768), kFail);
  d.setResetResult(kOk);
  EXPECT_EQ(d.reset(1024, 768), kOk);
  EXPECT_EQ(d.testCooperativeLevel(), DeviceStatus::Ok);
  EXPECT_EQ(d.backBufferWidth(), 1024);
  EXPECT_EQ(d.backBufferHeight(), 768);
  EXPECT_EQ(d.renderState(RenderState::Lighting), 1u);  // states back to their initial values
  // Only the successful reset is counted, while the log below holds all three attempts.
  EXPECT_EQ(d.resets(), 1);
  EXPECT_EQ(d.callsOf(CallKind::Reset).size(), 3u);
}

TEST(RecordingDevice, TexturesAndRampsAreKept) {
  RecordingDevice d;
  uint8_t px[2 * 2 * 4] = {1, 2, 3, 4};
  uint8_t px1[4] = {9, 9, 9, 9};
  ImageLevel levels[2] = {{2, 2, px}, {1, 1, px1}};
  auto t = d.createTexture(levels, 2);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->width(), 2);
  EXPECT_EQ(t->levels(), 2);
  // The unchecked cast relies on this device handing out MemoryTexture objects; it gives access to
  // the stored pixels.
  auto* m = static_cast<MemoryTexture*>(t.get());
  EXPECT_EQ(m->level(0).rgba[3], 4);
  EXPECT_EQ(m->level(1).rgba[0], 9);

  GammaRamp ramp{};
  // 65025 is 255 times 255, too large for one byte, so a ramp narrowed to 8 bits would fail the
  // comparison.
  ramp.red[255] = 65025;
  d.setGammaRamp(ramp);
  ASSERT_EQ(d.gammaRamps().size(), 1u);
  EXPECT_EQ(d.gammaRamps()[0].red[255], 65025);

  // From here on creation yields null even for reasonable sizes, which lets callers' failure paths
  // be exercised.
  d.setFailCreation(true);
  EXPECT_EQ(d.createVertexBuffer(100, kFvfWorldQuad), nullptr);
  EXPECT_EQ(d.createIndexBuffer(10), nullptr);
}

}  // namespace
}  // namespace floeplay::gfx
