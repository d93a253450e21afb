/*
 * Builds triangle meshes from parametric shapes and prints them as text X files. loft and blob
 * supply position and texture functions to gridSurface, which welds the points into a closed grid;
 * prism and box emit separate triangles instead. A finished part goes through Mesh::append, which
 * moves it with an Xform and renumbers it into a larger mesh. Normals are not carried through
 * transforms, so computeNormals has to run after the last append or unweld and before writeXFile,
 * which prints the arrays as they stand.
 */
#include "visual/Mesh.h"

#include <cstdio>

namespace floeplay::mediagen {

Xform Xform::translate(V3 t) {
  Xform x;
  x.t = t;
  return x;
}
// Only the diagonal is set; a negative factor mirrors the part, which append detects by the
// determinant.
Xform Xform::scale(V3 s) {
  Xform x;
  x.m[0][0] = s.x;
  x.m[1][1] = s.y;
  x.m[2][2] = s.z;
  return x;
}
// With row vectors the matrix rows are the images of the axes: a positive angle turns +y toward
// +z.
Xform Xform::rotateX(float a) {
  Xform x;
  float c = std::cos(a), s = std::sin(a);
  x.m[1][1] = c;
  x.m[1][2] = s;
  x.m[2][1] = -s;
  x.m[2][2] = c;
  return x;
}
// A positive angle turns +z toward +x, and so +x toward −z; bar in Meshes.cpp negates d.z in its
// heading for this reason.
Xform Xform::rotateY(float a) {
  Xform x;
  float c = std::cos(a), s = std::sin(a);
  x.m[0][0] = c;
  x.m[0][2] = -s;
  x.m[2][0] = s;
  x.m[2][2] = c;
  return x;
}
// A positive angle turns +x toward +y.
Xform Xform::rotateZ(float a) {
  Xform x;
  float c = std::cos(a), s = std::sin(a);
  x.m[0][0] = c;
  x.m[0][1] = s;
  x.m[1][0] = -s;
  x.m[1][1] = c;
  return x;
}
// The matrix product keeps this transform on the left because points are row vectors. Order
// matters: scaling by 2 and then moving by 1 takes x = 3 to 7, the other way round to 8.
Xform Xform::then(const Xform& n) const {
  Xform r;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r.m[i][j] = m[i][0] * n.m[0][j] + m[i][1] * n.m[1][j] + m[i][2] * n.m[2][j];
  // The old translation is itself a point that the next transform moves, so it goes through all of
  // n, including n's own translation.
  r.t = n.apply(t);
  return r;
}

// Materials are matched by texture name alone. A second one with the same texture but other
// colours gets the first one's index and its colours are dropped; untextured materials likewise
// share one slot.
uint32_t Mesh::addMaterial(const Material& m) {
  for (uint32_t i = 0; i < materials.size(); ++i)
    if (materials[i].texture == m.texture) return i;
  materials.push_back(m);
  return uint32_t(materials.size() - 1);
}

// The part's own materials and material indices are ignored; `material` must index this mesh's
// list. Vertex normals are copied unturned and stay stale until computeNormals runs.
void Mesh::append(const Mesh& part, const Xform& xf, uint32_t material) {
  // Taken before any vertex is added, so the part's index 0 lands on the first new vertex.
  uint32_t base = uint32_t(vertices.size());
  float det = xf.m[0][0] * (xf.m[1][1] * xf.m[2][2] - xf.m[1][2] * xf.m[2][1]) -
              xf.m[0][1] * (xf.m[1][0] * xf.m[2][2] - xf.m[1][2] * xf.m[2][0]) +
              xf.m[0][2] * (xf.m[1][0] * xf.m[2][1] - xf.m[1][1] * xf.m[2][0]);
  for (Vertex v : part.vertices) {
    v.p = xf.apply(v.p);
    vertices.push_back(v);
  }
  for (auto t : part.triangles) {
    if (det < 0) std::swap(t[1], t[2]);  // a mirroring transform turns the faces inside out
    triangles.push_back({t[0] + base, t[1] + base, t[2] + base});
    triangleMaterial.push_back(material);
  }
}

// Welded vertices blend the faces around them, while vertices owned by one triangle get that
// face's flat normal. A vertex with no faces, or whose faces cancel out, ends up with (0, 1, 0)
// from normalized.
void Mesh::computeNormals() {
  for (Vertex& v : vertices) v.n = {};
  for (const auto& t : triangles) {
    V3 a = vertices[t[0]].p, b = vertices[t[1]].p, c = vertices[t[2]].p;
    // Left unnormalised on purpose of the sum: its length is twice the triangle's area, which
    // gives the weighting.
    V3 n = cross(b - a, c - a);
    for (uint32_t i : t) vertices[i].n = vertices[i].n + n;
  }
  for (Vertex& v : vertices) v.n = normalized(v.n);
}

// Triangle order and count stay the same, so triangleMaterial remains valid. The copies keep their
// old smooth normals, so facets appear only after a following computeNormals.
void Mesh::unweld() {
  std::vector<Vertex> out;
  out.reserve(triangles.size() * 3);
  for (auto& t : triangles) {
    // The index is rewritten in place while positions are still read from the old array, which is
    // why `vertices` is replaced only after the loop.
    for (uint32_t& i : t) {
      out.push_back(vertices[i]);
      i = uint32_t(out.size() - 1);
    }
  }
  vertices = std::move(out);
}

namespace {

// Grid of rings × segments with wrap-around columns; rings whose points all coincide become a pole.
Mesh gridSurface(int rings, int segments, const std::function<V3(int, int)>& pos,
                 const std::function<std::array<float, 2>(int, int)>& uv) {
  Mesh m;
  std::vector<std::vector<uint32_t>> index(rings, std::vector<uint32_t>(segments));
  for (int i = 0; i < rings; ++i) {
    V3 p0 = pos(i, 0);
    bool pole = true;
    // The tolerance absorbs rounding: blob's last ring uses the sine of a rounded pi, which is not
    // exactly zero.
    for (int j = 1; j < segments && pole; ++j) pole = length(pos(i, j) - p0) < 1e-5f;
    for (int j = 0; j < segments; ++j) {
      if (pole && j > 0) {
        index[i][j] = index[i][0];
        continue;
      }
      Vertex v;
      v.p = pole ? p0 : pos(i, j);
      // A pole has one vertex for all columns, so it takes the texture coordinate of the middle
      // column.
      auto t = uv(i, pole ? segments / 2 : j);
      v.u = t[0];
      v.v = t[1];
      index[i][j] = uint32_t(m.vertices.size());
      m.vertices.push_back(v);
    }
  }
  for (int i = 0; i + 1 < rings; ++i)
    for (int j = 0; j < segments; ++j) {
      // The last column joins back to column 0 without a duplicate seam vertex, so the texture
      // function has to meet itself there.
      int k = (j + 1) % segments;
      uint32_t a = index[i][j], b = index[i][k], c = index[i + 1][j], d = index[i + 1][k];
      // Next to a pole two corners share an index, and the triangle that would collapse is
      // skipped. With 60 segments a normal band gives 120 triangles, a band at a pole 60.
      if (a != b) m.triangles.push_back({a, c, b});
      if (c != d) m.triangles.push_back({b, c, d});
    }
  m.triangleMaterial.assign(m.triangles.size(), 0);
  m.computeNormals();
  return m;
}

// With 8 segments and uScale 1, u is 0 at column 0, 1 at column 4 and 0.25 at column 7, then
// returns to 0 at the shared seam.
float mirroredU(int j, int segments, float uScale) {
  return uScale * (1.0f - std::fabs(1.0f - 2.0f * float(j) / float(segments)));
}

}  // namespace

// Needs at least one ring, since arc.back() is read unconditionally.
Mesh loft(const std::vector<Ring>& rings, int segments, float uScale, float vScale,
          const std::function<float(int, float)>& radial) {
  std::vector<float> arc(rings.size(), 0);
  for (size_t i = 1; i < rings.size(); ++i) {
    // v follows the length along the profile, not z, so flat end caps get their share of texture.
    // A step of 3 in z with both radii growing by 4 counts as 5; shifts of the ring centre are not
    // counted.
    float dz = rings[i].z - rings[i - 1].z, dr = (rings[i].rx + rings[i].ry - rings[i - 1].rx - rings[i - 1].ry) * 0.5f;
    arc[i] = arc[i - 1] + std::sqrt(dz * dz + dr * dr);
  }
  // Keeps the division for v finite when the rings all coincide.
  float total = std::max(arc.back(), 1e-6f);
  auto pos = [&](int i, int j) {
    const Ring& r = rings[i];
    float a = 6.2831853f * float(j) / float(segments);
    float k = radial ? radial(i, a) : 1.0f;
    return V3{r.cx + r.rx * k * std::sin(a), r.cy + r.ry * k * std::cos(a), r.z};
  };
  auto uv = [&](int i, int j) { return std::array<float, 2>{mirroredU(j, segments, uScale), arc[i] / total * vScale}; };
  return gridSurface(int(rings.size()), segments, pos, uv);
}

// Rings climb from the bottom pole (y = −1) to the top one, so v falls from vScale to 0. Column 0
// lies on the −z side. An empty radius function gives a plain ellipsoid.
Mesh blob(int slices, int stacks, V3 scale, const std::function<float(V3)>& radius, float uScale, float vScale) {
  auto dir = [&](int i, int j) {
    float phi = 3.14159265f * float(i) / float(stacks), th = 6.2831853f * float(j) / float(slices);
    V3 d{std::sin(phi) * std::sin(th), std::sin(phi) * std::cos(th), -std::cos(phi)};  // along +z ring by ring
    return V3{d.x, d.z, -d.y};                                                         // turned so +z is up
  };
  auto pos = [&](int i, int j) {
    V3 d = dir(i, j);
    float r = radius ? radius(d) : 1.0f;
    return V3{d.x * r * scale.x, d.y * r * scale.y, d.z * r * scale.z};
  };
  auto uv = [&](int i, int j) {
    return std::array<float, 2>{mirroredU(j, slices, uScale), (1.0f - float(i) / float(stacks)) * vScale};
  };
  return gridSurface(stacks + 1, slices, pos, uv);
}

// Both caps are fans from the first point, which is why the outline must be convex. Four points
// give 4 cap and 8 side triangles; each has its own vertices, so computeNormals yields flat faces.
Mesh prism(const std::vector<std::array<float, 2>>& outline, float y0, float y1, float uvScale) {
  Mesh m;
  V3 centre{};
  for (auto& p : outline) centre = centre + V3{p[0], 0, p[1]};
  centre = centre * (1.0f / float(outline.size()));
  centre.y = (y0 + y1) * 0.5f;
  auto addTri = [&](Vertex a, Vertex b, Vertex c, V3 outward) {
    uint32_t base = uint32_t(m.vertices.size());
    // Uses the same cross product as computeNormals, so the winding and the later normal both
    // point to `outward`, whichever way the outline runs.
    if (dot(cross(b.p - a.p, c.p - a.p), outward) < 0) std::swap(b, c);
    m.vertices.push_back(a);
    m.vertices.push_back(b);
    m.vertices.push_back(c);
    m.triangles.push_back({base, base + 1, base + 2});
  };
  auto vert = [&](float x, float y, float z, float u, float v) {
    Vertex r;
    r.p = {x, y, z};
    r.u = u * uvScale;
    r.v = v * uvScale;
    return r;
  };
  size_t n = outline.size();
  for (size_t i = 1; i + 1 < n; ++i) {
    const auto &a = outline[0], &b = outline[i], &c = outline[i + 1];
    addTri(vert(a[0], y1, a[1], a[0], a[1]), vert(b[0], y1, b[1], b[0], b[1]), vert(c[0], y1, c[1], c[0], c[1]),
           {0, 1, 0});
    addTri(vert(a[0], y0, a[1], a[0], a[1]), vert(b[0], y0, b[1], b[0], b[1]), vert(c[0], y0, c[1], c[0], c[1]),
           {0, -1, 0});
  }
  for (size_t i = 0; i < n; ++i) {
    const auto &a = outline[i], &b = outline[(i + 1) % n];
    V3 mid{(a[0] + b[0]) * 0.5f, centre.y, (a[1] + b[1]) * 0.5f};
    // Horizontal, because mid takes the centre's height; it need only lean to the outer side of
    // the edge, not be perpendicular to it.
    V3 out = mid - centre;
    // u restarts at 0 on each side and runs with the edge's length: an edge from (0, 0) to (3, 4)
    // at uvScale 0.2 spans 0 to 1.
    float la = 0, lb = std::hypot(b[0] - a[0], b[1] - a[1]);
    Vertex p = vert(a[0], y0, a[1], la, y0), q = vert(b[0], y0, b[1], lb, y0), r = vert(a[0], y1, a[1], la, y1),
           s = vert(b[0], y1, b[1], lb, y1);
    addTri(p, q, r, out);
    addTri(q, s, r, out);
  }
  m.triangleMaterial.assign(m.triangles.size(), 0);
  m.computeNormals();
  return m;
}

// lo.y must lie below hi.y, or the two caps would face inward; swapped x or z bounds do no harm,
// as prism orients the sides itself.
Mesh box(V3 lo, V3 hi, float uvScale) {
  return prism({{lo.x, lo.z}, {lo.x, hi.z}, {hi.x, hi.z}, {hi.x, lo.z}}, lo.y, hi.y, uvScale);
}

// Expects one triangleMaterial entry per triangle, each a valid index into materials. `name` is
// printed unquoted as an identifier, so it cannot contain spaces.
bool writeXFile(const std::filesystem::path& path, const Mesh& mesh, const char* name) {
  std::FILE* f = std::fopen(path.c_str(), "w");
  if (!f) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return false;
  }
  const size_t nv = mesh.vertices.size(), nt = mesh.triangles.size();
  std::fprintf(f, "xof 0303txt 0032\n\n");
  std::fprintf(f,
               "Frame %s_frame {\n FrameTransformMatrix {\n  1.000000,0.000000,0.000000,0.000000,\n"
               "  0.000000,1.000000,0.000000,0.000000,\n  0.000000,0.000000,1.000000,0.000000,\n"
               "  0.000000,0.000000,0.000000,1.000000;;\n }\n\n",
               name);
  std::fprintf(f, " Mesh %s {\n  %zu;\n", name, nv);
  for (size_t i = 0; i < nv; ++i) {
    const V3& p = mesh.vertices[i].p;
    // List items are separated by a comma and the last one closes with a semicolon; the same
    // pattern recurs in the lists below.
    std::fprintf(f, "  %.5f;%.5f;%.5f;%s\n", double(p.x), double(p.y), double(p.z), i + 1 < nv ? "," : ";");
  }
  std::fprintf(f, "  %zu;\n", nt);
  for (size_t i = 0; i < nt; ++i) {
    const auto& t = mesh.triangles[i];
    std::fprintf(f, "  3;%u,%u,%u;%s\n", t[0], t[1], t[2], i + 1 < nt ? "," : ";");
  }
  std::fprintf(f, "\n  MeshNormals {\n   %zu;\n", nv);
  for (size_t i = 0; i < nv; ++i) {
    const V3& n = mesh.vertices[i].n;
    std::fprintf(f, "   %.5f;%.5f;%.5f;%s\n", double(n.x), double(n.y), double(n.z), i + 1 < nv ? "," : ";");
  }
  // There is one normal per vertex, so the normal faces repeat the vertex indices unchanged.
  std::fprintf(f, "   %zu;\n", nt);
  for (size_t i = 0; i < nt; ++i) {
    const auto& t = mesh.triangles[i];
    std::fprintf(f, "   3;%u,%u,%u;%s\n", t[0], t[1], t[2], i + 1 < nt ? "," : ";");
  }
  std::fprintf(f, "  }\n\n  MeshTextureCoords {\n   %zu;\n", nv);
  for (size_t i = 0; i < nv; ++i)
    std::fprintf(f, "   %.5f;%.5f;%s\n", double(mesh.vertices[i].u), double(mesh.vertices[i].v),
                 i + 1 < nv ? "," : ";");
  std::fprintf(f, "  }\n\n  MeshMaterialList {\n   %zu;\n   %zu;\n", mesh.materials.size(), nt);
  for (size_t i = 0; i < nt; ++i) std::fprintf(f, "   %u%s\n", mesh.triangleMaterial[i], i + 1 < nt ? "," : ";");
  for (const Material& m : mesh.materials) {
    std::fprintf(f,
                 "\n   Material {\n    %.6f;%.6f;%.6f;%.6f;;\n    %.6f;\n    %.6f;%.6f;%.6f;;\n    %.6f;%.6f;%.6f;;\n",
                 double(m.diffuse.r), double(m.diffuse.g), double(m.diffuse.b), double(m.diffuse.a), double(m.power),
                 double(m.specular.r), double(m.specular.g), double(m.specular.b), double(m.emissive.r),
                 double(m.emissive.g), double(m.emissive.b));
    if (!m.texture.empty()) std::fprintf(f, "\n    TextureFilename {\n     \"%s\";\n    }\n", m.texture.c_str());
    std::fprintf(f, "   }\n");
  }
  std::fprintf(f, "  }\n }\n}\n");
  // fclose flushes what is still buffered, so a write error at that point is reported as failure.
  return std::fclose(f) == 0;
}

}  // namespace floeplay::mediagen
