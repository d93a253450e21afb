// A small modelling kit for the character models: vectors and rotations, a skeleton with keyframed poses that
// are sampled into the model writer's channels, rigidly skinned parametric surfaces (ellipsoids, limbs, lathes,
// cones, tori) with smooth normals emitted as triangle strips, and procedural texture painting.
//
// Model space as the drawing expects it: +x the object's forward, +y its left, +z up, units as in the file.
// Rotations are Euler angles in radians applied about x, then y, then z, as the animation reads them.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "objects/ModelWriter.h"

namespace floeplay::mediagen {

constexpr float kPi = 3.14159265358979f;

struct V3 {
  float x = 0, y = 0, z = 0;
  V3() = default;
  V3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
  V3 operator+(V3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  V3 operator-(V3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  V3 operator*(float s) const { return {x * s, y * s, z * s}; }
  V3 operator-() const { return {-x, -y, -z}; }
  V3& operator+=(V3 o) { return *this = *this + o; }
  float operator[](int i) const { return i == 0 ? x : i == 1 ? y : z; }
  float& operator[](int i) { return i == 0 ? x : i == 1 ? y : z; }
};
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
  return l > 1e-9f ? a * (1 / l) : V3{0, 0, 1};
}
inline V3 lerp(V3 a, V3 b, float t) {
  return a + (b - a) * t;
}
inline float mix(float a, float b, float t) {
  return a + (b - a) * t;
}
inline float smooth(float t) {
  t = t < 0 ? 0 : t > 1 ? 1 : t;
  return t * t * (3 - 2 * t);
}
// 0 before a, 1 after b, eased between.
inline float ramp(float t, float a, float b) {
  return smooth((t - a) / (b - a));
}
// 0 outside [a, d], 1 in [b, c], eased edges.
inline float window(float t, float a, float b, float c, float d) {
  return ramp(t, a, b) * (1 - ramp(t, c, d));
}

// 3 x 3 rotation, column vectors: v' = M v.
struct M3 {
  float m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  static M3 euler(V3 a);  // Rz . Ry . Rx
  static M3 axisAngle(V3 axis, float angle);
  static M3 fromTo(V3 from, V3 to);  // the shortest rotation taking direction from onto to
  V3 operator*(V3 v) const;
  M3 operator*(const M3& o) const;
  M3 transposed() const;
  V3 toEuler() const;  // the inverse of euler, angles in (-pi, pi]
};

// ---- Skeleton and animation -------------------------------------------------------------------------------------

struct Skeleton {
  struct Bone {
    std::string name;
    int parent = -1;
    V3 pos;  // model space, bind pose (every bind rotation is zero)
  };
  std::vector<Bone> bones;
  // Turns every normal before it is stored. The model's one light falls straight down its own z axis, so a
  // normal's lean decides how lit it is: turning them all a little sideways lights one flank and shades the
  // other, where an upright model would be lit alike all round. Identity: the normals as the surface gives them.
  M3 shading;
  int add(const std::string& name, int parent, V3 pos);
  int find(const std::string& name) const;  // -1 when absent
  int size() const { return static_cast<int>(bones.size()); }
};

// Per bone: rotation (Euler, radians) and translation added to the bind offset (model units, parent space).
// ik: weights (0..1) of the animation's limb chains, interpolated like the rest.
struct Pose {
  std::vector<V3> rot, move;
  std::array<float, 4> ik{};
  explicit Pose(int bones = 0) : rot(bones), move(bones) {}
};

// Bone-to-model transforms of a pose.
struct PoseMatrices {
  std::vector<M3> r;
  std::vector<V3> t;
  V3 apply(int bone, V3 local) const { return r[bone] * local + t[bone]; }
  // The model-space point p seen in bone space.
  V3 toLocal(int bone, V3 p) const { return r[bone].transposed() * (p - t[bone]); }
};
PoseMatrices solve(const Skeleton& sk, const Pose& p);

// A two-bone limb (hip, knee, ankle or shoulder, elbow, wrist) whose end is put on a target: the end bone's bind
// position plus its `move`, taken in the space of bone 0 (the root). The end bone itself never moves. With
// worldEnd the end bone's rotation is its orientation relative to the root (feet stay flat), otherwise it is kept
// as a rotation relative to the limb. The pose's ik[slot] blends the solved limb with the keyed one.
struct LegChain {
  int hip = -1, knee = -1, foot = -1;
  V3 bend{-1, 0, 0};  // the side the knee bends toward, in the space of the hip's parent
  int slot = 0;
  bool worldEnd = true;
};

class Animation {
 public:
  // Keys are placed at fractions of the whole animation (0 = first frame, 1 = last frame).
  Animation(std::string name, float seconds, float fps, const Skeleton& sk);
  Animation& key(float at, const Pose& p);
  // Additive motion on top of the interpolated keys: f(fraction, seconds since start, pose).
  using Layer = std::function<void(float, float, Pose&)>;
  Animation& layer(Layer f);
  // Motion worked out from the finished pose, after the limbs are solved (a prop that follows a solved paw).
  Animation& finish(Layer f) {
    finish_.push_back(std::move(f));
    return *this;
  }
  // Limbs solved after the layers, in order.
  Animation& chains(std::vector<LegChain> c) {
    legs_ = std::move(c);
    return *this;
  }
  Animation& group(int g) {
    group_ = g;
    return *this;
  }

