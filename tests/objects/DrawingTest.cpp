/*
 * Checks what drawing a skinned model sends to a graphics device, by drawing into a device that
 * records its calls and then reading back the states, textures and vertices. The fixture registers
 * two small models by name, puts two textures in a cache and hooks the texture binding, so that
 * each test need only build an instance and draw it. Instances must be built after that setup,
 * because they find their model by name. Constructing an instance also leaves calls in the record,
 * so tests that count or index calls clear it between construction and drawing.
 */
#include <gtest/gtest.h>

#include <numbers>
#include <string>
#include <tuple>
#include <vector>

#include "ModelFixtures.h"
#include "objects/SkinnedModel.h"
#include "platform/gfx/RecordingDevice.h"
#include "render/ViewVolume.h"

namespace floeplay {
namespace {

using gfx::CallKind;
using gfx::RecordingDevice;
using gfx::WorldVertex;

// One bone at rest; vertex i sits at (i, 10 + i, 100 + i). Three meshes: a strip of five painted with texture a,
// a mesh painted with the hidden texture, and a fan of five painted with the flat-shaded texture b.
ModelDesc drawModel() {
  ModelDesc d;
  d.bones.resize(1);
  d.sequences.resize(1);
  d.sequences[0].name = "idle";
  // The second value sets the shading and visibility: 1 on the flat-shaded texture, 2 on the
  // hidden one. The last two are the width and height that texel coordinates are divided by.
  d.textures = {{"a.png", 0, 64, 32}, {"b.png", 1, 32, 32}, {"hidden.png", 2, 16, 16}};
  // Each row is a skin family and each column a mesh's skin number. The rows differ only in column
  // 0, so switching family repaints the strip from a.png to b.png.
  d.skinFamilies = {{0, 1, 2}, {1, 1, 2}};
  ModelDesc::Submodel s;
  for (int i = 0; i < 5; ++i) s.vertices.push_back({0, float(i), float(10 + i), float(100 + i)});
  // Normals 0..4 for the strip: toward the light, away, across, half away, toward; 5..9 for the fan.
  s.normals = {{0, 0, 0, 1}, {0, 0, 0, -1}, {0, 1, 0, 0}, {0, 0, 0, -0.5f}, {0, 0, 0, 1}};
  // These face the light just as strip normal 0 does, yet the fan is expected at 200 and not 230,
  // which shows that flat shading ignores the normals.
  for (int i = 0; i < 5; ++i) s.normals.push_back({0, 0, 0, 1});
  ModelDesc::Group strip, fan, hidden;
  for (int i = 0; i < 5; ++i) {
    strip.vertices.push_back({i, i, 64, 32});
    fan.vertices.push_back({i, 5 + i, 16, 0});
  }
  fan.fan = true;
  hidden.vertices = strip.vertices;
  // The hidden mesh stands between the visible ones so that the fan's start vertex reveals whether
  // it used up any room in the buffer.
  s.meshes = {{0, 5, {strip}}, {2, 0, {hidden}}, {1, 5, {fan}}};
  d.bodyParts = {{"body", 1, {s}}};
  return d;
}

// Texture names reported since the last clear. It is a global because recordBound is a plain
// function with no object to write to.
std::vector<std::string> gBound;
void recordBound(const char* name) {
  gBound.push_back(name);
}

class DrawingTest : public testing::ModelStoreTest {
 protected:
  void SetUp() override {
    ModelStoreTest::SetUp();
    add(drawModel(), "draw.mdl");
    add(testing::basicModel(), "basic.mdl");
    const uint8_t px[4] = {255, 255, 255, 255};
    gfx::ImageLevel level{1, 1, px};
    // Only a.png and b.png are cached; hidden.png is left out on purpose, so that its mesh shows
    // what is bound when the lookup finds nothing.
    cache.insert("a.png", device.createTexture(&level, 1));
    cache.insert("b.png", device.createTexture(&level, 1));
    gBound.clear();
    setBoundTextureHook(recordBound);
  }
  void TearDown() override {
    // Without this the hook would stay installed after the test and go on appending to gBound.
    setBoundTextureHook(nullptr);
    ModelStoreTest::TearDown();
  }
  // In drawModel a vertex's x equals its index, so this list reads directly as the triangles'
  // vertex indices.
  static std::vector<float> xs(const gfx::DrawRecord& d) {
    std::vector<float> out;
    for (uint32_t i = 0; i < d.vertexCount(); ++i) out.push_back(d.vertex<WorldVertex>(i).x);
    return out;
  }
  static int grey(const WorldVertex& v) {
    EXPECT_EQ(v.color >> 24, 0xFFu);
    EXPECT_EQ((v.color >> 16) & 0xFF, v.color & 0xFF);
    return static_cast<int>(v.color & 0xFF);
  }

