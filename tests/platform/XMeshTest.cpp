/*
 * Reads text X files, from fixtures and from strings in the tests, and checks the merged mesh that
 * comes out: vertices split by normal, faces grouped into one subset per material, and frame
 * transforms applied to the points. Malformed input must give an error kind, a message and an
 * empty mesh. The fixture tests go through loadXFile and the string tests through readXFile, so
 * only the first group depends on the disk. The last test calls computeNormals on a mesh built by
 * hand.
 */
#include "platform/xfile/XMesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <tuple>

namespace floeplay::xfile {
namespace {

bool read(const std::string& text, XMesh* mesh, XLoadError* error) {
  return readXFile(text.data(), text.size(), mesh, error);
}

// EXPECT is used because ASSERT works only in functions that return void. After a failed load the
// caller still gets the mesh and goes on, so callers check the sizes before they index into it.
XMesh loadFixture(const char* name) {
  XMesh mesh;
  XLoadError error;
  EXPECT_TRUE(loadXFile(std::string(FLOEPLAY_FIXTURES "/readers/") + name, &mesh, &error)) << error.message;
  return mesh;
}

// The index counts places in the index buffer, three per face, and not vertices. position(m, 3) is
// therefore the first corner of the second face, whatever vertex that corner uses.
std::tuple<float, float, float> position(const XMesh& m, uint32_t index) {
  const gfx::MeshVertex& v = m.vertices[m.indices[index]];
  return {v.x, v.y, v.z};
}

TEST(XMeshTest, CubeSplitsCornersByNormalAndSortsByMaterial) {
  XMesh mesh = loadFixture("cube.x");
  EXPECT_EQ(mesh.vertices.size(), 24u);  // 8 corners, each on three faces with their own normals
  EXPECT_EQ(mesh.faceCount(), 12u);
  ASSERT_EQ(mesh.subsets.size(), 2u);
  ASSERT_EQ(mesh.materials.size(), 2u);
  EXPECT_EQ(mesh.materials[0].material.diffuse, (gfx::ColorValue{1, 0, 0, 1}));
  EXPECT_EQ(mesh.materials[0].material.power, 8.0f);
  EXPECT_EQ(mesh.materials[0].material.specular, (gfx::ColorValue{0.5f, 0.5f, 0.5f, 1}));
  EXPECT_TRUE(mesh.materials[0].texture.empty());
  EXPECT_EQ(mesh.materials[1].texture, "ice.png");
  EXPECT_EQ(mesh.materials[1].material.diffuse.a, 0.5f);
  EXPECT_EQ(mesh.materials[1].material.emissive, (gfx::ColorValue{0.1f, 0.2f, 0.3f, 1}));

  // Faces 0, 2, 4 of the file (normals -z, -x, +y) are material 0; 1, 3, 5 are material 1.
  EXPECT_EQ(mesh.subsets[0].faceStart, 0u);
  EXPECT_EQ(mesh.subsets[0].faceCount, 6u);
  EXPECT_EQ(mesh.subsets[1].faceStart, 6u);
  EXPECT_EQ(mesh.subsets[1].faceCount, 6u);
  for (int s = 0; s < 2; ++s) {
    const XSubset& sub = mesh.subsets[s];
    std::set<std::tuple<float, float, float>> normals;
    // Subset ranges count faces, so they are multiplied by 3 to reach the indices: subset 1 starts
    // at face 6 and covers indices 18 to 35. Each index must also fall into the subset's own
    // vertex range.
    for (uint32_t i = sub.faceStart * 3; i < (sub.faceStart + sub.faceCount) * 3; ++i) {
      const uint16_t v = mesh.indices[i];
      EXPECT_GE(v, sub.vertexStart);
      EXPECT_LT(v, sub.vertexStart + sub.vertexCount);
      normals.insert({mesh.vertices[v].nx, mesh.vertices[v].ny, mesh.vertices[v].nz});
    }
    // The set folds repeated normals together, so the 18 corners of a subset leave three values,
    // one for each of its cube faces. A face sorted into the wrong subset would change both sets.
    const std::set<std::tuple<float, float, float>> expected =
        s == 0 ? std::set<std::tuple<float, float, float>>{{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}}
               : std::set<std::tuple<float, float, float>>{{0, 0, 1}, {1, 0, 0}, {0, -1, 0}};
    EXPECT_EQ(normals, expected) << "subset " << s;
  }
  // The front face (first in the file) keeps its corners, winding and texture coordinates.
  EXPECT_EQ(position(mesh, 0), std::make_tuple(-1.f, -1.f, -1.f));
  EXPECT_EQ(position(mesh, 1), std::make_tuple(-1.f, 1.f, -1.f));
  EXPECT_EQ(position(mesh, 2), std::make_tuple(1.f, 1.f, -1.f));
  EXPECT_EQ(mesh.vertices[mesh.indices[2]].u, 1.0f);
  EXPECT_EQ(mesh.vertices[mesh.indices[2]].v, 0.0f);

  // Recomputed normals agree with the file's: split corners keep faceted faces, and clockwise faces face out.
  XMesh recomputed = mesh;
  // The work is done on a copy, so that mesh keeps the normals from the file as the values to
  // compare with.
  computeNormals(recomputed);
  for (size_t i = 0; i < mesh.vertices.size(); ++i) {
    EXPECT_NEAR(recomputed.vertices[i].nx, mesh.vertices[i].nx, 1e-6) << i;
    EXPECT_NEAR(recomputed.vertices[i].ny, mesh.vertices[i].ny, 1e-6) << i;
    EXPECT_NEAR(recomputed.vertices[i].nz, mesh.vertices[i].nz, 1e-6) << i;
  }
}

TEST(XMeshTest, FramesTransformAndMeshesMerge) {
  XMesh mesh = loadFixture("frames.x");
  // Triangle (material Ice), then the pentagon's materials Blue (unused) and Ice.
  ASSERT_EQ(mesh.materials.size(), 3u);
  ASSERT_EQ(mesh.subsets.size(), 3u);
  EXPECT_EQ(mesh.materials[0].texture, "floe.tga");
  EXPECT_EQ(mesh.materials[1].material.diffuse, (gfx::ColorValue{0, 0, 1, 1}));
  EXPECT_EQ(mesh.materials[2].texture, "floe.tga");
  EXPECT_EQ(mesh.subsets[0].faceCount, 1u);
  // A material without faces still gets its own, empty subset. Here that keeps subset i matched to
  // material i; dropping it would shift Ice from 2 to 1.
  EXPECT_EQ(mesh.subsets[1].faceCount, 0u);
  EXPECT_EQ(mesh.subsets[2].faceCount, 3u);
  EXPECT_EQ(mesh.faceCount(), 4u);
  // The triangle brings 3 vertices and the pentagon 5. The fan reuses the pentagon's corners, so
  // its three faces add no vertices.
  EXPECT_EQ(mesh.vertices.size(), 8u);

  // The child's scale 2 comes first, then the parent's move by 10 along x.
  EXPECT_EQ(position(mesh, 0), std::make_tuple(10.f, 0.f, 0.f));
  EXPECT_EQ(position(mesh, 1), std::make_tuple(10.f, 2.f, 0.f));
  // The order shows in this corner: x = 1 scaled by 2 and then moved gives 1 x 2 + 10 = 12, while
  // moving first would give (1 + 10) x 2 = 22.
  EXPECT_EQ(position(mesh, 2), std::make_tuple(12.f, 0.f, 0.f));

  // The pentagon is a fan around its first corner: (0 1 2) (0 2 3) (0 3 4).
  const float px[5] = {0, 0, 1, 2, 2}, py[5] = {0, 1, 1.5f, 1, 0};
  const int fan[9] = {0, 1, 2, 0, 2, 3, 0, 3, 4};
  for (int i = 0; i < 9; ++i) {
    // The triangle takes indices 0 to 2, so the pentagon's fan begins at index 3.
    EXPECT_EQ(position(mesh, 3 + i), std::make_tuple(px[fan[i]], py[fan[i]], 5.f)) << i;
  }
}

TEST(XMeshTest, TransformedNormalsStayPerpendicular) {
  // A frame squashing y by 4: a slanted face's normal goes through the inverse transpose.
  const std::string text = R"(xof 0303txt 0064
Frame F { FrameTransformMatrix { 1,0,0,0, 0,0.25,0,0, 0,0,1,0, 0,0,0,1;; }
Mesh { 3; 0;0;0;, 0;1;0;, 1;0;0;; 1; 3;0,1,2;;
  MeshNormals { 1; 0.0;0.0;-1.0;; 1; 3;0,0,0;; } } })";
  XMesh mesh;
  XLoadError error;
  ASSERT_TRUE(read(text, &mesh, &error)) << error.message;
  // The inverse transpose of this matrix scales y by 4 and leaves z alone, so (0, 0, -1) comes
  // through unchanged.
  EXPECT_NEAR(mesh.vertices[0].nz, -1.0f, 1e-6);
  EXPECT_EQ(mesh.vertices[1].y, 0.25f);
  ASSERT_EQ(mesh.materials.size(), 1u);  // a mesh without a list gets one plain material
  EXPECT_EQ(mesh.materials[0].material.diffuse, (gfx::ColorValue{1, 1, 1, 1}));
}

TEST(XMeshTest, MalformedFilesFail) {
  const std::string h = "xof 0302txt 0032\n";
  // The mesh is left open on purpose of the cases below: each one can append child blocks and then
  // write the closing brace itself. The "missing close" case uses the text just as it stands.
  const std::string tri = "Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; ";
  struct Case {
    const char* what;
    std::string text;
    XFileError kind;
  };
  // A header that names binary or compressed data is Unsupported, and the other cases are
  // Malformed. Many of them miss by the smallest step, to pin down the limits: corner index 3 in a
  // mesh of 3 vertices, normal index 1 with a single normal, 2 texture coordinates for 3 vertices.
  // The two huge counts instead promise far more data than the text holds.
  const Case cases[] = {
      {"binary", "xof 0302bin 0032", XFileError::Unsupported},
      {"zip compressed text", "xof 0303tzip0032MSCI", XFileError::Unsupported},
      {"zip compressed binary", "xof 0303bzip0032", XFileError::Unsupported},
      {"empty", "", XFileError::Malformed},
      {"not an X file", "hello world, this is text", XFileError::Malformed},
      {"unknown version", "xof 0201txt 0032 Mesh{}", XFileError::Malformed},
      {"no mesh", h + "template Mesh { <3D82AB44-62DA-11CF-AB39-0020AF71E433> DWORD n; }", XFileError::Malformed},
      {"truncated", h + "Mesh { 3; 0;0;0;, 1;0;0;", XFileError::Malformed},
      {"missing close", h + tri, XFileError::Malformed},
      {"bad token", h + "Mesh { 3; 0;0;0;, 1;zero;0;, 0;1;0;; 1; 3;0,1,2;; }", XFileError::Malformed},
      {"stray character", h + tri + "@ }", XFileError::Malformed},
      {"float count", h + "Mesh { 3.5; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; }", XFileError::Malformed},
      {"absurd count", h + "Mesh { 4000000000; 0;0;0;; }", XFileError::Malformed},
      {"count past the file", h + "Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 900; 3;0,1,2;; }", XFileError::Malformed},
      {"index out of range", h + "Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,3;; }", XFileError::Malformed},
      {"two-corner face", h + "Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 2;0,1;; }", XFileError::Malformed},
      {"normal faces differ", h + tri + "MeshNormals { 1; 0;0;1;; 2; 3;0,0,0;, 3;0,0,0;; } }", XFileError::Malformed},
      {"normal corners differ", h + tri + "MeshNormals { 1; 0;0;1;; 1; 4;0,0,0,0;; } }", XFileError::Malformed},
      {"normal index out of range", h + tri + "MeshNormals { 1; 0;0;1;; 1; 3;0,1,0;; } }", XFileError::Malformed},
      {"texture coordinates short", h + tri + "MeshTextureCoords { 2; 0;0;, 1;1;; } }", XFileError::Malformed},
      {"material index out of range",
       h + tri + "MeshMaterialList { 1; 1; 1;; Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; } } }", XFileError::Malformed},
      {"material count differs", h + tri + "MeshMaterialList { 2; 1; 0;; Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; } } }",
       XFileError::Malformed},
      {"material values short", h + tri + "MeshMaterialList { 1; 1; 0;; Material { 1;1;1;1;; 0; } } }",
       XFileError::Malformed},
      {"unknown material", h + tri + "MeshMaterialList { 1; 1; 0;; { Nowhere } } }", XFileError::Malformed},
      {"texture name not a string",
       h + tri + "MeshMaterialList { 1; 1; 0;; Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; TextureFilename { ice; } } } }",
       XFileError::Malformed},
      {"unterminated string",
       h + tri +
           "MeshMaterialList { 1; 1; 0;; Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; TextureFilename { \"ice.png; } } } }",
       XFileError::Malformed},
      {"unterminated unknown object", h + "AnimationSet { Animation { { Frame1 } ", XFileError::Malformed},
      {"number out of float range", h + "Mesh { 3; 0;0;0;, 1e99;0;0;, 0;1;0;; 1; 3;0,1,2;; }", XFileError::Malformed},
      {"frames nested too deeply",
       h + std::string(600, ' ') +
           [] {
             std::string s;
             for (int i = 0; i < 200; ++i) s += "Frame { ";
             return s;
           }(),
       XFileError::Malformed},
  };
  for (const Case& c : cases) {
    // Mesh and error are new for each case, so a kind or message from the case before cannot make
    // this one pass.
    XMesh mesh;
    XLoadError error;
    EXPECT_FALSE(read(c.text, &mesh, &error)) << c.what;
    EXPECT_EQ(error.kind, c.kind) << c.what;
    EXPECT_FALSE(error.message.empty()) << c.what;
    // A failed read must not hand over part of a mesh, even when the error comes after all
    // vertices were read, as with a bad material list.
    EXPECT_TRUE(mesh.vertices.empty()) << c.what;
  }
}

TEST(XMeshTest, TolerantOfCommentsSeparatorsAndUnknownObjects) {
  const std::string text = R"(xof 0303txt 0032
# a comment
template FVFData { <B6E70A0E-8EF9-4e83-94AD-ECC8B0C04897> DWORD dwFVF; DWORD nDWords; array DWORD data[nDWords]; }
Mesh Quad { // the values with every separator style exporters write
 4; 0;0;0;, 1;0;0;, 1;1;0;, 0;1;0;;
 1; 4; 0, 1, 2, 3;;
 DeclData { 1; 0;0;0;0;; 2; 1, 2; }
 MeshMaterialList { 1; 1; 0; Material Named { 0.5; 0.5; 0.5; 1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; } }
}
Mesh Again { 3; 0;0;1;, 1;0;1;, 0;1;1;; 1; 3;0,1,2;; MeshMaterialList { 1; 1; 0;; { Named } } }
)";
  XMesh mesh;
  XLoadError error;
  ASSERT_TRUE(read(text, &mesh, &error)) << error.message;
  // The four-cornered face of Quad becomes 4 - 2 = 2 triangles, and Again adds 1.
  EXPECT_EQ(mesh.faceCount(), 3u);
  // Named is defined inside Quad, yet Again can refer to it, so names reach beyond the mesh that
  // defines them. The reference adds an entry of its own: one material per mesh makes two.
  ASSERT_EQ(mesh.materials.size(), 2u);
  EXPECT_EQ(mesh.materials[1].material.diffuse, (gfx::ColorValue{0.5f, 0.5f, 0.5f, 1}));
}