  Pose sample(float fraction) const;
  int frames() const;
  const std::string& name() const { return name_; }
  float seconds() const { return seconds_; }
  // Adds the sequence to the description; rotation channels of every bone, translation channels where moved.
  void write(ModelDesc& d) const;

 private:
  std::string name_;
  float seconds_, fps_;
  const Skeleton& sk_;
  std::vector<std::pair<float, Pose>> keys_;
  std::vector<Layer> layers_, finish_;
  std::vector<LegChain> legs_;
  int group_ = 0;
};

// Channel scales written into every bone: rotations in steps of kRotStep radians, moves in kMoveStep units.
constexpr float kRotStep = kPi / 15000;
constexpr float kMoveStep = 1.0f / 200;
void writeBones(const Skeleton& sk, ModelDesc& d);

// ---- Surfaces ---------------------------------------------------------------------------------------------------

// A parametric surface point for (u, v) in [0, 1]^2.
using SurfaceFn = std::function<V3(float u, float v)>;
using BoneFn = std::function<int(V3 p)>;
inline BoneFn boneOf(int b) {
  return [b](V3) { return b; };
}

struct SurfaceOptions {
  int nu = 12, nv = 8;                   // segments around (u) and along (v)
  float s0 = 0, s1 = 1, t0 = 0, t1 = 1;  // texture rectangle, fractions of the texture
  std::function<bool(V3 centre)> keep;   // quads whose centre it rejects are left out (holes)
  bool flip = false;                     // turn the outside in (for surfaces whose sense is known)
  bool autoOrient = true;                // point normals away from the surface's centre
};

class SubmodelBuilder {
 public:
  // The skeleton fixes the bone spaces the vertices are stored in; rest = the pose the points are given in
  // (nullptr: bind pose).
  explicit SubmodelBuilder(const Skeleton& sk, const PoseMatrices* rest = nullptr) : sk_(sk), rest_(rest) {}
  // mesh: the skin reference (texture slot) of the mesh the surface joins.
  void surface(int mesh, const SurfaceFn& f, const BoneFn& bone, const SurfaceOptions& o);
  int triangles() const;
  int vertices() const;
  ModelDesc::Submodel build(const std::string& name, const std::vector<ModelDesc::Texture>& textures) const;

 private:
  struct Vtx {
    V3 p, n;
    int bone;
    float s, t;
  };
  struct Strip {
    std::vector<int> idx;
  };
  struct MeshData {
    int skin;
    std::vector<Vtx> v;
    std::vector<Strip> strips;
  };
  MeshData& mesh(int skin);
  const Skeleton& sk_;
  const PoseMatrices* rest_;
  std::vector<MeshData> meshes_;
};

// Shapes. Every frame is (centre, axes) in model space.
// Ellipsoid with radii r along the axes ax, ay, az (unit vectors).
SurfaceFn ellipsoid(V3 c, V3 r, V3 ax = {1, 0, 0}, V3 ay = {0, 1, 0}, V3 az = {0, 0, 1});
// A rounded limb from a to b: elliptic cross-sections of radius r(v) (v = 0 at a) scaled by (sx, sy) across;
// `side` fixes the cross-section's first axis. The ends close.
SurfaceFn limb(V3 a, V3 b, std::function<float(float)> r, V3 side = {0, 1, 0}, float sx = 1, float sy = 1);
// Radius profile of a limb: r0 at a, r1 at b, rounded ends (roundness 0..1: share of the length that rounds).
std::function<float(float)> taper(float r0, float r1, float roundness = 0.25f);
// Torus around axis through c: ring radius R, tube radius r.
SurfaceFn torus(V3 c, V3 axis, float R, float r);
// Moves every point of f along its direction from c by bump(p) (lumps, creases).
SurfaceFn displaced(SurfaceFn f, V3 c, std::function<float(V3)> bump);

// ---- Textures ---------------------------------------------------------------------------------------------------

struct Rgb {
  float r = 0, g = 0, b = 0;  // 0..255
};
inline Rgb mixc(Rgb a, Rgb b, float t) {
  return {mix(a.r, b.r, t), mix(a.g, b.g, t), mix(a.b, b.b, t)};
}
inline Rgb shade(Rgb a, float k) {
  return {a.r * k, a.g * k, a.b * k};
}

class Picture {
 public:
  Picture(int w, int h) : w_(w), h_(h), px_(static_cast<size_t>(w) * h) {}
  int width() const { return w_; }
  int height() const { return h_; }
  // f(s, t) with s, t in [0, 1) across and down.
  void paint(const std::function<Rgb(float s, float t)>& f);
  bool save(const std::string& path) const;

 private:
  int w_, h_;
  std::vector<Rgb> px_;
};

// Tileable value noise in [0, 1]: period p cells across the unit square, seed picks the pattern.
float noise(float s, float t, int period, uint32_t seed);
// A few octaves of it.
float fbm(float s, float t, int period, uint32_t seed, int octaves = 3);
// Hash of integers, uniform in [0, 1).
float hash01(uint32_t a, uint32_t b = 0, uint32_t c = 0);

}  // namespace floeplay::mediagen