  // Declared before the cache, so it is destroyed after the cache that refers to its textures.
  RecordingDevice device;
  SimpleModelTextureCache cache{"", nullptr};
};

TEST_F(DrawingTest, StripsAndFansUnrollInTheirTriangleOrderOneDrawPerMesh) {
  SkinnedModel m("draw.mdl", {}, &device);
  m.draw(device, cache);
  const auto& draws = device.draws();
  ASSERT_EQ(draws.size(), 3u);
  EXPECT_EQ(draws[0].type, gfx::Primitive::TriangleList);
  EXPECT_EQ(draws[0].startVertex, 0u);
  EXPECT_EQ(draws[0].primitiveCount, 3u);
  // The strip's even triangles come first, (0,1,2) and (2,3,4), each rotated to start at its
  // second vertex. The odd one follows with two corners swapped, (1,2,3) becoming (1,3,2), so that
  // all three wind the same way.
  EXPECT_EQ(xs(draws[0]), (std::vector<float>{1, 2, 0, 3, 4, 2, 1, 3, 2}));
  // The hidden mesh draws nothing; the fan starts where the strip ended.
  EXPECT_EQ(draws[1].primitiveCount, 0u);
  // Three strip triangles take 3 × 3 = 9 vertices, numbers 0 to 8.
  EXPECT_EQ(draws[1].startVertex, 9u);
  EXPECT_EQ(draws[2].startVertex, 9u);
  EXPECT_EQ(draws[2].primitiveCount, 3u);
  // Each fan triangle (0, i, i+1) is written as (i, i+1, 0), which keeps its winding.
  EXPECT_EQ(xs(draws[2]), (std::vector<float>{1, 2, 0, 2, 3, 0, 3, 4, 0}));
  EXPECT_EQ(device.callsOf(CallKind::DrawPrimitive).size(), 3u);
}

TEST_F(DrawingTest, PositionsAreMirroredInYAndTexelsDividedByTheTextureSize) {
  SkinnedModel m("draw.mdl", {}, &device);
  m.draw(device, cache);
  WorldVertex v = device.draws()[0].vertex<WorldVertex>(0);  // vertex 1 of the strip
  EXPECT_EQ(v.x, 1);
  // The model's y for vertex 1 is 10 + 1 = 11, negated in the buffer.
  EXPECT_EQ(v.y, -11);
  EXPECT_EQ(v.z, 101);
  EXPECT_EQ(v.u, 1);
  EXPECT_EQ(v.v, 1);
  WorldVertex f = device.draws()[2].vertex<WorldVertex>(0);
  EXPECT_EQ(f.u, 0.5f);  // 16 texels of the 32-wide texture b
  EXPECT_EQ(f.v, 0);
}

// The expected greys all fit 55 plus 200 times the light fraction, cut to a whole number: 128 /
// 255 gives 55 + 100.4, so 155.
TEST_F(DrawingTest, LightValuesGiveTheirGreys) {
  SkinnedModel m("draw.mdl", {}, &device);
  m.draw(device, cache);
  const auto& strip = device.draws()[0];
  // Strip order: vertices 1, 2, 0, 3, 4, 2, ...; normal i belongs to vertex i.
  EXPECT_EQ(grey(strip.vertex<WorldVertex>(0)), 80);   // facing away: 32 / 255
  EXPECT_EQ(grey(strip.vertex<WorldVertex>(1)), 230);  // across the light: 224 / 255
  EXPECT_EQ(grey(strip.vertex<WorldVertex>(2)), 230);  // toward the light: 224 / 255
  // A normal half turned away lands midway between the two extremes: (224 + 32) / 2 = 128.
  EXPECT_EQ(grey(strip.vertex<WorldVertex>(3)), 155);  // half away: 128 / 255
  for (uint32_t i = 0; i < device.draws()[2].vertexCount(); ++i)
    EXPECT_EQ(grey(device.draws()[2].vertex<WorldVertex>(i)), 200);  // flat shaded: 185.6 / 255
}

TEST_F(DrawingTest, EachMeshSetsItsStatesInOrderAndBindsItsTexture) {
  SkinnedModel m("draw.mdl", {}, &device);
  device.clearRecord();
  m.draw(device, cache);
  using gfx::RenderState;
  using gfx::StageState;
  struct Expect {
    CallKind kind;
    uint32_t a, b;
  };
  auto rs = [](RenderState s, uint32_t v) { return Expect{CallKind::SetRenderState, uint32_t(s), v}; };
  auto ss = [](StageState s, uint32_t v) { return Expect{CallKind::SetTextureStageState, uint32_t(s), v}; };
  // The same 21 calls are expected for each mesh, the hidden one included. The flat-shaded mesh
  // also gets Gouraud mode, since its flatness comes from equal vertex colours. The zeros for
  // SetTexture and DrawPrimitive are placeholders; those two are matched by kind alone.
  const std::vector<Expect> expected = {
      rs(RenderState::Lighting, 0),
      {CallKind::SetVertexFormat, gfx::kFvfWorldQuad, 0},
      {CallKind::SetStreamSource, 24, 0},
      rs(RenderState::AlphaTestEnable, 0),
      rs(RenderState::AlphaBlendEnable, 0),
      rs(RenderState::ShadeMode, gfx::kShadeGouraud),
      ss(StageState::MipFilter, gfx::kFilterLinear),
      ss(StageState::MinFilter, gfx::kFilterLinear),
      ss(StageState::MagFilter, gfx::kFilterLinear),
      rs(RenderState::ZWriteEnable, 1),
      rs(RenderState::ZEnable, 1),
      {CallKind::SetTexture, 0, 0},
      rs(RenderState::DitherEnable, 1),
      rs(RenderState::DiffuseMaterialSource, gfx::kSourceColor1),
      rs(RenderState::AmbientMaterialSource, gfx::kSourceColor1),
      rs(RenderState::ColorVertex, 1),
      ss(StageState::ColorOp, gfx::kOpModulate),
      ss(StageState::ColorArg1, gfx::kArgTexture),
      ss(StageState::ColorArg2, gfx::kArgDiffuse),
      ss(StageState::AlphaOp, gfx::kOpDisable),
      {CallKind::DrawPrimitive, 0, 0},
  };
  const auto& calls = device.calls();
  // One world transform, 3 × 21 mesh calls and the closing transform make at least 65.
  ASSERT_GE(calls.size(), 1 + 3 * expected.size() + 1);
  EXPECT_EQ(calls[0].kind, CallKind::SetTransform);
  for (int mesh = 0; mesh < 3; ++mesh) {
    for (size_t i = 0; i < expected.size(); ++i) {
      const gfx::CallRecord& c = calls[1 + mesh * expected.size() + i];
      ASSERT_EQ(c.kind, expected[i].kind) << "mesh " << mesh << " call " << i;
      if (c.kind == CallKind::SetRenderState || c.kind == CallKind::SetTextureStageState) {
        EXPECT_EQ(c.a, expected[i].a) << "mesh " << mesh << " call " << i;
        EXPECT_EQ(c.b, expected[i].b) << "mesh " << mesh << " call " << i;
      }
      if (c.kind == CallKind::SetVertexFormat || c.kind == CallKind::SetStreamSource) {
        EXPECT_EQ(c.a, expected[i].a);
      }
    }
  }
  EXPECT_EQ(device.draws()[0].state.texture[0], cache.find("a.png"));
  EXPECT_EQ(device.draws()[1].state.texture[0], nullptr);  // not in the cache: untextured
  EXPECT_EQ(device.draws()[2].state.texture[0], cache.find("b.png"));
  // The hook reports a name even when the cache has no such texture.
  EXPECT_EQ(gBound, (std::vector<std::string>{"a.png", "hidden.png", "b.png"}));
  EXPECT_EQ(calls.back().kind, CallKind::SetTransform);
  // Drawing leaves the world transform at identity for whatever is drawn next.
  EXPECT_EQ(calls.back().matrix, Matrix4::identity());
}

TEST_F(DrawingTest, TheSkinFamilyPicksTheRowOfTheSkinTable) {
  struct Case {
    int skin;
    const char* first;
  };
  // There are two families, so 2 and -1 are out of range and fall back to family 0.
  for (Case c : {Case{0, "a.png"}, Case{1, "b.png"}, Case{2, "a.png"}, Case{-1, "a.png"}}) {
    SkinnedModel m("draw.mdl", {}, &device);
    m.selectSkinFamily(c.skin);
    device.clearRecord();
    m.draw(device, cache);
    EXPECT_EQ(device.draws()[0].state.texture[0], cache.find(c.first)) << "skin " << c.skin;
  }
}

TEST_F(DrawingTest, TheWorldTransformStandsTheModelUpAndScalesAboutItsPosition) {
  SkinnedModel m("draw.mdl", {}, &device);
  m.frame.position = {50, 60, 70};
  auto place = [&](float x, float y, float z) {
    Matrix4 w = m.worldMatrix();
    float out[3];
    // Points are row vectors, so the translation sits in row 3 of the matrix.
    for (int j = 0; j < 3; ++j) out[j] = x * w.m[0][j] + y * w.m[1][j] + z * w.m[2][j] + w.m[3][j];
    return Vec3{out[0], out[1], out[2]};
  };
  // Model z is up and model x points along world z; the buffer's y (the model's mirrored y) goes to world x.
  Vec3 up = place(0, 0, 1), ahead = place(1, 0, 0), side = place(0, 1, 0);
  EXPECT_NEAR(up.y, 61, 1e-2);
  EXPECT_NEAR(ahead.z, 71, 1e-2);
  EXPECT_NEAR(side.x, 51, 1e-2);
  m.scale = {2, 2, 2};
  Vec3 up2 = place(0, 0, 1);
  EXPECT_NEAR(up2.y, 62, 1e-2);
  // Scaling must double the offset from the position, not the coordinate itself. Comparing with
  // the measured up.x cancels the small error in the rotation, which allows the tighter tolerance.
  EXPECT_NEAR(up2.x, 50 + 2 * (up.x - 50), 1e-4);
  device.clearRecord();
  m.draw(device, cache);
  EXPECT_EQ(device.calls()[0].matrix, m.worldMatrix());
}

TEST_F(DrawingTest, VerticesAreCarriedByTheirBones) {
  SkinnedModel m("basic.mdl", {}, &device);
  m.draw(device, cache);
  ASSERT_EQ(device.draws().size(), 1u);
  // Strip of four: (v1, v2, v0), (v1, v3, v2). Vertex 2 is (0, 1, 0) on the child bone, 10 along x.
  WorldVertex v2 = device.draws()[0].vertex<WorldVertex>(1);
  // The child bone adds 10 to x, and the vertex's y of 1 is mirrored to -1.
  EXPECT_EQ(v2.x, 10);
  EXPECT_EQ(v2.y, -1);
  WorldVertex v1 = device.draws()[0].vertex<WorldVertex>(0);
  EXPECT_EQ(v1.x, 1);  // vertex 1: (1, 0, 0) on the root
  EXPECT_EQ(v1.y, 0);
  // The record keeps an untyped pointer, which dynamic_cast cannot take, so it is first cast back
  // to the base class.
  auto* buffer = dynamic_cast<const gfx::MemoryVertexBuffer*>(
      static_cast<const gfx::VertexBuffer*>(device.callsOf(CallKind::SetStreamSource)[0].ptr));
  ASSERT_NE(buffer, nullptr);
  // At 24 bytes a vertex this holds 6000 vertices.
  EXPECT_EQ(buffer->size(), 144000u);
  EXPECT_EQ(buffer->locks(), 1);
}

TEST_F(DrawingTest, OutOfViewASubmodelSetsEveryStateButFillsAndDrawsNothing) {
  // The eye at the origin looking along +z; the model is drawn 1000 ahead, then 1000 behind and 5000 to the side.
  const float eye[3] = {0, 0, 0}, at[3] = {0, 0, 1}, up[3] = {0, 1, 0};
  const ViewVolume volume(matrixLookAtLH(eye, at, up),
                          matrixPerspectiveFovLH(float(std::numbers::pi / 4), 4.0f / 3, 20, 10000), 1024, 768);
  using Call = std::tuple<CallKind, int, uint32_t, uint32_t, uint32_t, const void*>;
  SkinnedModel m("draw.mdl", {}, &device);
  const auto drawAt = [&](float x, float z) {
    m.frame.position = {x, 0, z};
    device.clearRecord();
    gBound.clear();
    {
      CullingScope culling(&volume);
      m.draw(device, cache);
    }
    // Draws and transforms are left out because they rightly differ between the positions; the
    // remaining calls must match exactly.
    std::vector<Call> calls;
    for (const gfx::CallRecord& c : device.calls())
      if (c.kind != CallKind::DrawPrimitive && c.kind != CallKind::SetTransform)
        calls.emplace_back(c.kind, c.index, c.a, c.b, c.c, c.ptr);
    return calls;
  };
  const auto* buffer = [&] {
    m.draw(device, cache);
    return dynamic_cast<const gfx::MemoryVertexBuffer*>(
        static_cast<const gfx::VertexBuffer*>(device.callsOf(CallKind::SetStreamSource)[0].ptr));
  }();
  ASSERT_NE(buffer, nullptr);
  const std::vector<Call> ahead = drawAt(0, 1000);
  EXPECT_EQ(device.draws().size(), 3u);
  // Copied because drawAt clears gBound on every call.
  const std::vector<std::string> bound = gBound;
  // At 1000 ahead the view reaches about 1000 × tan(22.5°) × 4 / 3 = 552 to each side, so 5000
  // lies well outside.
  for (auto [x, z] : {std::pair{0.0f, -1000.0f}, std::pair{5000.0f, 1000.0f}}) {
    // Read just before the draw: an unchanged count afterwards proves that no vertices were
    // written.
    const int locks = buffer->locks();
    EXPECT_EQ(drawAt(x, z), ahead) << x << ", " << z;
    EXPECT_TRUE(device.draws().empty()) << x << ", " << z;
    EXPECT_EQ(buffer->locks(), locks);
    EXPECT_EQ(gBound, bound);
    EXPECT_EQ(device.state().world, Matrix4::identity());
  }
}

// The instances on a device draw from one vertex buffer, which lives while any of them holds it; another device
// gets its own.
TEST_F(DrawingTest, InstancesOnADeviceShareOneVertexBuffer) {
  auto streamOf = [](const gfx::RecordingDevice& d) { return d.callsOf(CallKind::SetStreamSource).back().ptr; };
  device.clearRecord();
  // Held by pointer so that it can be destroyed while the second instance is still in use.
  auto first = std::make_unique<SkinnedModel>("basic.mdl", Vec3{}, &device);
  SkinnedModel second("basic.mdl", {}, &device);
  EXPECT_EQ(device.callsOf(CallKind::CreateVertexBuffer).size(), 1u);
  first->draw(device, cache);
  const void* shared = streamOf(device);
  first.reset();
  second.draw(device, cache);  // the buffer outlives the instance that made it
  EXPECT_EQ(streamOf(device), shared);
  ASSERT_EQ(device.draws().size(), 2u);
  // Vertex 2 of the basic model at x = 10 again, so the surviving instance still fills the shared
  // buffer correctly.
  EXPECT_EQ(device.draws()[1].vertex<WorldVertex>(1).x, 10);

  gfx::RecordingDevice other;
  SkinnedModel elsewhere("basic.mdl", {}, &other);
  elsewhere.draw(other, cache);
  EXPECT_EQ(other.callsOf(CallKind::CreateVertexBuffer).size(), 1u);
  EXPECT_NE(streamOf(other), shared);
}

TEST_F(DrawingTest, AModelWithoutBodyPartsOnlySetsItsWorldTransform) {
  ModelDesc d = drawModel();
  d.bodyParts.clear();
  add(d, "empty.mdl");
  SkinnedModel m("empty.mdl", {}, &device);
  device.clearRecord();
  m.draw(device, cache);
  // The single call also means that the closing reset to identity is skipped here.
  EXPECT_EQ(device.calls().size(), 1u);
  EXPECT_TRUE(device.draws().empty());
}

TEST_F(DrawingTest, AModelWithoutAVertexBufferIsNotDrawn) {
  // No device is given, so the instance has no vertex buffer, and drawing returns before even the
  // world transform is set.
  SkinnedModel m("draw.mdl", {});
  device.clearRecord();
  m.draw(device, cache);
  EXPECT_TRUE(device.calls().empty());
}

}  // namespace
}  // namespace floeplay
