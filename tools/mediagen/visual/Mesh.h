// A small mesh builder (lofts, blobs, prisms, fir tiers, transforms, normals) and the text X-file writer.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "visual/Image.h"

namespace floeplay::mediagen {

struct V3 {
  float x = 0, y = 0, z = 0;
};
inline V3 operator+(V3 a, V3 b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline V3 operator-(V3 a, V3 b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline V3 operator*(V3 a, float s) {
  return {a.x * s, a.y * s, a.z * s};
}
inline float dot(V3 a, V3 b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline V3 cross(V3 a, V3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float length(V3 a) {
  return std::sqrt(dot(a, a));
}
inline V3 normalized(V3 a) {
  float l = length(a);
  return l > 1e-8f ? a * (1.0f / l) : V3{0, 1, 0};
}

// Row-vector affine transform: p' = p · M (3 × 3 part, then translation).
struct Xform {
  float m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  V3 t;
  V3 apply(V3 p) const {
    return {p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0] + t.x, p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1] + t.y,
            p.x * m[0][2] + p.y * m[1][2] + p.z * m[2][2] + t.z};
  }
  static Xform translate(V3 t);
  static Xform scale(V3 s);
  static Xform rotateX(float a);
  static Xform rotateY(float a);
  static Xform rotateZ(float a);
  Xform then(const Xform& next) const;  // this, followed by next
};

struct Vertex {
  V3 p, n;
  float u = 0, v = 0;
};

struct Material {
  Rgba diffuse = rgba(1, 1, 1, 1);
  float power = 0;
  Rgba specular = rgba(0, 0, 0);
  Rgba emissive = rgba(0, 0, 0);
  std::string texture;  // file name beside the X file
};

struct Mesh {
  std::vector<Vertex> vertices;
  std::vector<std::array<uint32_t, 3>> triangles;  // clockwise seen from the front (left-handed)
  std::vector<uint32_t> triangleMaterial;
  std::vector<Material> materials;

  uint32_t addMaterial(const Material& m);
  // Appends `part` moved by `xf`, its triangles using material `material`.
  void append(const Mesh& part, const Xform& xf, uint32_t material);
  // Normals as the loader computes them: the area-weighted mean of the faces around each vertex.
  void computeNormals();
  // Every triangle gets its own three vertices (crisp facets).
  void unweld();
};

// A ring of a loft: centre (cx, cy) at depth z, radii rx, ry; all rings have the same number of points.
struct Ring {
  float z, cx, cy, rx, ry;
};
// Surface through the rings along +z; angle 0 at the top (+y), going toward +x. u runs 0 at the top to uScale at
// the bottom and back (mirrored), so the seam is shared; v is 0 at the first ring and vScale at the last.
// A ring of zero radius becomes a single pole vertex. The shape is closed around, faces outward.
Mesh loft(const std::vector<Ring>& rings, int segments, float uScale = 1, float vScale = 1,
          const std::function<float(int ring, float angle)>& radial = nullptr);
// A closed blob: unit sphere directions d scaled by radius(d), then by `scale`.
Mesh blob(int slices, int stacks, V3 scale, const std::function<float(V3)>& radius, float uScale = 1, float vScale = 1);
// Convex outline in the x-z plane (clockwise seen from above), extruded from y0 to y1, flat faces.
Mesh prism(const std::vector<std::array<float, 2>>& outline, float y0, float y1, float uvScale);
Mesh box(V3 lo, V3 hi, float uvScale);

bool writeXFile(const std::filesystem::path& path, const Mesh& mesh, const char* name);

}  // namespace floeplay::mediagen
