/*
 * Runs mesh records against a device that records its calls, so loading, drawing and culling can
 * be checked without a screen. Each test starts with a small quad mesh and its images on disk and
 * an empty mesh store tied to its own device; it then attaches a record by file name, draws it,
 * and reads back the recorded calls and the state each draw saw. The mesh store and the remembered
 * name of the bound texture are shared beyond a single record, so the fixture resets both before
 * every test. Attaching comes before drawing, and files must be written before they are attached.
 */
#include "render/MeshRecord.h"

#include <gtest/gtest.h>

#include <memory>
#include <numbers>
#include <string>
#include <tuple>
#include <vector>

#include "platform/gfx/RecordingDevice.h"
#include "render/MediaFixture.h"
#include "render/ViewVolume.h"

namespace floeplay {
namespace {

using gfx::RenderState;
using gfx::StageState;

// Two triangles of two materials that name the same image, and a third material of its own.
constexpr const char* kTwoMaterials = R"(xof 0303txt 0032
Mesh quad {
  4;
  0.0; 0.0; 1.0;, 1.0; 0.0; 1.0;, 1.0; 1.0; 1.0;, 0.0; 1.0; 1.0;;
  3;
  3; 0, 2, 1;, 3; 0, 3, 2;, 3; 0, 3, 1;;
  MeshTextureCoords { 4; 0.0; 0.0;, 1.0; 0.0;, 1.0; 1.0;, 0.0; 1.0;; }
  MeshMaterialList {
    3; 3; 0, 1, 2;;
    Material { 1.0; 0.0; 0.0; 1.0;; 0.0; 0.0; 0.0; 0.0;; 0.0; 0.0; 0.0;; TextureFilename { "ice.tga"; } }
    Material { 0.0; 1.0; 0.0; 1.0;; 0.0; 0.0; 0.0; 0.0;; 0.0; 0.0; 0.0;; TextureFilename { "ice.tga"; } }
    Material { 0.0; 0.0; 1.0; 1.0;; 0.0; 0.0; 0.0; 0.0;; 0.0; 0.0; 0.0;; TextureFilename { "snow.tga"; } }
  }
}
)";

class MeshRecordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    media.writeText("xfiles/quad.x", kTwoMaterials);
    media.writeTga("xfiles/ice.tga", 2, 2, 200, 220, 255, 255);
    media.writeTga("xfiles/snow.tga", 2, 2, 255, 255, 255, 255);
    meshStore().rebuild(&device);
    // The remembered name outlives a test. A leftover "ice.tga" could make the first subset skip
    // its bind and upset the SetTexture counts.
    rememberBoundTexture("");
  }
  // Runs before the members are destroyed, so the store lets go of its buffers and textures while
  // the device still exists.
  void TearDown() override { meshStore().release(); }
  testing::MediaFixture media;
  gfx::RecordingDevice device;
};

TEST_F(MeshRecordTest, InstancesShareOneLoad) {
  MeshRecord records[10];
  for (MeshRecord& r : records) r.attach("quad.x");
  EXPECT_EQ(meshStore().count(), 1);
  for (MeshRecord& r : records) EXPECT_EQ(r.mesh(), records[0].mesh());
  // One texture per material, not per image name: ice, ice and snow make 3. Ten separate loads
  // would have made 30.
  EXPECT_EQ(device.callsOf(gfx::CallKind::CreateTexture).size(), 3u);
  // Letter case makes another entry (and here a failed load, since no such file exists on a case-sensitive disk).
  EXPECT_EXIT(MeshRecord().attach("QUAD.X"), ::testing::ExitedWithCode(1), "Error read X file   QUAD.X");
}

TEST_F(MeshRecordTest, LoadTurnsTheGeometryAboutY) {
  MeshRecord r;
  r.attach("quad.x");
  // A point at (1, 0, 1) ends near (-1, 0, -1) after 3.14 radians, as the device's buffer has it; the bounds are
  // the turned ones.
  const StaticMesh* m = r.mesh();
  auto* vb = dynamic_cast<const gfx::MemoryVertexBuffer*>(m->vertexBuffer.get());
  ASSERT_NE(vb, nullptr);
  const auto* vertices = reinterpret_cast<const gfx::MeshVertex*>(vb->data());
  const size_t count = vb->size() / sizeof(gfx::MeshVertex);
  ASSERT_GT(count, 0u);
  bool found = false;
  for (size_t i = 0; i < count; ++i) {
    const gfx::MeshVertex& v = vertices[i];
    // The turn of 3.14 falls about 0.0016 short of half a circle, so a corner lands that far off
    // -1; the tolerance of 0.01 covers it.
    if (std::abs(v.x + 1) < 0.01f && std::abs(v.z + 1) < 0.01f && std::abs(v.y) < 0.01f) found = true;
    EXPECT_LT(v.z, 0);
    EXPECT_GE(v.x, m->boundsMin.x);
    EXPECT_LE(v.z, m->boundsMax.z);
  }
  EXPECT_TRUE(found);
  // The file's x runs from 0 to 1, so the turned x runs from about -1 to 0. Bounds taken before
  // the turn would give 0 here.
  EXPECT_NEAR(m->boundsMin.x, -1, 0.01f);
  EXPECT_NEAR(m->boundsMin.z, -1, 0.01f);
  // The copies in memory went once the buffers had them.
  EXPECT_TRUE(m->vertices.empty());
  EXPECT_TRUE(m->indices.empty());
  EXPECT_FLOAT_EQ(r.mesh()->materials[0].ambient.r, 1.0f);  // ambient copied from diffuse
}

