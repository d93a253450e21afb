// A model file written byte by byte at the format's literal offsets (not through the model writer, and without the
// offset constants the writer, the reader and the other tests share), then read, animated and drawn: a wrong
// offset constant anywhere in the reader shows here as a refused file, a wrong frame count or a vertex out of
// place.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ModelFixtures.h"
#include "objects/SkinnedModel.h"
#include "platform/gfx/RecordingDevice.h"

namespace floeplay {
namespace {

using gfx::WorldVertex;

class Bytes {
 public:
  explicit Bytes(size_t size) : b_(size, 0) {}
  void i32(size_t at, int32_t v) { std::memcpy(&b_.at(at + 3) - 3, &v, 4); }
  void f32(size_t at, float v) { std::memcpy(&b_.at(at + 3) - 3, &v, 4); }
  void i16(size_t at, int16_t v) { std::memcpy(&b_.at(at + 1) - 1, &v, 2); }
  void u16(size_t at, uint16_t v) { std::memcpy(&b_.at(at + 1) - 1, &v, 2); }
  void u8(size_t at, uint8_t v) { b_.at(at) = v; }
  void text(size_t at, const char* s) { std::memcpy(&b_.at(at + std::strlen(s)) - std::strlen(s), s, std::strlen(s)); }
  const std::vector<uint8_t>& bytes() const { return b_; }

 private:
  std::vector<uint8_t> b_;
};

// Two bones (the second 10 units along x from the first, its y animated), one sequence "wave" of 3 frames at
// 10 fps in group 0, one texture of 64 x 32 texels, one body part with one submodel of three vertices drawn as
// one strip. Every record sits where the offsets below put it; the numbers are the format's own.
std::vector<uint8_t> handWrittenModel() {
  Bytes m(1240);
  // Header.
  m.i32(140, 2);    // bone count
  m.i32(144, 256);  // bone table
  m.i32(148, 0);    // bone controllers
  m.i32(152, 0);
  m.i32(164, 1);    // sequence count
  m.i32(168, 480);  // sequence table
  m.i32(172, 1);    // sequence groups
  m.i32(176, 656);  // sequence-group table
  m.i32(180, 1);    // texture count
  m.i32(184, 840);  // texture table
  m.i32(192, 1);    // skin references
  m.i32(196, 1);    // skin families
  m.i32(200, 920);  // skin table
  m.i32(204, 1);    // body parts
  m.i32(208, 924);  // body-part table
  // Bones, 112 bytes each, at 256.
  for (size_t bone = 256, index = 0; bone < 480; bone += 112, ++index) {
    m.text(bone, index ? "tip" : "root");
    m.i32(bone + 32, index ? 0 : -1);  // parent
    for (int c = 0; c < 6; ++c) {
      m.i32(bone + 40 + 4 * c, -1);    // no controller
      m.f32(bone + 88 + 4 * c, 1.0f);  // scale
    }
  }
  m.f32(368 + 64, 10);        // the tip's default x
  m.f32(368 + 88 + 4, 0.5f);  // the scale of the tip's y values
  // Sequence, 176 bytes, at 480.
  m.text(480, "wave");
  m.f32(480 + 32, 10);   // frames per second
  m.i32(480 + 56, 3);    // frame count
  m.i32(480 + 120, 1);   // blend count
  m.i32(480 + 124, 40);  // animation records, after the group's base
  m.i32(480 + 156, 0);   // group
  // Sequence group 0, 104 bytes, at 656: its base at 100.
  m.i32(656 + 100, 760);
  // Animation records at 760 + 40: 12 bytes per bone. The root keeps its defaults; the tip's y (channel 1)
  // values are 20 bytes after its record, at 832: one run of 3 valid values of 3.
  m.u16(812 + 2, 20);
  m.u8(832, 3);
  m.u8(833, 3);
  m.i16(834, 0);
  m.i16(836, 10);
  m.i16(838, 14);
  // Texture, 80 bytes, at 840.
  m.text(840, "hand.png");
  m.i32(840 + 64, 0);   // flags
  m.i32(840 + 68, 64);  // width
  m.i32(840 + 72, 32);  // height
  m.i16(920, 0);        // skin table: family 0, reference 0 is texture 0
  // Body part, 76 bytes, at 924.
  m.text(924, "body");
  m.i32(924 + 64, 1);     // submodels
  m.i32(924 + 68, 1);     // base
  m.i32(924 + 72, 1000);  // submodel table
  // Submodel, 112 bytes, at 1000.
  m.i32(1000 + 72, 1);      // meshes
  m.i32(1000 + 76, 1112);   // mesh table
  m.i32(1000 + 80, 3);      // vertices
  m.i32(1000 + 84, 1132);   // their bones
  m.i32(1000 + 88, 1136);   // their positions
  m.i32(1000 + 92, 3);      // normals
  m.i32(1000 + 96, 1172);   // their bones
  m.i32(1000 + 100, 1176);  // their directions
  // Mesh, 20 bytes, at 1112.
  m.i32(1112, 1);         // triangles
  m.i32(1112 + 4, 1212);  // triangle commands
  m.i32(1112 + 8, 0);     // skin reference
  m.i32(1112 + 12, 3);    // normals
  // Vertex bones: the first on the root, the others on the tip; positions in their bones' space.
  m.u8(1132, 0);
  m.u8(1133, 1);
  m.u8(1134, 1);
  const float positions[3][3] = {{1, 2, 3}, {0, 0, 0}, {0, 0, 4}};
  for (int v = 0; v < 3; ++v)
    for (int c = 0; c < 3; ++c) m.f32(1136 + 12 * v + 4 * c, positions[v][c]);
  for (int n = 0; n < 3; ++n) m.f32(1176 + 12 * n + 8, 1);  // normals (0, 0, 1) on the root
  // Triangle commands at 1212: a strip of 3 vertices (vertex, normal, s, t), then the end.
  m.i16(1212, 3);
  const int16_t strip[3][4] = {{0, 0, 0, 0}, {1, 1, 64, 0}, {2, 2, 32, 32}};
  for (int v = 0; v < 3; ++v)
    for (int k = 0; k < 4; ++k) m.i16(1214 + 8 * v + 2 * k, strip[v][k]);
  m.i16(1238, 0);
  return m.bytes();
}

std::vector<std::string> gBound;
void recordBound(const char* name) {
  gBound.push_back(name);
}

class ModelLayout : public testing::ModelStoreTest {
 protected:
  void SetUp() override {
    ModelStoreTest::SetUp();
    files.add("hand.mdl", handWrittenModel());
    gBound.clear();
    setBoundTextureHook(recordBound);
  }
  void TearDown() override {
    setBoundTextureHook(nullptr);
    ModelStoreTest::TearDown();
  }
  // The strip's one triangle as drawn: (vertex 1, vertex 2, vertex 0).
  std::vector<WorldVertex> drawn(SkinnedModel& m) {
    device.clearRecord();
    m.draw(device, cache);
    std::vector<WorldVertex> out;
    for (const gfx::DrawRecord& d : device.draws())
      for (uint32_t i = 0; i < d.vertexCount(); ++i) out.push_back(d.vertex<WorldVertex>(i));
    return out;
  }