// Needs at least 3 vertices. The points zigzag between z = 0 and z = 1 while x grows, so no
// triangle collapses to a line. Five vertices give 5 - 2 = 3 triangles: (0 1 2) (1 2 3) (2 3 4).
std::string stripMesh(int vertices) {
  // A strip of triangles (i, i+1, i+2) that uses every vertex.
  std::string s = "xof 0303txt 0032\nMesh {\n" + std::to_string(vertices) + ";\n";
  for (int i = 0; i < vertices; ++i) s += std::to_string(i) + ";0;" + std::to_string(i % 2) + ";,\n";
  s += std::to_string(vertices - 2) + ";\n";
  for (int i = 0; i + 2 < vertices; ++i) {
    s += "3;" + std::to_string(i) + "," + std::to_string(i + 1) + "," + std::to_string(i + 2) + ";,\n";
  }
  return s + "}\n";
}

TEST(XMeshTest, VertexLimitOfSixteenBitIndices) {
  XMesh mesh;
  XLoadError error;
  EXPECT_TRUE(read(stripMesh(int(kMaxMeshVertices)), &mesh, &error)) << error.message;
  EXPECT_EQ(mesh.vertices.size(), kMaxMeshVertices);
  // The last triangle ends on the last vertex, so 65534 fixes the limit at 65535 vertices,
  // numbered from 0. Index 65535 would still fit into 16 bits but is kept out, and one vertex more
  // makes the read fail.
  EXPECT_EQ(mesh.indices.back(), 65534);
  EXPECT_FALSE(read(stripMesh(int(kMaxMeshVertices) + 1), &mesh, &error));
  EXPECT_EQ(error.kind, XFileError::Malformed);
}

