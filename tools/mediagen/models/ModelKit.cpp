/*
 * Turns skeletons, keyed poses and parametric surfaces into the bones, sequences and submodels of
 * a ModelDesc, and paints and saves texture pictures. Everything hangs on one Skeleton: solve and
 * writeBones derive parent-relative offsets from its model-space positions, and Animation and
 * SubmodelBuilder keep a reference to it, so it must outlive them. An Animation samples its keys,
 * layers and limb chains into full poses, then write rounds these to 16-bit channels. A
 * SubmodelBuilder gathers surfaces per skin as vertex grids and strips, and build moves them into
 * bone space. The shape functions return closures that surface evaluates many times, also slightly
 * outside the unit square.
 */
#include "models/ModelKit.h"

#include <algorithm>
#include <stdexcept>

#include "objects/ModelMath.h"
#include "platform/gfx/PngWriter.h"

namespace floeplay::mediagen {

// ---- Rotations --------------------------------------------------------------------------------------------------

M3 M3::euler(V3 a) {
  // The same arithmetic the animation uses, so a solved pose is the pose that will be drawn.
  BoneMatrix b = quaternionToMatrix(eulerToQuaternion(a.x, a.y, a.z));
  M3 r;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r.m[i][j] = b.m[i][j];
  return r;
}

M3 M3::axisAngle(V3 axis, float angle) {
  V3 k = normalized(axis);
  float c = std::cos(angle), s = std::sin(angle), t = 1 - c;
  M3 r;
  r.m[0][0] = c + k.x * k.x * t;
  r.m[0][1] = k.x * k.y * t - k.z * s;
  r.m[0][2] = k.x * k.z * t + k.y * s;
  r.m[1][0] = k.y * k.x * t + k.z * s;
  r.m[1][1] = c + k.y * k.y * t;
  r.m[1][2] = k.y * k.z * t - k.x * s;
  r.m[2][0] = k.z * k.x * t - k.y * s;
  r.m[2][1] = k.z * k.y * t + k.x * s;
  r.m[2][2] = c + k.z * k.z * t;
  return r;
}

M3 M3::fromTo(V3 from, V3 to) {
  V3 a = normalized(from), b = normalized(to);
  V3 axis = cross(a, b);
  float s = length(axis), c = dot(a, b);
  // The cross product vanishes for both equal and opposite directions, and the sign of the dot
  // product tells them apart. Equal needs no turn; opposite needs a half turn about some
  // perpendicular axis, found by crossing with x, or with y when a lies too close to x for that to
  // work.
  if (s < 1e-6f) {
    if (c > 0) return M3{};
    V3 p = std::fabs(a.x) < 0.9f ? cross(a, V3{1, 0, 0}) : cross(a, V3{0, 1, 0});
    return axisAngle(p, kPi);
  }
  return axisAngle(axis, std::atan2(s, c));
}

V3 M3::operator*(V3 v) const {
  return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
          m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
}

M3 M3::operator*(const M3& o) const {
  M3 r;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r.m[i][j] = m[i][0] * o.m[0][j] + m[i][1] * o.m[1][j] + m[i][2] * o.m[2][j];
  return r;
}

M3 M3::transposed() const {
  M3 r;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r.m[i][j] = m[j][i];
  return r;
}

// Reads the angles back from Rz . Ry . Rx, where m[2][0] is -sin(y). The clamp keeps rounding such
// as 1.0000001 from making asin return NaN. The y angle lands in [-pi/2, pi/2], so a larger one
// comes back as a different triple for the same rotation.
V3 M3::toEuler() const {
  float sy = std::clamp(-m[2][0], -1.0f, 1.0f);
  return {std::atan2(m[2][1], m[2][2]), std::asin(sy), std::atan2(m[1][0], m[0][0])};
}

// ---- Skeleton ---------------------------------------------------------------------------------------------------

int Skeleton::add(const std::string& name, int parent, V3 pos) {
  bones.push_back({name, parent, pos});
  return size() - 1;
}

int Skeleton::find(const std::string& name) const {
  for (int i = 0; i < size(); ++i)
    if (bones[i].name == name) return i;
  return -1;
}

// Walks the bones once and composes each with its parent's finished transform, so a parent must
// have a lower index than its children. The pose needs an entry in rot and move for every bone.
PoseMatrices solve(const Skeleton& sk, const Pose& p) {
  PoseMatrices m;
  m.r.resize(sk.bones.size());
  m.t.resize(sk.bones.size());
  for (int i = 0; i < sk.size(); ++i) {
    const Skeleton::Bone& b = sk.bones[i];
    M3 r = M3::euler(p.rot[i]);
    V3 off = (b.parent < 0 ? b.pos : b.pos - sk.bones[b.parent].pos) + p.move[i];
    if (b.parent < 0) {
      m.r[i] = r;
      m.t[i] = off;
    } else {
      m.r[i] = m.r[b.parent] * r;
      m.t[i] = m.r[b.parent] * off + m.t[b.parent];
    }
  }
  return m;
}

void writeBones(const Skeleton& sk, ModelDesc& d) {
  d.bones.clear();
  for (const Skeleton::Bone& b : sk.bones) {
    ModelDesc::Bone o;
    o.name = b.name;
    o.parent = b.parent;
    V3 off = b.parent < 0 ? b.pos : b.pos - sk.bones[b.parent].pos;
    // Channels 0 to 2 are moves and 3 to 5 rotations, the order Animation::write uses; the
    // rotations are zero because the bind pose has none.
    o.value = {off.x, off.y, off.z, 0, 0, 0};
    // These steps must be the ones Animation::write divides by, or the stored integers would scale
    // back to other values.
    o.scale = {kMoveStep, kMoveStep, kMoveStep, kRotStep, kRotStep, kRotStep};
    d.bones.push_back(o);
  }
}

// ---- Animation --------------------------------------------------------------------------------------------------

Animation::Animation(std::string name, float seconds, float fps, const Skeleton& sk)
    : name_(std::move(name)), seconds_(seconds), fps_(fps), sk_(sk) {}

Animation& Animation::key(float at, const Pose& p) {
  keys_.emplace_back(at, p);
  // Keys may be added in any order, since interpolate needs ascending times; keys at the same time
  // keep the order they were added in.
  std::stable_sort(keys_.begin(), keys_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  return *this;
}

Animation& Animation::layer(Layer f) {
  layers_.push_back(std::move(f));
  return *this;
}

// Both ends count, so one second at 30 fps gives 31 frames. The minimum of 2 keeps the division by
// n - 1 in write from being a division by zero.
int Animation::frames() const {
  return std::max(2, static_cast<int>(std::lround(seconds_ * fps_)) + 1);
}

namespace {

// Monotone cubic through the keys (no overshoot past a held value), flat at both ends.
float interpolate(const std::vector<float>& t, const std::vector<float>& y, float at) {
  size_t n = t.size();
  if (n == 1 || at <= t[0]) return y[0];
  if (at >= t[n - 1]) return y[n - 1];
  size_t i = 0;
  while (i + 2 < n && at > t[i + 1]) ++i;
  // The floor on the width keeps two keys at the same time from dividing by zero.
  auto slope = [&](size_t k) { return (y[k + 1] - y[k]) / std::max(t[k + 1] - t[k], 1e-6f); };
  auto tangent = [&](size_t k) -> float {
    if (k == 0 || k == n - 1) return 0;
    float a = slope(k - 1), b = slope(k);
    // The slope changes sign or is flat on one side here, so the key is a peak, a dip or the edge
    // of a hold; a zero tangent keeps the curve from passing its value.
    if (a * b <= 0) return 0;
    float m = (a + b) / 2;
    float al = m / a, be = m / b;
    float q = al * al + be * be;
    // Limits the tangent so that the cubic stays monotone. With slopes 1 and 9, m is 5, the ratios
    // are 5 and 0.56, q is about 25.3, and m shrinks to about 2.98.
    if (q > 9) m *= 3 / std::sqrt(q);
    return m;
  };
  float h = std::max(t[i + 1] - t[i], 1e-6f);
  float s = (at - t[i]) / h;
  float s2 = s * s, s3 = s2 * s;
  return (2 * s3 - 3 * s2 + 1) * y[i] + (s3 - 2 * s2 + s) * h * tangent(i) + (-2 * s3 + 3 * s2) * y[i + 1] +
         (s3 - s2) * h * tangent(i + 1);
}

}  // namespace

// Builds the pose in a fixed order: keys, layers, limb chains, finish layers. Each stage reads and
// changes what the one before left in out. Rotations are interpolated angle by angle without
// wrapping, so keys at 3 and -3 radians sweep back through 0.
Pose Animation::sample(float fraction) const {
  const int bones = sk_.size();
  Pose out(bones);
  if (!keys_.empty()) {
    std::vector<float> t, y(keys_.size());
    for (const auto& k : keys_) t.push_back(k.first);
    for (int b = 0; b < bones; ++b) {
      for (int c = 0; c < 6; ++c) {
        bool any = false;
        for (size_t k = 0; k < keys_.size(); ++k) {
          y[k] = c < 3 ? keys_[k].second.rot[b][c] : keys_[k].second.move[b][c - 3];
          any = any || y[k] != 0;
        }
        // A channel that is zero in every key is already zero in out, so the interpolation can be
        // skipped.
        if (!any) continue;
        float v = interpolate(t, y, fraction);
        if (c < 3)
          out.rot[b][c] = v;
        else
          out.move[b][c - 3] = v;
      }
    }
    for (size_t s = 0; s < out.ik.size(); ++s) {
      for (size_t k = 0; k < keys_.size(); ++k) y[k] = keys_[k].second.ik[s];
      out.ik[s] = interpolate(t, y, fraction);
    }
  }
  for (const Layer& l : layers_) l(fraction, fraction * seconds_, out);
  for (const LegChain& c : legs_) {
    float w = std::clamp(out.ik[static_cast<size_t>(c.slot)], 0.0f, 1.0f);
    // The target starts as the foot's bind offset from the root plus its keyed or layered move.
    // The move is then cleared, even at weight 0, because the foot hangs on the limb and must not
    // be shifted a second time.
    V3 local = sk_.bones[c.foot].pos - sk_.bones[0].pos + out.move[c.foot];
    V3 footWorld = out.rot[c.foot];
    out.move[c.foot] = {};
    if (w <= 0) continue;
    // Solved anew for every chain, so that body motion from the layers and the chains already
    // handled are taken into account.
    PoseMatrices m = solve(sk_, out);
    V3 target = m.apply(0, local);
    int pelvis = sk_.bones[c.hip].parent;
    M3 rp = pelvis >= 0 ? m.r[pelvis] : M3{};
    V3 hip = m.t[c.hip];
    float l1 = length(sk_.bones[c.knee].pos - sk_.bones[c.hip].pos);
    float l2 = length(sk_.bones[c.foot].pos - sk_.bones[c.knee].pos);
    V3 d = target - hip;
    // Keeps the limb from stretching fully or folding up. With two segments of 10 the distance
    // stays within 4 and 19.998, so a target further away leaves the ankle short of it on the same
    // line.
    float dist = std::clamp(length(d), 0.2f * (l1 + l2), (l1 + l2) * 0.9999f);
    V3 dn = normalized(d);
    V3 bend = rp * c.bend;
    // Only the part of the bend direction square to the hip-ankle line is kept, so the knee offset
    // does not alter the segment lengths.
    bend = normalized(bend - dn * dot(bend, dn));
    // The law of cosines gives how far along the hip-ankle line the knee lies, and h how far off
    // it. With l1 = l2 = 10 and dist = 16, a is 8 and h is 6. The max guards the root when the
    // lengths form no triangle.
    float a = (l1 * l1 - l2 * l2 + dist * dist) / (2 * dist);
    float h = std::sqrt(std::max(0.0f, l1 * l1 - a * a));
    V3 knee = hip + dn * a + bend * h;
    V3 ankle = hip + dn * dist;
    V3 u1 = normalized(sk_.bones[c.knee].pos - sk_.bones[c.hip].pos);
    V3 u2 = normalized(sk_.bones[c.foot].pos - sk_.bones[c.knee].pos);
    // r1 and r2 are model-space orientations: each takes its parent's rotation and adds the
    // shortest turn that points the bind segment at its solved place. Starting from the parent's
    // rotation keeps the limb's twist in step with the body.
    M3 r1 = M3::fromTo(rp * u1, knee - hip) * rp;
    M3 r2 = M3::fromTo(r1 * u2, ankle - knee) * r1;
    // The transpose undoes the parent's rotation and leaves the local one that a pose stores. This
    // relies on the knee being a child of the hip and the foot a child of the knee.
    V3 e1 = (rp.transposed() * r1).toEuler();
    V3 e2 = (r1.transposed() * r2).toEuler();
    // With worldEnd the limb's own rotation is cancelled, so that the foot's angles count from the
    // root however the leg is bent.
    V3 e3 = c.worldEnd ? (r2.transposed() * m.r[0] * M3::euler(footWorld)).toEuler() : footWorld;
    out.rot[c.hip] = lerp(out.rot[c.hip], e1, w);
    out.rot[c.knee] = lerp(out.rot[c.knee], e2, w);
    out.rot[c.foot] = lerp(out.rot[c.foot], e3, w);
  }
  for (const Layer& l : finish_) l(fraction, fraction * seconds_, out);
  return out;
}

void Animation::write(ModelDesc& d) const {
  const int n = frames();
  const int bones = sk_.size();
  ModelDesc::Sequence s;
  s.name = name_;
  // The rate is recomputed so that the rounded frame count still lasts seconds_. For 1.25 s at 30
  // fps, 37.5 rounds to 38 steps, giving 39 frames at 30.4 fps.
  s.fps = static_cast<float>(n - 1) / seconds_;
  s.frames = n;
  s.group = group_;
  std::vector<Pose> poses;
  poses.reserve(static_cast<size_t>(n));
  for (int k = 0; k < n; ++k) poses.push_back(sample(static_cast<float>(k) / static_cast<float>(n - 1)));
  for (int b = 0; b < bones; ++b) {
    for (int c = 0; c < 6; ++c) {
      std::vector<int16_t> v(static_cast<size_t>(n));
      bool any = false;
      for (int k = 0; k < n; ++k) {
        float x = c < 3 ? poses[k].move[b][c] / kMoveStep : poses[k].rot[b][c - 3] / kRotStep;
        long q = std::lround(x);
        // With the current steps the limit is about 163.8 units for a move and 6.86 radians, a
        // little over one turn, for a rotation. Throwing avoids a silent wrap in the 16-bit cast.
        if (q > 32767 || q < -32767) throw std::runtime_error(name_ + ": a channel value is out of range");
        v[static_cast<size_t>(k)] = static_cast<int16_t>(q);
        any = any || q != 0;
      }
      // Channels that round to zero in every frame are left out; the bone's base value, set by
      // writeBones, stands for them.
      if (any) s.channel(0, b, c, bones).frames = std::move(v);
    }
  }
  d.sequences.push_back(std::move(s));
}

// ---- Surfaces ---------------------------------------------------------------------------------------------------

SubmodelBuilder::MeshData& SubmodelBuilder::mesh(int skin) {
  for (MeshData& m : meshes_)
    if (m.skin == skin) return m;
  meshes_.push_back({skin, {}, {}});
  return meshes_.back();
}

// Samples f on a grid of (nu + 1) x (nv + 1) points, settles which side is out, then emits strips
// row by row. The seam column is stored twice because its two copies need different s values. The
// default 12 x 8 gives 117 vertices and 192 triangles; vertices around dropped quads are still
// stored and counted.
void SubmodelBuilder::surface(int skin, const SurfaceFn& f, const BoneFn& boneFn, const SurfaceOptions& o) {
  MeshData& m = mesh(skin);
  const int nu = o.nu, nv = o.nv;
  const int base = static_cast<int>(m.v.size());
  std::vector<V3> pts, nrm;
  V3 centre;
  for (int i = 0; i <= nv; ++i) {
    for (int j = 0; j <= nu; ++j) {
      float u = static_cast<float>(j) / nu, v = static_cast<float>(i) / nv;
      V3 p = f(u, v);
      constexpr float e = 1e-3f;
      // At v = 0 and v = 1 a closed shape shrinks to a point and its u derivative vanishes, so the
      // normal is taken a little inside. Only its direction matters, hence no division by the
      // step.
      float vv = std::clamp(v, 0.01f, 0.99f);
      V3 n = cross(f(u + e, vv) - f(u - e, vv), f(u, vv + e) - f(u, vv - e));
      pts.push_back(p);
      nrm.push_back(n);
      centre += p;
    }
  }
  centre = centre * (1.0f / static_cast<float>(pts.size()));
  bool outward = true;  // raw normal du x dv points out
  if (o.autoOrient) {
    float sum = 0;
    // Each point votes on whether its raw normal leads away from the centre. On a torus with R = 3
    // and r = 1 the outer rim votes +4 and the inner wall -2, so the outside still wins.
    for (size_t k = 0; k < pts.size(); ++k) sum += dot(normalized(nrm[k]), pts[k] - centre);
    outward = sum >= 0;
  }
  if (o.flip) outward = !outward;
  for (size_t k = 0; k < pts.size(); ++k) {
    Vtx x;
    x.p = pts[k];
    x.n = normalized(outward ? nrm[k] : -nrm[k]);
    // Where the derivatives collapse, normalized would return plain +z, so the direction from the
    // centre is used instead.
    if (length(nrm[k]) < 1e-9f) x.n = normalized(pts[k] - centre);
    x.bone = boneFn(pts[k]);
    int i = static_cast<int>(k) / (nu + 1), j = static_cast<int>(k) % (nu + 1);
    x.s = o.s0 + (o.s1 - o.s0) * static_cast<float>(j) / nu;
    x.t = o.t0 + (o.t1 - o.t0) * static_cast<float>(i) / nv;
    m.v.push_back(x);
  }
  auto at = [&](int i, int j) { return base + i * (nu + 1) + j; };
  for (int i = 0; i < nv; ++i) {
    int j = 0;
    while (j < nu) {
      // The test point is f at the middle of the quad's (u, v) cell, not the average of its
      // corners.
      auto kept = [&](int jj) {
        if (!o.keep) return true;
        return o.keep(f((jj + 0.5f) / nu, (i + 0.5f) / nv));
      };
      if (!kept(j)) {
        ++j;
        continue;
      }
      int j1 = j;
      while (j1 < nu && kept(j1)) ++j1;
      // One strip covers one unbroken run of kept quads, including the closing column j1. With nu
      // = 6 and quad 2 rejected, the row gives strips of 6 and 8 indices.
      Strip s;
      for (int jj = j; jj <= j1; ++jj) {
        // A strip A0 B0 A1 B1 ... (A on row i, B on row i + 1) is drawn from the side du x dv points to: the
        // drawing mirrors y, which turns the file's winding around.
        if (outward) {
          s.idx.push_back(at(i, jj));
          s.idx.push_back(at(i + 1, jj));
        } else {
          s.idx.push_back(at(i + 1, jj));
          s.idx.push_back(at(i, jj));
        }
      }
      m.strips.push_back(std::move(s));
      j = j1;
    }
  }
}

int SubmodelBuilder::triangles() const {
  int n = 0;
  for (const MeshData& m : meshes_)
    for (const Strip& s : m.strips) n += static_cast<int>(s.idx.size()) - 2;
  return n;
}

int SubmodelBuilder::vertices() const {
  int n = 0;
  for (const MeshData& m : meshes_) n += static_cast<int>(m.v.size());
  return n;
}

ModelDesc::Submodel SubmodelBuilder::build(const std::string& name,
                                           const std::vector<ModelDesc::Texture>& textures) const {
  // Checked before anything is built, so that an oversized submodel stops with its name and
  // counts.
  if (vertices() > mdl::kMaxSubmodelVertices || triangles() > mdl::kMaxSubmodelTriangles)
    throw std::runtime_error(name + ": " + std::to_string(vertices()) + " vertices, " + std::to_string(triangles()) +
                             " triangles: more than a submodel holds");
  ModelDesc::Submodel sub;
  sub.name = name;
  std::vector<MeshData> sorted = meshes_;
  // Meshes come out in skin order, whatever order the surfaces were added in. Strip indices count
  // from the start of their own mesh, so base is added only after this sort.
  std::stable_sort(sorted.begin(), sorted.end(), [](const MeshData& a, const MeshData& b) { return a.skin < b.skin; });
  for (const MeshData& m : sorted) {
    const int base = static_cast<int>(sub.vertices.size());
    // at throws when a surface names a skin that has no texture record.
    const ModelDesc::Texture& tex = textures.at(static_cast<size_t>(m.skin));
    for (const Vtx& x : m.v) {
      V3 p, n;
      // The shading turn is applied in model space, before the normal goes into its bone's space,
      // so that it leans the same way on all bones.
      const V3 shaded = sk_.shading * x.n;
      if (rest_) {
        p = rest_->toLocal(x.bone, x.p);
        n = rest_->r[x.bone].transposed() * shaded;
      } else {
        // Bind rotations are zero, so subtracting the bone's position is the whole change of
        // space. With a rest pose, the bone's rotation has to be undone as well.
        p = x.p - sk_.bones[x.bone].pos;
        n = shaded;
      }
      sub.vertices.push_back({x.bone, p.x, p.y, p.z});
      sub.normals.push_back({x.bone, n.x, n.y, n.z});
    }
    ModelDesc::Mesh mesh;
    mesh.skinRef = m.skin;
    mesh.normalCount = static_cast<int>(m.v.size());
    for (const Strip& s : m.strips) {
      ModelDesc::Group g;
      for (int i : s.idx) {
        const Vtx& x = m.v[static_cast<size_t>(i)];
        // Each vertex has exactly one normal, so both share an index. Texture positions become
        // whole pixels: s = 0.5 on a width of 256 gives 128.
        g.vertices.push_back({base + i, base + i, static_cast<int>(std::lround(x.s * tex.width)),
                              static_cast<int>(std::lround(x.t * tex.height))});
      }
      mesh.groups.push_back(std::move(g));
    }
    sub.meshes.push_back(std::move(mesh));
  }
  return sub;
}

SurfaceFn ellipsoid(V3 c, V3 r, V3 ax, V3 ay, V3 az) {
  return [=](float u, float v) {
    // v is clamped because callers may probe past the poles, while u simply wraps round. With the
    // default axes du x dv points inward, so the shape depends on autoOrient or flip to face out.
    float th = kPi * std::clamp(v, 0.0f, 1.0f), ph = 2 * kPi * u;
    return c + ax * (r.x * std::sin(th) * std::cos(ph)) + ay * (r.y * std::sin(th) * std::sin(ph)) +
           az * (r.z * std::cos(th));
  };
}

SurfaceFn limb(V3 a, V3 b, std::function<float(float)> r, V3 side, float sx, float sy) {
  V3 w = normalized(b - a);
  // Removes the part of side that runs along the limb; side must not be parallel to it, or no
  // direction across would be left.
  V3 e1 = normalized(side - w * dot(side, w));
  V3 e2 = cross(w, e1);
  return [=](float u, float v) {
    float vv = std::clamp(v, 0.0f, 1.0f), ph = 2 * kPi * u;
    float rad = r(vv);
    return a + (b - a) * vv + e1 * (rad * sx * std::cos(ph)) + e2 * (rad * sy * std::sin(ph));
  };
}

// Scales the radius by a quarter-ellipse profile near either end. With roundness 0.25 and v =
// 0.05, q is 0.8 and the factor 0.6; at the very end it is 0, which closes the limb. A roundness
// of 0 skips the branch and leaves the ends open.
std::function<float(float)> taper(float r0, float r1, float roundness) {
  return [=](float v) {
    float d = std::min(v, 1 - v);
    float k = 1;
    if (d < roundness) {
      float q = (roundness - d) / roundness;
      k = std::sqrt(std::max(0.0f, 1 - q * q));
    }
    return mix(r0, r1, v) * k;
  };
}

SurfaceFn torus(V3 c, V3 axis, float R, float r) {
  V3 w = normalized(axis);
  V3 e1 = normalized(std::fabs(w.x) < 0.9f ? cross(w, V3{1, 0, 0}) : cross(w, V3{0, 1, 0}));
  V3 e2 = cross(w, e1);
  return [=](float u, float v) {
    float ph = 2 * kPi * u, ps = 2 * kPi * v;
    V3 radial = e1 * std::cos(ph) + e2 * std::sin(ph);
    return c + radial * (R + r * std::cos(ps)) + w * (r * std::sin(ps));
  };
}

// bump receives the point before it is moved. Since surface differentiates the displaced function,
// the normals follow the lumps too.
SurfaceFn displaced(SurfaceFn f, V3 c, std::function<float(V3)> bump) {
  return [=](float u, float v) {
    V3 p = f(u, v);
    return p + normalized(p - c) * bump(p);
  };
}

// ---- Textures ---------------------------------------------------------------------------------------------------

void Picture::paint(const std::function<Rgb(float, float)>& f) {
  // Samples at pixel centres: a picture 4 wide is painted at s = 0.125, 0.375, 0.625 and 0.875.
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x) px_[static_cast<size_t>(y) * w_ + x] = f((x + 0.5f) / w_, (y + 0.5f) / h_);
}

bool Picture::save(const std::string& path) const {
  std::vector<uint8_t> rgba(px_.size() * 4);
  // Painted colours may leave 0..255, and clamping comes before the cast so that they saturate
  // instead of wrapping.
  auto byte = [](float v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)); };
  for (size_t i = 0; i < px_.size(); ++i) {
    rgba[i * 4] = byte(px_[i].r);
    rgba[i * 4 + 1] = byte(px_[i].g);
    rgba[i * 4 + 2] = byte(px_[i].b);
    rgba[i * 4 + 3] = 255;
  }
  return gfx::writePng(path, w_, h_, rgba.data());
}

