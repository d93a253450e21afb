// The X-file meshes of the scene and the texture images beside them.
//
// The loader turns every file half a turn about y, so a file point (x, y, z) shows near (−x, y, −z) of its object.
// The floe group is drawn at the bear's feet with scale 2.3: a part that stands to the bear's right in the world
// stands at −x here. Aircraft point their nose toward −z.
#include <cmath>
#include <cstdio>
#include <string>

#include "visual/Image.h"
#include "visual/Mesh.h"
#include "visual/Noise.h"
#include "visual/VisualMedia.h"

namespace floeplay::mediagen {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kTau = 6.2831853071795f;

// The fir stands to the bear's right, a little behind him: world offset (90, 0, 30) at scale 2.3.
constexpr float kTreeX = -90.0f / 2.3f;
constexpr float kTreeZ = -30.0f / 2.3f;
constexpr int kTiers = 6;

// Maps a loft built along +z onto +y (a proper rotation, so faces keep their outside).
const Xform kZUp = [] {
  Xform x;
  x.m[0][0] = 1;
  x.m[0][1] = 0;
  x.m[0][2] = 0;
  x.m[1][0] = 0;
  x.m[1][1] = 0;
  x.m[1][2] = -1;
  x.m[2][0] = 0;
  x.m[2][1] = 1;
  x.m[2][2] = 0;
  return x;
}();

Material textured(const std::string& texture) {
  Material m;
  m.diffuse = rgba(1, 1, 1, 1);
  m.texture = texture;
  return m;
}

// v along the axis (z of the loft) from 0 at the first ring to 1 at the last.
void axialV(Mesh& m, float z0, float z1) {
  for (Vertex& v : m.vertices) v.v = (v.p.z - z0) / (z1 - z0);
}

bool saveTexture(const std::filesystem::path& folder, const std::string& name, const Image& img) {
  bool ok = writeTga(folder / name, img);
  if (!ok) std::fprintf(stderr, "cannot write %s\n", (folder / name).c_str());
  return ok;
}

template <typename F>
Image paint(int w, int h, F f) {
  Image img(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      Rgba c = f((x + 0.5f) / w, (y + 0.5f) / h);
      c.a = 1;
      img.at(x, y) = c;
    }
  return img;
}

// --- the fir ---------------------------------------------------------------------------------------------------

struct Tier {
  float bottom, top, radius, phase;
  int branches;
};

Tier tierAt(int i) {
  Tier t;
  t.bottom = 9.0f + i * 11.6f;
  t.top = t.bottom + 23.0f - i * 1.6f;
  t.radius = 24.5f - i * 3.45f;
  t.phase = i * 0.7f;
  t.branches = 13 - i;
  return t;
}

// How far out a branch tip reaches at angle a (0 between tips, 1 on a tip).
float tipAt(const Tier& t, float a) {
  return std::pow(0.5f + 0.5f * std::cos(t.branches * a + t.phase), 3.0f);
}
float droop(const Tier& t, float r) {
  float f = std::clamp((r / t.radius - 0.5f) / 0.62f, 0.0f, 1.0f);
  return 0.16f * t.radius * f * f;
}

// One tier of branches: a drooping skirt with ragged branch tips, closed underneath toward the trunk.
Mesh tierMesh(const Tier& t, float lift, float grow, float reach, bool cap, Rng& rng) {
  const float h = t.top - t.bottom, R = t.radius;
  std::vector<Ring> rings;
  if (!cap) {
    rings = {{t.bottom + 0.38f * h, 0, 0, 0, 0},
             {t.bottom + 0.10f * h, 0, 0, 0.55f * R, 0.55f * R},
             {t.bottom - 0.02f * h, 0, 0, 0.93f * R, 0.93f * R},
             {t.bottom + 0.03f * h, 0, 0, R, R},
             {t.bottom + 0.13f * h, 0, 0, 0.93f * R, 0.93f * R},
             {t.bottom + 0.42f * h, 0, 0, 0.58f * R, 0.58f * R},
             {t.bottom + 0.75f * h, 0, 0, 0.26f * R, 0.26f * R},
             {t.top, 0, 0, 0, 0}};
  } else {
    // A snow cap on the upper face, thick in the middle, reaching `reach` of the radius.
    float e = reach * R;
    auto surf = [&](float r) { return t.bottom + 0.13f * h + (t.top - t.bottom - 0.13f * h) * (1 - r / (0.93f * R)); };
    rings = {{surf(0.2f * e) - 1.5f, 0, 0, 0, 0},
             {surf(e * 0.9f) - 0.25f, 0, 0, e * 0.9f, e * 0.9f},
             {surf(e) - 0.35f - 0.2f * grow, 0, 0, e + 0.25f * grow, e + 0.25f * grow},
             {surf(e * 0.92f) + lift * 0.8f, 0, 0, e * 0.94f, e * 0.94f},
             {surf(e * 0.6f) + lift, 0, 0, e * 0.6f, e * 0.6f},
             {surf(e * 0.3f) + lift * 1.05f, 0, 0, e * 0.3f, e * 0.3f},
             {t.top + lift * 0.9f, 0, 0, 0, 0}};
  }
  uint32_t seed = uint32_t(rng.next());
  size_t nr = rings.size();
  Mesh m = loft(rings, 60, 3, 1, [&](int ring, float a) {
    float rimness = (ring == 0 || ring == int(nr) - 1) ? 0.0f : std::min(1.0f, rings[ring].rx / (0.8f * R));
    float n = gradientNoise(a * 6, float(ring), 0, 0, seed) * 0.06f;
    return 1.0f + rimness * rimness * (0.17f * tipAt(t, a) + n);
  });
  m = [&] {
    Mesh out;
    out.append(m, kZUp, 0);
    return out;
  }();
  for (Vertex& v : m.vertices) {
    float r = std::hypot(v.p.x, v.p.z);
    v.p.y -= droop(t, r);
  }
  m.computeNormals();
  return m;
}

Mesh trunkMesh() {
  std::vector<Ring> rings = {{-1.0f, 0, 0, 0, 0},       {-1.0f, 0, 0, 2.6f, 2.6f}, {2.0f, 0, 0, 2.3f, 2.3f},
                             {40.0f, 0, 0, 1.5f, 1.5f}, {72.0f, 0, 0, 0.5f, 0.5f}, {74.0f, 0, 0, 0, 0}};
  Mesh l = loft(rings, 16, 1, 6);
  Mesh m;
  m.append(l, kZUp, 0);
  m.computeNormals();
  return m;
}

// Stage 0 is the snow-laden fir, stage 4 the green one.
Mesh firMesh(int stage) {
  Mesh tree;
  uint32_t bark = tree.addMaterial(textured("bark.tga"));
  uint32_t needles = tree.addMaterial(textured("needles.tga"));
  uint32_t snow = tree.addMaterial(textured("snowcap.tga"));
  Xform at = Xform::translate({kTreeX, 0, kTreeZ});
  tree.append(trunkMesh(), at, bark);
  static constexpr float kReach[] = {1.06f, 0.82f, 0.6f, 0.36f, 0.0f};
  static constexpr float kLift[] = {2.0f, 1.3f, 0.9f, 0.55f, 0.0f};
  Rng rng(3000);
  for (int i = 0; i < kTiers; ++i) {
    Tier t = tierAt(i);
    tree.append(tierMesh(t, 0, 0, 0, false, rng), at, needles);
    if (kReach[stage] > 0) {
      float reach = std::min(1.06f, kReach[stage] + (stage > 0 ? 0.12f * (i / float(kTiers)) : 0.0f));
      tree.append(tierMesh(t, kLift[stage], stage == 0 ? 1.0f : 0.0f, reach, true, rng), at, snow);
    }
  }
  if (stage == 4) {
    // A gold star on the top.
    uint32_t gold = tree.addMaterial(textured("gold.tga"));
    Mesh star = blob(10, 8, {2.2f, 2.6f, 0.8f}, [](V3 d) {
      float a = std::atan2(d.x, d.y);
      return 0.45f + 0.55f * std::pow(0.5f + 0.5f * std::cos(5 * a), 2.0f);
    });
    Tier top = tierAt(kTiers - 1);
    star.unweld();
    star.computeNormals();
    tree.append(star, Xform::translate({kTreeX, top.top + 2.0f, kTreeZ}), gold);
  }
  tree.computeNormals();
  return tree;
}

// Where the decorations hang: at branch tips (toys) or between them on the rim (bulbs).
V3 rimPoint(const Tier& t, float a, float reachFactor, float below) {
  float r = t.radius * (1.0f + 0.17f * tipAt(t, a)) * reachFactor;
  float y = t.bottom + 0.03f * (t.top - t.bottom) - droop(t, r) - below;
  // Loft angle 0 points to −z once stood up; x = r sin a, z = −r cos a.
  return {kTreeX + r * std::sin(a), y, kTreeZ - r * std::cos(a)};
}

Mesh toysMesh() {
  Mesh m;
  uint32_t mat = m.addMaterial(textured("toys.tga"));
  for (int i = 0; i < kTiers - 1; ++i) {
    Tier t = tierAt(i);
    int count = 6 - i / 2;
    for (int k = 0; k < count; ++k) {
      // Pick a tip: angles where cos(branches a + phase) = 1.
      int tip = (k * t.branches) / count + i;
      float a = (kTau * tip - t.phase) / t.branches;
      float size = 1.9f - 0.12f * i;
      V3 p = rimPoint(t, a, 0.93f, size + 0.6f);
      int colour = (i * 3 + k) % 4;
      Mesh ball = blob(10, 7, {size, size, size}, nullptr, 1, 1);
      for (Vertex& v : ball.vertices) v.u = (colour + 0.15f + 0.7f * std::min(1.0f, v.u)) / 5.0f;
      m.append(ball, Xform::translate(p), mat);
      Mesh capMesh =
          loft({{0, 0, 0, 0, 0}, {0, 0, 0, 0.45f, 0.45f}, {0.7f, 0, 0, 0.45f, 0.45f}, {0.7f, 0, 0, 0, 0}}, 6, 1, 1);
      for (Vertex& v : capMesh.vertices) v.u = 4.5f / 5.0f;
      m.append(capMesh, kZUp.then(Xform::translate({p.x, p.y + size - 0.15f, p.z})), mat);
    }
  }
  m.computeNormals();
  return m;
}

Mesh lightsMesh(int set) {
  Mesh m;
  uint32_t mat = m.addMaterial(textured(set == 0 ? "bulb_r.tga" : "bulb_y.tga"));
  for (int i = 0; i < kTiers; ++i) {
    Tier t = tierAt(i);
    int count = 12 - i;
    for (int k = set; k < count; k += 2) {
      float a = (kTau * (k + 0.5f) - t.phase) / t.branches * (float(t.branches) / count);
      V3 p = rimPoint(t, a, 0.99f, 0.9f);
      // A fat bulb with a twinkle: three thin rays across it, so at a distance each light reads as a small
      // star of its colour rather than a bead among the toys.
      Mesh bulb = blob(8, 6, {1.45f, 2.0f, 1.45f}, nullptr, 1, 1);
      m.append(bulb, Xform::translate(p), mat);
      constexpr float kRay = 3.6f, kThin = 0.22f;
      m.append(box({-kRay, -kThin, -kThin}, {kRay, kThin, kThin}, 0.1f), Xform::translate(p), mat);
      m.append(box({-kThin, -kRay, -kThin}, {kThin, kRay, kThin}, 0.1f), Xform::translate(p), mat);
      m.append(box({-kThin, -kThin, -kRay}, {kThin, kThin, kRay}, 0.1f), Xform::translate(p), mat);
    }
  }
  m.computeNormals();
  return m;
}

// --- the floe and the icebergs ------------------------------------------------------------------------------------

// The bear's floe: a snowy slab some 6.5 units above the water and 27 below it, under the bear and the fir.
Mesh floeMesh() {
  const float cx = -40.0f / 2.3f, cz = -30.0f / 2.3f;  // centre a little toward the fir
  const float rx = 96, rz = 75;
  struct P {
    float r, y;
  };
  const P profile[] = {{0, -27},     {0.55f, -25},   {0.9f, -18},   {1.02f, -10},  {1.0f, -6.5}, {0.99f, -2.6},
                       {0.975f, -1}, {0.95f, -0.25}, {0.85f, 0.05}, {0.55f, 0.15}, {0.2f, 0.2},  {0, 0.2}};
  std::vector<Ring> rings;
  for (const P& p : profile) rings.push_back({p.y, cx, -cz, p.r * rx, p.r * rz});
  uint32_t seed = 4100;
  auto radial = [&](int ring, float a) {
    float edge = (ring > 0 && ring < 11) ? 1.0f : 0.0f;
    float n = gradientNoise(a * 2.2f, 0.3f, 0, 0, seed) * 0.10f + gradientNoise(a * 9.0f, 0.7f, 0, 0, seed + 1) * 0.03f;
    float slump = (ring >= 3 && ring <= 6) ? gradientNoise(a * 14.0f, float(ring), 0, 0, seed + 2) * 0.025f : 0.0f;
    return 1.0f + edge * (n + slump);
  };
  // The sides wrap the texture around the rim; the snowfield on top is mapped flat so it does not pinch at the
  // centre. Both share the ring at the rim's edge.
  constexpr size_t kRim = 7;
  std::vector<Ring> side(rings.begin(), rings.begin() + kRim + 1), top(rings.begin() + kRim, rings.end());
  Mesh sides = loft(side, 96, 6, 1, radial);
  Mesh field = loft(top, 96, 1, 1, [&](int ring, float a) { return radial(ring + int(kRim), a); });
  for (Vertex& v : field.vertices) {
    v.u = v.p.x / 24.0f;
    v.v = v.p.y / 24.0f;
  }
  Mesh m;
  m.append(sides, kZUp, m.addMaterial(textured("floe.tga")));
  m.append(field, kZUp, m.addMaterial(textured("snowcap.tga")));
  m.computeNormals();
  return m;
}

// A drifting iceberg: waterline at y = −68 (some 130 world units below the origin at its scale of about 1.9).
Mesh icebergMesh(int kind) {
  struct P {
    float r, y, shift;
  };
  std::vector<P> profile;
  if (kind == 1) {  // tabular
    profile = {{0, -135, 0},    {0.6f, -128, 0}, {0.95f, -100, 0},  {1.02f, -68, 0}, {1.0f, -45, 0},
               {0.97f, -24, 0}, {0.9f, -19, 0},  {0.5f, -17.5f, 0}, {0, -17, 0}};
  } else {  // a craggy peak leaning to one side
    profile = {{0, -140, 0},     {0.6f, -130, 0}, {0.95f, -98, 0}, {1.0f, -68, 0}, {0.88f, -48, 5},
               {0.66f, -22, 12}, {0.46f, 2, 20},  {0.26f, 22, 26}, {0.1f, 34, 28}, {0, 38, 29}};
  }
  const float rx = kind == 1 ? 115.0f : 92.0f, rz = kind == 1 ? 90.0f : 78.0f;
  std::vector<Ring> rings;
  for (const P& p : profile) rings.push_back({p.y, p.shift, 0, p.r * rx, p.r * rz});
  uint32_t seed = 4200 + uint32_t(kind);
  Mesh l = loft(rings, kind == 1 ? 32 : 28, 4, 1, [&](int ring, float a) {
    float n = gradientNoise(a * 3.0f, ring * 0.45f, 0, 0, seed) * (kind == 2 ? 0.22f : 0.16f) +
              gradientNoise(a * 11.0f, ring * 0.9f, 0, 0, seed + 7) * 0.06f;
    return 1.0f + n;
  });
  Mesh m;
  uint32_t mat = m.addMaterial(textured(kind == 1 ? "berg_1.tga" : "berg_2.tga"));
  m.append(l, kZUp, mat);
  if (kind == 2) {
    // A lower shoulder beside the peak, grown out of the same ice.
    std::vector<Ring> shoulder;
    for (const P& p : profile)
      shoulder.push_back({-68 + (p.y + 68) * 0.55f, -48 + p.shift * 0.3f, 18, p.r * rx * 0.62f, p.r * rz * 0.6f});
    Mesh s2 = loft(shoulder, 24, 3, 1, [&](int ring, float a) {
      return 1.0f + gradientNoise(a * 4.0f, ring * 0.6f, 0, 0, seed + 13) * 0.2f;
    });
    m.append(s2, kZUp, mat);
  }
  m.unweld();  // crisp facets
  m.computeNormals();
  return m;
}

// --- props -------------------------------------------------------------------------------------------------------

Mesh gumBallMesh() {
  Mesh m;
  Mesh b = blob(24, 14, {5.5f, 5.5f, 5.5f}, nullptr, 2, 1);
  m.append(b, Xform{}, m.addMaterial(textured("gum.tga")));
  m.computeNormals();
  return m;
}

// Lying along z with its neck toward −z (the flying bottle's forward points up).
Mesh champagneMesh() {
  std::vector<Ring> rings = {{-7.0f, 0, 0, 0, 0},       {-7.0f, 0, 0, 0.66f, 0.66f}, {-6.6f, 0, 0, 0.7f, 0.7f},
                             {-4.2f, 0, 0, 0.6f, 0.6f}, {-2.6f, 0, 0, 0.85f, 0.85f}, {-1.2f, 0, 0, 1.65f, 1.65f},
                             {0.0f, 0, 0, 2.0f, 2.0f},  {6.5f, 0, 0, 2.0f, 2.0f},    {7.0f, 0, 0, 1.75f, 1.75f},
                             {7.0f, 0, 0, 0.6f, 0.6f},  {6.4f, 0, 0, 0, 0}};
  Mesh l = loft(rings, 32, 1, 1);
  axialV(l, -7.0f, 7.0f);
  Mesh m;
  m.append(l, Xform{}, m.addMaterial(textured("bottle.tga")));
  m.computeNormals();
  return m;
}

// Upright, base at the origin: a striped festive rocket with a gold collar and four fins.
Mesh rocketMesh() {
  std::vector<Ring> rings = {{0, 0, 0, 0, 0},           {0, 0, 0, 5.2f, 5.2f},     {1.0f, 0, 0, 5.5f, 5.5f},
                             {44, 0, 0, 5.5f, 5.5f},    {44.6f, 0, 0, 6.1f, 6.1f}, {46.6f, 0, 0, 6.1f, 6.1f},
                             {47.2f, 0, 0, 5.3f, 5.3f}, {54, 0, 0, 4.1f, 4.1f},    {60, 0, 0, 2.0f, 2.0f},
                             {63.5f, 0, 0, 0.4f, 0.4f}, {64, 0, 0, 0, 0}};
  Mesh body = loft(rings, 36, 1, 1);
  axialV(body, 0, 64);
  Mesh m;
  uint32_t mat = m.addMaterial(textured("rocket.tga"));
  m.append(body, kZUp, mat);
  uint32_t finMat = m.addMaterial(textured("rocket_fin.tga"));
  Mesh fin = prism({{5.0f, 0.0f}, {13.0f, -3.0f}, {13.0f, 4.0f}, {5.0f, 16.0f}}, -0.45f, 0.45f, 1.0f / 16.0f);
  for (int k = 0; k < 4; ++k) m.append(fin, kZUp.then(Xform::rotateY(kPi * 0.25f + k * kPi * 0.5f)), finMat);
  Mesh fuse =
      loft({{-4.0f, 0, 0, 0, 0}, {-4.0f, 0, 0, 0.35f, 0.35f}, {0.5f, 0, 0, 0.35f, 0.35f}, {0.5f, 0, 0, 0, 0}}, 8, 1, 1);
  for (Vertex& v : fuse.vertices) v.v = 0.01f;
  m.append(fuse, kZUp, mat);
  m.computeNormals();
  return m;
}

// --- aircraft --------------------------------------------------------------------------------------------------

Mesh wheel(float radius, float width) {
  Mesh l = loft({{-width * 0.5f, 0, 0, 0, 0},
                 {-width * 0.5f, 0, 0, radius * 0.75f, radius * 0.75f},
                 {-width * 0.35f, 0, 0, radius, radius},
                 {width * 0.35f, 0, 0, radius, radius},
                 {width * 0.5f, 0, 0, radius * 0.75f, radius * 0.75f},
                 {width * 0.5f, 0, 0, 0, 0}},
                16, 1, 1);
  for (Vertex& v : l.vertices) v.u = 0.1f;
  Mesh m;
  m.append(l, Xform::rotateY(kPi * 0.5f), 0);  // axle along x
  return m;
}

// A thin bar from a to b (square section of half size s).
Mesh bar(V3 a, V3 b, float s) {
  V3 d = b - a;
  float len = length(d);
  Mesh bx = box({0, -s, -s}, {len, s, s}, 1.0f / len);
  for (Vertex& v : bx.vertices) v.u = 0.1f;
  // Turn +x onto d: about z by the pitch, then about y by the heading.
  float pitch = std::asin(std::clamp(d.y / len, -1.0f, 1.0f)), heading = std::atan2(-d.z, d.x);
  Mesh m;
  m.append(bx, Xform::rotateZ(pitch).then(Xform::rotateY(heading)).then(Xform::translate(a)), 0);
  return m;
}

Mesh cessnaMesh() {
  Mesh m;
  uint32_t body = m.addMaterial(textured("cessna_body.tga"));
  uint32_t wing = m.addMaterial(textured("cessna_wing.tga"));
  uint32_t dark = m.addMaterial(textured("dark.tga"));
  std::vector<Ring> rings = {
      {-6.95f, -0.375f, 0, 0, 0},     {-6.9f, -0.375f, 0, 1.0f, 1.0f}, {-6.4f, -0.3f, 0, 1.45f, 1.5f},
      {-4.5f, -0.1f, 0, 1.65f, 1.9f}, {-3.0f, 0.25f, 0, 1.75f, 2.3f},  {-1.5f, 0.5f, 0, 1.8f, 2.5f},
      {1.5f, 0.5f, 0, 1.75f, 2.45f},  {4.0f, 0.5f, 0, 1.45f, 2.0f},    {8.0f, 0.7f, 0, 0.9f, 1.3f},
      {13.0f, 1.0f, 0, 0.5f, 0.85f},  {17.5f, 1.3f, 0, 0.3f, 0.6f},    {18.2f, 1.4f, 0, 0, 0}};
  for (Ring& r : rings) {  // the table lists (z, y, unused, half width, half height)
    float y = r.cx;
    r.cx = 0;
    r.cy = y;
  }
  Mesh fus = loft(rings, 28, 1, 1);
  axialV(fus, -6.95f, 18.2f);
  m.append(fus, Xform{}, body);
  Mesh w = prism(
      {{-16.5f, -2.2f}, {-4, -2.6f}, {4, -2.6f}, {16.5f, -2.2f}, {16.5f, 1.3f}, {4, 1.9f}, {-4, 1.9f}, {-16.5f, 1.3f}},
      2.85f, 3.3f, 1.0f / 33.0f);
  m.append(w, Xform{}, wing);
  Mesh tail = prism({{-5.5f, 15.4f}, {-1, 14.8f}, {1, 14.8f}, {5.5f, 15.4f}, {5.5f, 17.4f}, {-5.5f, 17.4f}}, 1.05f,
                    1.3f, 1.0f / 11.0f);
  m.append(tail, Xform{}, wing);
  Mesh fin = prism({{12.0f, 1.5f}, {18.0f, 1.5f}, {18.6f, 6.5f}, {16.9f, 6.7f}}, -0.15f, 0.15f, 1.0f / 14.0f);
  Xform finTurn;  // outline (z, y), thickness along x
  finTurn.m[0][0] = 0;
  finTurn.m[0][2] = 1;
  finTurn.m[1][1] = 0;
  finTurn.m[1][0] = 1;
  finTurn.m[2][2] = 0;
  finTurn.m[2][1] = 1;
  m.append(fin, finTurn, wing);
  for (float side : {-1.0f, 1.0f}) {
    m.append(bar({side * 1.6f, -1.0f, -0.4f}, {side * 8.5f, 2.9f, -0.4f}, 0.12f), Xform{}, dark);
    m.append(bar({side * 1.2f, -1.6f, 0.4f}, {side * 3.3f, -3.0f, 0.3f}, 0.13f), Xform{}, dark);
    m.append(wheel(0.75f, 0.45f), Xform::translate({side * 3.3f, -3.1f, 0.3f}), dark);
  }
  m.append(bar({0, -1.4f, -5.2f}, {0, -3.0f, -5.2f}, 0.13f), Xform{}, dark);
  m.append(wheel(0.6f, 0.35f), Xform::translate({0, -3.2f, -5.2f}), dark);
  m.computeNormals();
  return m;
}

// Centred on its hub, blades in the x-y plane; the spinner points toward −z.
Mesh cessnaPropMesh() {
  Mesh m;
  uint32_t mat = m.addMaterial(textured("prop.tga"));
  Mesh spinner = loft({{-1.1f, 0, 0, 0, 0},
                       {-0.9f, 0, 0, 0.35f, 0.35f},
                       {-0.4f, 0, 0, 0.62f, 0.62f},
                       {0.2f, 0, 0, 0.72f, 0.72f},
                       {0.3f, 0, 0, 0, 0}},
                      16, 1, 1);
  for (Vertex& v : spinner.vertices) v.u = 0.5f;
  m.append(spinner, Xform{}, mat);
  Mesh blade = box({0.3f, -0.22f, -0.06f}, {3.3f, 0.22f, 0.06f}, 1.0f / 3.3f);
  for (int k = 0; k < 2; ++k) m.append(blade, Xform::rotateX(0.35f).then(Xform::rotateZ(kPi * k)), mat);
  m.computeNormals();
  return m;
}

Mesh helicopterMesh() {
  Mesh m;
  uint32_t body = m.addMaterial(textured("heli_body.tga"));
  uint32_t dark = m.addMaterial(textured("dark.tga"));
  std::vector<Ring> rings = {
      {-8.0f, 0, -1.5f, 0, 0},       {-7.8f, 0, -1.5f, 1.0f, 1.2f},  {-7.0f, 0, -1.4f, 1.8f, 2.1f},
      {-5.5f, 0, -1.4f, 2.2f, 2.5f}, {-2.0f, 0, -1.4f, 2.3f, 2.6f},  {1.5f, 0, -1.4f, 2.2f, 2.5f},
      {3.5f, 0, -0.8f, 1.4f, 1.6f},  {5.0f, 0, -0.1f, 0.65f, 0.75f}, {13.0f, 0, 0.4f, 0.42f, 0.5f},
      {14.2f, 0, 0.5f, 0.3f, 0.4f},  {14.4f, 0, 0.5f, 0, 0}};
  Mesh fus = loft(rings, 28, 1, 1);
  axialV(fus, -8.0f, 14.4f);
  m.append(fus, Xform{}, body);
  // Engine housing and mast under the rotor (hub 12/7 above and 10/7 ahead of the centre).
  Mesh housing = box({-1.0f, 0.8f, -3.2f}, {1.0f, 1.45f, 1.6f}, 0.2f);
  for (Vertex& v : housing.vertices) {  // the white upper band of the livery
    v.u = 0.1f;
    v.v = 0.3f;
  }
  m.append(housing, Xform{}, body);
  Mesh mast = loft({{0, 0, 0, 0, 0}, {0, 0, 0, 0.22f, 0.22f}, {0.5f, 0, 0, 0.2f, 0.2f}, {0.5f, 0, 0, 0, 0}}, 10, 1, 1);
  for (Vertex& v : mast.vertices) v.u = 0.1f;
  m.append(mast, kZUp.then(Xform::translate({0, 1.3f, -10.0f / 7.0f})), dark);
  Mesh fin = prism({{12.6f, 0.3f}, {14.3f, 0.4f}, {14.6f, 3.2f}, {13.6f, 3.3f}}, -0.12f, 0.12f, 1.0f / 6.0f);
  Xform finTurn;
  finTurn.m[0][0] = 0;
  finTurn.m[0][2] = 1;
  finTurn.m[1][1] = 0;
  finTurn.m[1][0] = 1;
  finTurn.m[2][2] = 0;
  finTurn.m[2][1] = 1;
  m.append(fin, finTurn, body);
  m.append(prism({{-2.0f, 11.2f}, {2.0f, 11.2f}, {2.0f, 12.1f}, {-2.0f, 12.1f}}, 0.35f, 0.5f, 0.2f), Xform{}, body);
  // Tail rotor on the right of the fin.
  m.append(box({0.18f, -1.3f, -0.1f}, {0.28f, 1.3f, 0.1f}, 0.3f),
           Xform::rotateX(0.6f).then(Xform::translate({0, 2.2f, 13.8f})), dark);
  // Skids.
  for (float side : {-1.0f, 1.0f}) {
    Mesh skid = loft({{-5.4f, 0, 0, 0, 0}, {-5.3f, 0, 0, 0.16f, 0.16f}, {3.2f, 0, 0, 0.16f, 0.16f}, {3.3f, 0, 0, 0, 0}},
                     8, 1, 1);
    for (Vertex& v : skid.vertices) v.u = 0.1f;
    m.append(skid, Xform::translate({side * 1.9f, -4.5f, 0}), dark);
    m.append(bar({side * 1.2f, -3.7f, -3.0f}, {side * 1.9f, -4.5f, -3.0f}, 0.11f), Xform{}, dark);
    m.append(bar({side * 1.2f, -3.7f, 1.5f}, {side * 1.9f, -4.5f, 1.5f}, 0.11f), Xform{}, dark);
  }
  m.computeNormals();
  return m;
}

// Centred on the hub, four blades in the x-z plane, turning about y.
Mesh rotorMesh() {
  Mesh m;
  uint32_t mat = m.addMaterial(textured("rotor.tga"));
  Mesh hub =
      loft({{-0.2f, 0, 0, 0, 0}, {-0.2f, 0, 0, 0.55f, 0.55f}, {0.25f, 0, 0, 0.5f, 0.5f}, {0.3f, 0, 0, 0, 0}}, 12, 1, 1);
  for (Vertex& v : hub.vertices) v.u = 0.05f;
  m.append(hub, kZUp, mat);
  Mesh blade = box({0.4f, -0.06f, -0.36f}, {9.0f, 0.06f, 0.36f}, 1.0f / 9.0f);
  for (int k = 0; k < 4; ++k) m.append(blade, Xform::rotateY(kPi * 0.5f * k), mat);
  m.computeNormals();
  return m;
}

// --- textures beside the meshes ------------------------------------------------------------------------------------

Image needlesTexture() {
  return paint(128, 128, [](float u, float v) {
    float n = fbm(u, v, 4, 4, 0.5f, 5001);
    float strokes = 0.5f + 0.5f * std::sin((u * 40 + v * 12 + 3 * fbm(u, v, 8, 2, 0.5f, 5003)) * kTau);
    float k = clamp01(0.45f + 0.35f * n + 0.25f * strokes);
    return mix(rgba(0.05f, 0.20f, 0.10f), rgba(0.22f, 0.48f, 0.24f), k);
  });
}

Image snowTexture() {
  return paint(128, 128, [](float u, float v) {
    float n = fbm(u, v, 4, 5, 0.5f, 5101);
    float sparkle = std::pow(clamp01(fbm(u, v, 32, 1, 0.5f, 5107) * 1.6f), 8.0f);
    Rgba c = mix(rgba(0.86f, 0.90f, 0.97f), rgba(0.99f, 0.99f, 1.0f), clamp01(0.55f + 0.5f * n));
    c.r += sparkle * 0.3f;
    c.g += sparkle * 0.3f;
    c.b += sparkle * 0.3f;
    return c;
  });
}

Image barkTexture() {
  return paint(64, 128, [](float u, float v) {
    float n = fbm(u * 0.25f, v, 4, 4, 0.55f, 5201);
    float grooves = std::pow(std::fabs(std::sin((u * 7 + 0.6f * n) * kPi)), 0.4f);
    return mix(rgba(0.16f, 0.10f, 0.06f), rgba(0.42f, 0.30f, 0.20f), clamp01(grooves * (0.7f + 0.3f * n)));
  });
}

Image floeTexture() {
  // v: 0 under the floe, about 0.92 at the waterline, 1 at the rim's edge; u wraps the rim.
  return paint(256, 256, [](float u, float v) {
    float n = fbm(u, v, 4, 5, 0.5f, 5301), fine = fbm(u, v, 16, 3, 0.5f, 5303);
    Rgba snow = mix(rgba(0.86f, 0.90f, 0.97f), rgba(0.99f, 0.99f, 1.0f), clamp01(0.6f + 0.6f * n));
    float strata = 0.5f + 0.5f * std::sin(v * 300 + 14 * n + 6 * fine);
    Rgba ice = mix(rgba(0.36f, 0.66f, 0.76f), rgba(0.70f, 0.90f, 0.95f),
                   clamp01(0.18f * strata + 0.45f + 0.45f * n + 0.2f * fine));
    Rgba deep = mix(rgba(0.05f, 0.30f, 0.40f), rgba(0.14f, 0.48f, 0.58f), clamp01(0.5f + n));
    float top = smoothstep(0.965f, 0.985f, v + 0.006f * n);
    float under = smoothstep(0.93f, 0.85f, v);
    Rgba c = mix(ice, deep, under);
    return mix(c, snow, top);
  });
}

Image bergTexture(int kind) {
  return paint(256, 256, [kind](float u, float v) {
    float n = fbm(u, v, 4, 5, 0.5f, 5401 + uint32_t(kind)), fine = fbm(u, v, 16, 3, 0.5f, 5411);
    float streak = 0.5f + 0.5f * std::sin(u * 90 + 6 * n);
    Rgba white = mix(rgba(0.86f, 0.90f, 0.96f), rgba(0.99f, 0.99f, 1.0f), clamp01(0.5f + 0.6f * n));
    Rgba blue = mix(rgba(0.35f, 0.68f, 0.80f), rgba(0.70f, 0.90f, 0.96f), clamp01(0.5f * streak + 0.3f + 0.3f * fine));
    Rgba deep = rgba(0.08f, 0.36f, 0.46f);
    float wl = kind == 1 ? 0.36f : 0.30f;  // where the waterline falls along v
    Rgba c = mix(deep, blue, smoothstep(wl - 0.1f, wl, v));
    return mix(c, white, smoothstep(wl + 0.12f, wl + 0.35f, v + 0.1f * n));
  });
}

Image toysTexture() {
  // Five stripes: red, gold, blue, silver baubles and the gold caps; down each stripe a glossy band.
  const Rgba colours[5] = {rgba(0.85f, 0.08f, 0.10f), rgba(0.95f, 0.72f, 0.18f), rgba(0.12f, 0.30f, 0.85f),
                           rgba(0.82f, 0.85f, 0.90f), rgba(0.85f, 0.65f, 0.25f)};
  return paint(160, 64, [&](float u, float v) {
    int s = std::min(4, int(u * 5));
    float band = std::exp(-std::pow((v - 0.3f) / 0.08f, 2.0f));
    Rgba c = colours[s];
    return mix(c, rgba(1, 1, 1), band * 0.55f);
  });
}

Image solid(Rgba c, Rgba c2, uint32_t seed) {
  return paint(32, 32,
               [&](float u, float v) { return mix(c, c2, clamp01(0.5f + 0.5f * fbm(u, v, 2, 3, 0.5f, seed))); });
}

Image gumTexture() {
  return paint(128, 64, [](float u, float v) {
    float swirl = fbm(u, v, 2, 4, 0.5f, 5501);
    return mix(rgba(0.95f, 0.42f, 0.68f), rgba(1.0f, 0.62f, 0.82f), clamp01(0.5f + 0.7f * swirl));
  });
}

Image bottleTexture() {
  // v from the mouth (0) to the base (1).
  return paint(64, 256, [](float u, float v) {
    float z = -7.0f + 14.0f * v;
    Rgba glass = mix(rgba(0.05f, 0.22f, 0.10f), rgba(0.14f, 0.40f, 0.20f), clamp01(0.5f + 0.5f * std::cos(u * 6)));
    if (z < -3.4f) {  // foil
      float crinkle = 0.5f + 0.5f * std::sin(u * 60 + z * 9);
      return mix(rgba(0.70f, 0.52f, 0.12f), rgba(1.0f, 0.86f, 0.42f), crinkle);
    }
    if (z > 1.2f && z < 4.6f) {  // label
      Rgba label = rgba(0.93f, 0.88f, 0.72f);
      if (z < 1.5f || z > 4.3f) return rgba(0.80f, 0.62f, 0.18f);
      if (std::fabs(z - 2.9f) < 0.35f && u < 0.7f) return rgba(0.55f, 0.10f, 0.12f);
      return label;
    }
    return glass;
  });
}

Image rocketTexture() {
  // v from the base (0) to the tip (1).
  return paint(128, 256, [](float u, float v) {
    float h = v * 64.0f;
    if (h < 1.0f) return rgba(0.25f, 0.22f, 0.2f);
    if (h < 44.0f) {
      float stripe = std::fmod(u * 4.0f + h / 11.0f + 100.0f, 1.0f);
      return stripe < 0.5f ? rgba(0.86f, 0.10f, 0.12f) : rgba(0.97f, 0.96f, 0.92f);
    }
    if (h < 47.3f) return mix(rgba(0.75f, 0.55f, 0.12f), rgba(1.0f, 0.85f, 0.35f), 0.5f + 0.5f * std::sin(h * 4));
    float dots = std::sin(u * 40) * std::sin(h * 2.2f);
    return dots > 0.8f ? rgba(1.0f, 0.88f, 0.3f) : rgba(0.12f, 0.22f, 0.62f);
  });
}

Image cessnaBodyTexture() {
  // u from the top (0) to the belly (1), mirrored on both sides; v from the nose (0) to the tail (1).
  return paint(256, 256, [](float u, float v) {
    float z = -6.95f + 25.15f * v;
    Rgba c = rgba(0.95f, 0.95f, 0.93f);
    if (u > 0.78f) c = rgba(0.80f, 0.82f, 0.84f);
    if (u > 0.50f && u < 0.57f) c = rgba(0.78f, 0.10f, 0.12f);
    if (u > 0.58f && u < 0.61f) c = rgba(0.10f, 0.18f, 0.55f);
    if (z < -5.8f) c = rgba(0.78f, 0.10f, 0.12f);
    bool windshield = u < 0.24f && z > -3.4f && z < -1.6f;
    bool side = u > 0.22f && u < 0.40f && z > -1.8f && z < 2.6f && std::fmod(z + 1.8f, 2.2f) > 0.15f;
    if (windshield || side) c = mix(rgba(0.10f, 0.16f, 0.26f), rgba(0.45f, 0.58f, 0.72f), 0.5f - 0.5f * u + 0.3f);
    return c;
  });
}

Image wingTexture() {
  return paint(128, 64, [](float u, float) {
    float span = std::min(u, 1.0f - u) * 2.0f;  // 0 at the root .. 1 at the tip (the wing maps 0..0.5 each side)
    (void)span;
    if (u > 0.44f && u < 0.56f) return rgba(0.80f, 0.10f, 0.12f);
    return rgba(0.94f, 0.94f, 0.92f);
  });
}

Image heliBodyTexture() {
  return paint(256, 256, [](float u, float v) {
    float z = -8.0f + 22.4f * v;
    Rgba c = u > 0.42f ? rgba(0.85f, 0.12f, 0.10f) : rgba(0.96f, 0.96f, 0.94f);
    if (u > 0.40f && u < 0.46f) c = rgba(1.0f, 0.80f, 0.10f);
    bool nose = z < -5.2f && u < 0.62f;
    bool side = u > 0.24f && u < 0.40f && z > -4.6f && z < 0.2f && std::fmod(z + 4.6f, 1.6f) > 0.12f;
    if (nose || side) c = mix(rgba(0.08f, 0.14f, 0.24f), rgba(0.45f, 0.60f, 0.75f), 0.6f - 0.5f * u);
    if (z > 5.0f && u > 0.42f && std::fmod(z, 2.0f) < 1.0f) c = rgba(0.96f, 0.96f, 0.94f);  // checked boom
    return c;
  });
}

Image propTexture() {
  return paint(64, 64, [](float u, float) {
    if (u < 0.06f || u > 0.94f) return rgba(1.0f, 0.82f, 0.1f);
    if (std::fabs(u - 0.5f) < 0.05f) return rgba(0.8f, 0.8f, 0.82f);
    return rgba(0.12f, 0.12f, 0.13f);
  });
}

Image rotorTexture() {
  return paint(64, 64, [](float u, float) {
    if (u > 0.9f) return rgba(0.95f, 0.95f, 0.95f);
    if (u > 0.84f) return rgba(0.85f, 0.12f, 0.1f);
    return rgba(0.18f, 0.19f, 0.21f);
  });
}

// A lit bulb: its full colour with a hot, pale middle.
Image bulbTexture(Rgba c) {
  return paint(32, 32, [c](float, float v) {
    return mix(c, rgba(1, 1, 0.9f), std::exp(-std::pow((v - 0.4f) / 0.25f, 2.0f)) * 0.6f);
  });
}

}  // namespace