TEST(XMeshTest, MissingFileCannotBeRead) {
  XMesh mesh;
  XLoadError error;
  EXPECT_FALSE(loadXFile(FLOEPLAY_FIXTURES "/readers/no_such_mesh.x", &mesh, &error));
  // A file that cannot be opened has its own error kind, so a caller can tell it from a file with
  // bad contents.
  EXPECT_EQ(error.kind, XFileError::CannotRead);
}

TEST(XMeshTest, ComputeNormalsWeighsByArea) {
  // Two faces meet at vertex 0: a large one facing -z and a small one facing -x.
  XMesh mesh;
  // Each vertex lists position, normal and texture coordinates, with the normals at zero so that
  // the results can come only from computeNormals.
  mesh.vertices = {{0, 0, 0, 0, 0, 0, 0, 0}, {0, 3, 0, 0, 0, 0, 0, 0}, {3, 0, 0, 0, 0, 0, 0, 0},
                   {0, 1, 0, 0, 0, 0, 0, 0}, {0, 0, 1, 0, 0, 0, 0, 0}, {5, 5, 5, 0, 0, 0, 0, 0}};
  mesh.indices = {0, 1, 2, 0, 4, 3};
  computeNormals(mesh);
  const gfx::MeshVertex& v = mesh.vertices[0];
  // The cross product of a face's edges grows with its area: legs of 3 give (0, 0, -9) and legs of
  // 1 give (-1, 0, 0). Their sum (-1, 0, -9) has length sqrt(1 + 81), hence the 82. Normalizing
  // each face first would give both the same weight.
  EXPECT_NEAR(v.nx, -1 / std::sqrt(82.f), 1e-5);  // weights 9 (-z) and 1 (-x)
  EXPECT_NEAR(v.nz, -9 / std::sqrt(82.f), 1e-5);
  // No face adds to this vertex, so its sum has length zero. Dividing by that length would give
  // NaN, which fails this comparison.
  EXPECT_EQ(mesh.vertices[5].nx, 0);  // unused vertex
}

}  // namespace
}  // namespace floeplay::xfile