  gfx::RecordingDevice device;
  SimpleModelTextureCache cache{"", nullptr};
};

TEST_F(ModelLayout, AFileWrittenAtTheLiteralOffsetsReadsAnimatesAndDraws) {
  SkinnedModel m("hand.mdl", {}, &device);
  ASSERT_TRUE(m.loaded());
  m.play("wave");
  EXPECT_STREQ(m.animationName(), "wave");
  EXPECT_EQ(m.frameCount(), 3);
  m.advance(0.1f);  // one frame at 10 frames a second
  EXPECT_FLOAT_EQ(m.currentFrame(), 1);
  EXPECT_EQ(m.shownSubmodel(0), 0);

  m.setCurrentFrame(0);
  std::vector<WorldVertex> v = drawn(m);
  ASSERT_EQ(v.size(), 3u);
  // Drawn positions mirror y. Vertex 1 sits on the tip, 10 along x; vertex 0 on the root at (1, 2, 3).
  EXPECT_FLOAT_EQ(v[0].x, 10);
  EXPECT_FLOAT_EQ(v[0].y, 0);
  EXPECT_FLOAT_EQ(v[2].x, 1);
  EXPECT_FLOAT_EQ(v[2].y, -2);
  EXPECT_FLOAT_EQ(v[2].z, 3);
  EXPECT_FLOAT_EQ(v[1].z, 4);
  // Texels over the texture's 64 x 32.
  EXPECT_FLOAT_EQ(v[0].u, 1);
  EXPECT_FLOAT_EQ(v[0].v, 0);
  EXPECT_FLOAT_EQ(v[1].u, 0.5f);
  EXPECT_FLOAT_EQ(v[1].v, 1);
  ASSERT_FALSE(gBound.empty());
  EXPECT_EQ(gBound.back(), "hand.png");

  // Frames 1 and 2 lift the tip by 10 and 14 values of scale 0.5.
  m.setCurrentFrame(1);
  EXPECT_FLOAT_EQ(drawn(m)[0].y, -5);
  m.setCurrentFrame(1.5f);
  EXPECT_FLOAT_EQ(drawn(m)[0].y, -6);
}

}  // namespace
}  // namespace floeplay