float hash01(uint32_t a, uint32_t b, uint32_t c) {
  uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u ^ (c + 0x165667B1u) * 0xC2B2AE3Du;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  h *= 0x297A2D39u;
  h ^= h >> 15;
  // Keeps the top 24 bits, which a float holds exactly, so the largest result is 16777215 /
  // 16777216 and 1 is not reached.
  return static_cast<float>(h >> 8) / 16777216.0f;
}

float noise(float s, float t, int period, uint32_t seed) {
  float x = s * period, y = t * period;
  float fx = std::floor(x), fy = std::floor(y);
  int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
  float ax = smooth(x - fx), ay = smooth(y - fy);
  auto at = [&](int i, int j) {
    // Wraps the cell index, negative ones too, so that opposite edges share corners and the
    // pattern tiles: with period 4, cell -1 becomes 3 and cell 4 becomes 0. period must not be 0.
    uint32_t ci = static_cast<uint32_t>(((i % period) + period) % period);
    uint32_t cj = static_cast<uint32_t>(((j % period) + period) % period);
    return hash01(ci, cj, seed);
  };
  return mix(mix(at(ix, iy), at(ix + 1, iy), ax), mix(at(ix, iy + 1), at(ix + 1, iy + 1), ax), ay);
}

float fbm(float s, float t, int period, uint32_t seed, int octaves) {
  float sum = 0, amp = 0.5f, norm = 0;
  for (int k = 0; k < octaves; ++k) {
    sum += amp * noise(s, t, period << k, seed + 17u * k);
    norm += amp;
    amp *= 0.5f;
  }
  return sum / norm;
}

}  // namespace floeplay::mediagen