TEST_F(MeshRecordTest, DrawsEachSubsetWithTheGreyMaterialAndSkipsRepeatedBinds) {
  MeshRecord r;
  r.attach("quad.x");
  r.frame.position.set(10, 20, 30);
  r.draw(device);
  ASSERT_EQ(device.draws().size(), 3u);
  EXPECT_EQ(device.callsOf(gfx::CallKind::SetTexture).size(), 2u);  // ice once for two subsets, then snow
  for (const gfx::DrawRecord& d : device.draws()) {
    EXPECT_EQ(d.primitiveCount, 1u);
    // The file's materials are red, green and blue, yet each subset is drawn with the same grey;
    // alpha comes from the record's opacity, here left at its default.
    EXPECT_FLOAT_EQ(d.state.material.diffuse.r, 0.5f);
    EXPECT_FLOAT_EQ(d.state.material.diffuse.a, 1.0f);
    EXPECT_EQ(d.renderState(RenderState::AlphaBlendEnable), 0u);
    EXPECT_EQ(d.renderState(RenderState::Lighting), 1u);
    EXPECT_EQ(d.renderState(RenderState::DitherEnable), 1u);
    EXPECT_EQ(d.stageState(0, StageState::AlphaOp), gfx::kOpDisable);
    EXPECT_EQ(d.stageState(0, StageState::AddressU), gfx::kAddressMirror);
    EXPECT_FLOAT_EQ(d.state.world.m[3][0], 10);
    EXPECT_FLOAT_EQ(d.state.world.m[3][2], 30);
  }
  EXPECT_STREQ(lastBoundTextureName(), "snow.tga");
  // World matrix, material and dithering are put back after the draw, but the remembered texture
  // name stays, which lets a later draw skip its bind.
  EXPECT_EQ(device.state().world, Matrix4::identity());
  EXPECT_FLOAT_EQ(device.state().material.diffuse.r, 1.0f);
  EXPECT_EQ(device.renderState(RenderState::DitherEnable), 0u);
}

TEST_F(MeshRecordTest, AfterForgettingTheBoundTextureEverySubsetBindsItsOwnEvenAnUntexturedOne) {
  // One triangle painted with one image, or with none.
  const auto oneTriangle = [](const char* material) {
    return std::string(R"(xof 0303txt 0032
Mesh tri {
  3;
  0.0; 0.0; 1.0;, 1.0; 0.0; 1.0;, 1.0; 1.0; 1.0;;
  1;
  3; 0, 2, 1;;
  MeshTextureCoords { 3; 0.0; 0.0;, 1.0; 0.0;, 1.0; 1.0;; }
  MeshMaterialList {
    1; 1; 0;;
    Material { 1.0; 1.0; 1.0; 1.0;; 0.0; 0.0; 0.0; 0.0;; 0.0; 0.0; 0.0;; )") +
           material + R"( }
  }
}
)";
  };
  media.writeText("xfiles/snowy.x", oneTriangle(R"(TextureFilename { "snow.tga"; })"));
  media.writeText("xfiles/plain.x", oneTriangle(""));
  const uint8_t px[4] = {0, 0, 255, 255};
  gfx::ImageLevel level{1, 1, px};
  const std::unique_ptr<gfx::Texture> water = device.createTexture(&level, 1);
  for (const char* name : {"snowy.x", "plain.x"}) {
    MeshRecord r;
    r.attach(name);
    r.draw(device);                     // remembers its image's name ("snow.tga", or none)
    device.setTexture(0, water.get());  // the water binds its own
    // The water was bound straight on the device, so the remembered name still matches the
    // record's own. Without this call the second draw would skip its bind and show the water
    // image.
    forgetBoundTexture();
    device.clearRecord();
    r.draw(device);
    ASSERT_EQ(device.draws().size(), 1u) << name;
    EXPECT_EQ(device.draws()[0].state.texture[0], r.mesh()->textures[0].get()) << name;
  }
}