bool writeMeshes(const std::filesystem::path& folder) {
  bool ok = true;
  auto put = [&](const char* file, const Mesh& mesh, const char* name) {
    ok = writeXFile(folder / file, mesh, name) && ok;
  };
  put("iceberg.x", floeMesh(), "floe");
  put("tree_snow.x", firMesh(0), "tree_snow");
  put("tree_1.x", firMesh(1), "tree_1");
  put("tree_2.x", firMesh(2), "tree_2");
  put("tree_3.x", firMesh(3), "tree_3");
  put("tree_gre.x", firMesh(4), "tree_green");
  put("toys.x", toysMesh(), "toys");
  put("lights_r.x", lightsMesh(0), "lights_red");
  put("lights_y.x", lightsMesh(1), "lights_yellow");
  put("gum_ball.x", gumBallMesh(), "gum_ball");
  put("champagne.x", champagneMesh(), "champagne");
  put("rocket.x", rocketMesh(), "rocket");
  put("ice_1.x", icebergMesh(1), "iceberg_table");
  put("ice_2.x", icebergMesh(2), "iceberg_peak");
  put("cessna.x", cessnaMesh(), "cessna");
  put("ces_prop.x", cessnaPropMesh(), "cessna_prop");
  put("resque.x", helicopterMesh(), "helicopter");
  put("res_prop.x", rotorMesh(), "helicopter_rotor");

  ok = saveTexture(folder, "needles.tga", needlesTexture()) && ok;
  ok = saveTexture(folder, "snowcap.tga", snowTexture()) && ok;
  ok = saveTexture(folder, "bark.tga", barkTexture()) && ok;
  ok = saveTexture(folder, "gold.tga", solid(rgba(0.85f, 0.62f, 0.15f), rgba(1.0f, 0.88f, 0.45f), 5601)) && ok;
  ok = saveTexture(folder, "floe.tga", floeTexture()) && ok;
  ok = saveTexture(folder, "berg_1.tga", bergTexture(1)) && ok;
  ok = saveTexture(folder, "berg_2.tga", bergTexture(2)) && ok;
  ok = saveTexture(folder, "toys.tga", toysTexture()) && ok;
  ok = saveTexture(folder, "bulb_r.tga", bulbTexture(rgba(1.0f, 0.16f, 0.12f))) && ok;
  ok = saveTexture(folder, "bulb_y.tga", bulbTexture(rgba(1.0f, 0.85f, 0.22f))) && ok;
  ok = saveTexture(folder, "gum.tga", gumTexture()) && ok;
  ok = saveTexture(folder, "bottle.tga", bottleTexture()) && ok;
  ok = saveTexture(folder, "rocket.tga", rocketTexture()) && ok;
  ok = saveTexture(folder, "rocket_fin.tga", solid(rgba(0.10f, 0.22f, 0.60f), rgba(0.20f, 0.35f, 0.80f), 5611)) && ok;
  ok = saveTexture(folder, "cessna_body.tga", cessnaBodyTexture()) && ok;
  ok = saveTexture(folder, "cessna_wing.tga", wingTexture()) && ok;
  ok = saveTexture(folder, "dark.tga", solid(rgba(0.10f, 0.10f, 0.11f), rgba(0.22f, 0.22f, 0.24f), 5621)) && ok;
  ok = saveTexture(folder, "prop.tga", propTexture()) && ok;
  ok = saveTexture(folder, "heli_body.tga", heliBodyTexture()) && ok;
  ok = saveTexture(folder, "rotor.tga", rotorTexture()) && ok;
  return ok;
}

}  // namespace floeplay::mediagen