TEST_F(MeshRecordTest, TranslucentInstanceBlends) {
  MeshRecord r;
  r.attach("quad.x");
  r.opacity = 0.5f;
  r.draw(device);
  EXPECT_EQ(device.draws()[0].renderState(RenderState::AlphaBlendEnable), 1u);
  EXPECT_FLOAT_EQ(device.draws()[0].state.material.diffuse.a, 0.5f);
  // A hidden record returns before touching the device at all, unlike a culled one, which still
  // sets its states.
  r.visible = 0;
  device.clearRecord();
  r.draw(device);
  EXPECT_TRUE(device.calls().empty());
}

TEST_F(MeshRecordTest, WorldMatrixMapsLocalZOntoForward) {
  MotionFrame f;
  // The direction is 100 long, yet the row checked below has length 2: only the scale decides the
  // length, not the distance to the target.
  f.turnToward(f.forward, Vec3{100, 0, 0});
  const Matrix4 w = worldMatrix(f, Vec3{2, 2, 2});
  // Local +z (0, 0, 1) scaled by 2 lands on 2 x forward = (2, 0, 0).
  EXPECT_NEAR(w.m[2][0], 2, 1e-4);
  EXPECT_NEAR(w.m[2][2], 0, 1e-4);
}

TEST_F(MeshRecordTest, OutOfViewEverySubsetSetsItsStatesButDrawsNothing) {
  // The eye at the origin looking along +z; the quad is drawn 500 ahead, then 500 behind and 5000 to the side.
  const float eye[3] = {0, 0, 0}, at[3] = {0, 0, 1}, up[3] = {0, 1, 0};
  // At 500 ahead the view reaches about 276 to either side (500 x tan 22.5° x 4/3), so the quad at
  // x = 0 is inside and the one at x = 5000 far outside.
  const ViewVolume volume(matrixLookAtLH(eye, at, up),
                          matrixPerspectiveFovLH(float(std::numbers::pi / 4), 4.0f / 3, 20, 10000), 1024, 768);
  using Call = std::tuple<gfx::CallKind, int, uint32_t, uint32_t, uint32_t, const void*>;
  const auto drawAt = [&](float x, float z) {
    MeshRecord r;
    r.attach("quad.x");
    r.frame.position.set(x, 0, z);
    // Each run must start from the same remembered name, or the later ones could skip the first
    // bind and their call lists would differ from the first.
    rememberBoundTexture("");
    device.clearRecord();
    {
      CullingScope culling(&volume);
      r.draw(device);
    }
    std::vector<Call> calls;
    // The draw calls are left out because they are the one permitted difference between a visible
    // and a culled mesh.
    for (const gfx::CallRecord& c : device.calls())
      if (c.kind != gfx::CallKind::DrawIndexedPrimitive) calls.emplace_back(c.kind, c.index, c.a, c.b, c.c, c.ptr);
    return calls;
  };
  const std::vector<Call> ahead = drawAt(0, 500);
  EXPECT_EQ(device.draws().size(), 3u);
  // A copy, since the runs below change the device's state again.
  const gfx::DeviceState after = device.state();
  for (auto [x, z] : {std::pair{0.0f, -500.0f}, std::pair{5000.0f, 500.0f}}) {
    EXPECT_EQ(drawAt(x, z), ahead) << x << ", " << z;
    EXPECT_TRUE(device.draws().empty()) << x << ", " << z;
    EXPECT_EQ(device.state().world, after.world);
    EXPECT_EQ(device.renderState(RenderState::DitherEnable), 0u);
  }
}

TEST_F(MeshRecordTest, RebuildForgetsEveryEntry) {
  MeshRecord r;
  r.attach("quad.x");
  meshStore().rebuild(&device);
  EXPECT_EQ(meshStore().count(), 0);
  r.attach("quad.x");
  EXPECT_EQ(meshStore().count(), 1);
}

TEST_F(MeshRecordTest, BrokenFileEndsTheProgram) {
  // The header promises three vertices, but the text breaks off inside the second.
  media.writeText("xfiles/broken.x", "xof 0303txt 0032\nMesh { 3; 0;0;0;, 1;1;");
  // The exit happens in a child process, so the test run itself goes on; the message is matched
  // against the child's error output.
  EXPECT_EXIT(MeshRecord().attach("broken.x"), ::testing::ExitedWithCode(1), "Error read X file   broken.x");
}

}  // namespace
}  // namespace floeplay
