// "gull1.mdl" and "albatros.mdl". Both birds face +x, +y is their left, +z up. The gull is only ever seen in the
// air (drawn at scale 0.3, so its wings span some 200 units); the albatross flies past, lands on the floe with its
// feet on the origin and plays its part in the rocket show (drawn at scale 1).
#include <cmath>

#include "models/Characters.h"

namespace floeplay::mediagen {

namespace {

V3 mirror(V3 p) {
  return {p.x, -p.y, p.z};
}

SurfaceOptions grid(int nu, int nv, float s0 = 0, float s1 = 1, float t0 = 0, float t1 = 1) {
  SurfaceOptions o;
  o.nu = nu;
  o.nv = nv;
  o.s0 = s0;
  o.s1 = s1;
  o.t0 = t0;
  o.t1 = t1;
  return o;
}

float wave(float sec, float hz, float phase = 0) {
  return std::sin((sec * hz + phase) * 2 * kPi);
}

using Profile = std::function<float(float)>;

// v -> a at 0 to b at 1.
Profile lin(float a, float b) {
  return [=](float v) { return mix(a, b, v); };
}

// A shaped wing panel from y0 to y1 along the span (side -1 right, +1 left) at height z: an arched section
// (fuller above than below) of chord chord(v) whose middle lies at x = mid(v) and of thickness thick(v), v = 0 at
// the inner end. Both ends close; a chord that runs to 0 at the outer end makes a pointed tip. Texture s runs
// around (the upper side first), t along the span.
SurfaceFn wingPanel(float side, float y0, float y1, float z, Profile mid, Profile chord, Profile thick) {
  return [=](float u, float v) {
    float vv = std::clamp(v, 0.0f, 1.0f), th = 2 * kPi * u;
    constexpr float kCap = 0.06f;
    float d = std::min(vv, 1 - vv), cap = 1;
    if (d < kCap) cap = std::sqrt(std::max(0.0f, 1 - (kCap - d) * (kCap - d) / (kCap * kCap)));
    float half = 0.5f * chord(vv) * std::max(cap, 0.2f), h = thick(vv) * cap;
    float sn = std::sin(th), cs = std::cos(th);
    // The leading edge (+x) is round and thick, the trailing edge thin.
    float lift = h * (sn > 0 ? 1.0f : 0.35f) * sn * (0.75f + 0.25f * cs);
    return V3{mid(vv) + half * cs, side * mix(y0, y1, vv), z + lift};
  };
}

// A bird's body along x from the tail end (a) to the breast (b): round in front, tapering to the tail.
SurfaceFn birdBody(V3 a, V3 b, float radius, float width = 0.95f) {
  return limb(
      a, b, [radius](float v) { return radius * std::pow(std::max(0.0f, std::sin(kPi * std::pow(v, 1.36f))), 0.55f); },
      {0, 1, 0}, width, 1.0f);
}

// A body of the belly colour with the back colour along the top (a birdBody's s = 0.25 is its back).
Picture mantlePicture(Rgb back, Rgb belly, uint32_t seed, float width, float soot = 0) {
  Picture p(64, 64);
  p.paint([=](float s, float t) {
    Rgb c = mixc(back, belly, ramp(std::fabs(s - 0.25f), width, width + 0.06f));
    c = shade(c, 0.93f + 0.08f * fbm(s, t, 8, seed));
    if (soot > 0) c = mixc(c, {45, 42, 40}, soot * (0.4f + 0.6f * fbm(s, t, 4, seed + 3)));
    return c;
  });
  return p;
}

// Feathers: white below, the given top colour above (s < 0.5 is the upper side), the outer end darkened by tip.
Picture wingPicture(Rgb top, Rgb below, Rgb tip, float tipFrom, uint32_t seed, float soot = 0) {
  Picture p(64, 64);
  p.paint([=](float s, float t) {
    bool upper = s < 0.5f;
    float feather = 0.9f + 0.1f * noise(s * 4, t, 16, seed);
    Rgb c = upper ? top : below;
    c = mixc(c, tip, ramp(t, tipFrom, tipFrom + 0.12f));
    c = shade(c, feather);
    if (soot > 0) c = mixc(c, {45, 42, 40}, soot * (0.5f + 0.5f * fbm(s, t, 4, seed + 7)));
    return c;
  });
  return p;
}

Picture flat(Rgb c, uint32_t seed, float soot = 0, int size = 32) {
  Picture p(size, size);
  p.paint([=](float s, float t) {
    Rgb x = shade(c, 0.94f + 0.08f * fbm(s, t, 4, seed));
    if (soot > 0) x = mixc(x, {45, 42, 40}, soot * (0.45f + 0.55f * fbm(s, t, 4, seed + 5)));
    return x;
  });
  return p;
}

// Body: the top (t < 0.4) in the back colour, the rest white.
Picture bodyPicture(Rgb back, Rgb belly, uint32_t seed, float soot = 0) {
  Picture p(64, 64);
  p.paint([=](float s, float t) {
    Rgb c = mixc(back, belly, ramp(t, 0.3f, 0.42f));
    c = shade(c, 0.93f + 0.08f * fbm(s, t, 8, seed));
    if (soot > 0) c = mixc(c, {45, 42, 40}, soot * (0.4f + 0.6f * fbm(s, t, 4, seed + 3)));
    return c;
  });
  return p;
}

// ---- The gull -----------------------------------------------------------------------------------------------------

enum GullBone { gRoot, gBody, gNeck, gHead, gTail, gWingR1, gWingR2, gWingR3, gWingL1, gWingL2, gWingL3, gBones };

Skeleton gullSkeleton() {
  Skeleton s;
  s.add("root", -1, {0, 0, 0});
  s.add("body", gRoot, {0, 0, 0});
  s.add("neck", gBody, {14, 0, 2});
  s.add("head", gNeck, {20, 0, 4});
  s.add("tail", gBody, {-17, 0, 1});
  for (int side = 0; side < 2; ++side) {
    auto m = [&](V3 p) { return side == 0 ? p : mirror(p); };
    const char* n = side == 0 ? "_r" : "_l";
    int a = s.add(std::string("wing1") + n, gBody, m({2, -6, 2}));
    int b = s.add(std::string("wing2") + n, a, m({1, -40, 2}));
    s.add(std::string("wing3") + n, b, m({-2, -70, 2}));
  }
  return s;
}

// Wing angles: up (+ raises the wing), sweep (+ sweeps it back), for the three segments of both wings.
struct GullWings {
  float up1, up2, up3, sweep2, sweep3;
};
void setWings(Pose& p, const GullWings& w, int r1, int l1) {
  int r[3] = {r1, r1 + 1, r1 + 2}, l[3] = {l1, l1 + 1, l1 + 2};
  float up[3] = {w.up1, w.up2, w.up3}, sweep[3] = {0, w.sweep2, w.sweep3};
  for (int i = 0; i < 3; ++i) {
    p.rot[r[i]] = {-up[i], 0, -sweep[i]};
    p.rot[l[i]] = {up[i], 0, sweep[i]};
  }
}

// Flapping, phase in cycles: a deep downstroke with the outer wing lagging, a folded upstroke.
GullWings flap(float phase, float depth = 1) {
  float s = std::sin(phase * 2 * kPi), s2 = std::sin((phase - 0.08f) * 2 * kPi),
        s3 = std::sin((phase - 0.16f) * 2 * kPi);
  float up = std::max(0.0f, std::cos(phase * 2 * kPi));  // upstroke share
  return {0.1f + 0.65f * s * depth, 0.35f * s2 * depth, 0.45f * s3 * depth, 0.3f * up * depth, 0.5f * up * depth};
}
const GullWings kGlide{0.08f, 0.03f, 0.1f, 0.05f, 0.12f};

GullWings mixWings(const GullWings& a, const GullWings& b, float t) {
  return {mix(a.up1, b.up1, t), mix(a.up2, b.up2, t), mix(a.up3, b.up3, t), mix(a.sweep2, b.sweep2, t),
          mix(a.sweep3, b.sweep3, t)};
}

}  // namespace

CharacterModel makeGull() {
  CharacterModel m;
  m.file = "gull1.mdl";
  static const Skeleton sk = gullSkeleton();
  writeBones(sk, m.desc);
  TextureSet& t = m.textures;
  int body = t.add("gull_body.png", mantlePicture({160, 168, 182}, {250, 250, 252}, 101, 0.1f));
  int white = t.add("gull_white.png", flat({250, 250, 252}, 102));
  int wing = t.add("gull_wing.png", wingPicture({160, 168, 182}, {238, 240, 244}, {160, 168, 182}, 2, 103));
  int tip = t.add("gull_tip.png", wingPicture({160, 168, 182}, {225, 228, 234}, {25, 25, 30}, 0.3f, 104));
  int beak = t.add("gull_beak.png", flat({245, 200, 50}, 105));
  int dark = t.add("gull_dark.png", flat({20, 20, 24}, 106));
  int red = t.add("gull_red.png", flat({215, 40, 30}, 107));
  m.desc.textures = t.records;

  SubmodelBuilder b(sk);
  // A slim body with a grey back, a round white head, a yellow bill with its red spot, a white wedge of a tail.
  b.surface(body, birdBody({-17, 0, 1}, {19, 0, 3}, 7.0f), boneOf(gBody), grid(10, 6));
  b.surface(white, ellipsoid({21, 0, 3.5f}, {7, 5.2f, 5.5f}), boneOf(gHead), grid(6, 4));
  b.surface(beak, limb({26, 0, 3}, {35, 0, 1.5f}, [](float v) { return mix(1.7f, 0.3f, v) * (v < 0.05f ? 0.5f : 1); }),
            boneOf(gHead), grid(5, 2));
  b.surface(red, ellipsoid({32.5f, 0, 1.3f}, {1.1f, 0.9f, 0.7f}), boneOf(gHead), grid(3, 2));
  for (int side = 0; side < 2; ++side) {
    float sy = side == 0 ? 1.0f : -1.0f;
    b.surface(dark, ellipsoid({24.5f, 3.9f * sy, 5.5f}, {0.9f, 0.7f, 0.9f}), boneOf(gHead), grid(4, 3));
  }
  b.surface(white, limb({-13, 0, 1.5f}, {-29, 0, 1}, taper(3.5f, 6.5f, 0.15f), {0, 1, 0}, 1, 0.22f), boneOf(gTail),
            grid(6, 3));
  // Long pointed wings: a broad arm, a hand that narrows and sweeps back, and black primaries that end in a point.
  for (int side = 0; side < 2; ++side) {
    float sd = side == 0 ? -1.0f : 1.0f;
    int w1 = side == 0 ? gWingR1 : gWingL1;
    b.surface(wing, wingPanel(sd, 3, 42, 2, lin(-1.5f, -1.5f), lin(21, 19), lin(2.0f, 1.6f)), boneOf(w1), grid(6, 3));
    b.surface(wing, wingPanel(sd, 38, 72, 2, lin(-1.5f, -3.0f), lin(19, 13), lin(1.5f, 1.1f)), boneOf(w1 + 1),
              grid(6, 3));
    b.surface(tip,
              wingPanel(
                  sd, 68, 106, 2, [](float v) { return mix(-3.0f, -9.0f, v * v); },
                  [](float v) { return 13.0f * std::sqrt(std::max(0.0f, 1 - v * v)) + 0.5f; }, lin(1.0f, 0.4f)),
              boneOf(w1 + 2), grid(6, 4));
  }
  m.desc.bodyParts = {{"gull", 1, {b.build("gull", t.records)}}};

  auto pose = [&](const GullWings& w) {
    Pose p(gBones);
    setWings(p, w, gWingR1, gWingL1);
    return p;
  };
  auto bodyMotion = [](Pose& p, float sec, float flapping, float phase) {
    // The body rises on each downstroke; the head keeps level and looks about while gliding.
    p.move[gBody].z += -1.5f * std::sin(phase * 2 * kPi) * flapping;
    p.rot[gBody].y += 0.04f * std::cos(phase * 2 * kPi) * flapping;
    p.rot[gHead].z += 0.2f * wave(sec, 0.3f) * (1 - flapping);
    p.rot[gTail].x += 0.1f * wave(sec, 0.45f) * (1 - flapping);
  };
  constexpr float kFlap = 0.6f;  // seconds a wing beat
  {
    Animation a("idle1", 3, 15, sk);
    a.key(0, pose(kGlide)).key(1, pose(kGlide));
    a.layer([&](float, float sec, Pose& p) {
      float tilt = 0.06f * wave(sec, 1 / 3.0f);
      p.rot[gBody].x += tilt;
      GullWings w = kGlide;
      w.up3 += 0.05f * wave(sec, 2 / 3.0f);
      setWings(p, w, gWingR1, gWingL1);
      p.rot[gWingR1].x += tilt * 0.5f;
      p.rot[gWingL1].x += tilt * 0.5f;
      bodyMotion(p, sec, 0, 0);
    });
    a.write(m.desc);
  }
  {
    Animation a("fly1", kFlap * 2, 20, sk);
    a.layer([&](float, float sec, Pose& p) {
      float ph = sec / kFlap;
      setWings(p, flap(ph), gWingR1, gWingL1);
      bodyMotion(p, sec, 1, ph);
    });
    a.write(m.desc);
  }
  {  // Gliding into a beat: the wings rise from the glide to the top of a stroke, beat down and come up to the
     // point where "fly1" starts.
    Animation a("from_idle1", kFlap, 20, sk);
    a.layer([&](float f, float sec, Pose& p) {
      float ph = 0.25f + 0.75f * f;
      setWings(p, mixWings(kGlide, flap(ph), ramp(f, 0, 0.3f)), gWingR1, gWingL1);
      bodyMotion(p, sec, ramp(f, 0, 0.3f), ph);
    });
    a.write(m.desc);
  }
  {  // A last beat that fades into the glide.
    Animation a("to_idle1", kFlap * 1.5f, 20, sk);
    a.layer([&](float f, float sec, Pose& p) {
      float ph = sec / kFlap;
      float k = 1 - ramp(f, 0.3f, 1.0f);
      setWings(p, mixWings(kGlide, flap(ph, k), k), gWingR1, gWingL1);
      bodyMotion(p, sec, k, ph);
    });
    a.write(m.desc);
  }
  return m;
}

// ---- The albatross ------------------------------------------------------------------------------------------------

namespace {

enum AlbaBone {
  aRoot,
  aBody,
  aNeck1,
  aNeck2,
  aHead,
  aJaw,
  aTail,
  aWingR1,
  aWingR2,
  aWingR3,
  aWingL1,
  aWingL2,
  aWingL3,
  aThighR,
  aShinR,
  aFootR,
  aThighL,
  aShinL,
  aFootL,
  aBones
};

Skeleton albatrossSkeleton() {
  Skeleton s;
  s.add("root", -1, {0, 0, 0});
  s.add("body", aRoot, {0, 0, 25});
  s.add("neck1", aBody, {11, 0, 29});
  s.add("neck2", aNeck1, {15, 0, 36});
  s.add("head", aNeck2, {17, 0, 43});
  s.add("jaw", aHead, {21, 0, 42.5f});
  s.add("tail", aBody, {-15, 0, 25});
  for (int side = 0; side < 2; ++side) {
    auto m = [&](V3 p) { return side == 0 ? p : mirror(p); };
    const char* n = side == 0 ? "_r" : "_l";
    int a = s.add(std::string("wing1") + n, aBody, m({4, -8, 31}));
    int b = s.add(std::string("wing2") + n, a, m({3, -30, 31}));
    s.add(std::string("wing3") + n, b, m({0, -52, 31}));
  }
  for (int side = 0; side < 2; ++side) {
    auto m = [&](V3 p) { return side == 0 ? p : mirror(p); };
    const char* n = side == 0 ? "_r" : "_l";
    int a = s.add(std::string("thigh") + n, aBody, m({2, -5, 18}));
    int b = s.add(std::string("shin") + n, a, m({4, -5, 10}));
    s.add(std::string("foot") + n, b, m({1, -5, 1}));
  }
  return s;
}

const Skeleton& albatross() {
  static const Skeleton s = albatrossSkeleton();
  return s;
}

struct Textures {
  int body, white, wing, tip, beak, dark, leg, scarf, cap;
};

Textures albatrossTextures(TextureSet& t, bool sooty) {
  float s = sooty ? 0.6f : 0;
  std::string x = sooty ? "_soot" : "";
  Textures k;
  k.body = t.add("alba_body" + x + ".png", bodyPicture({232, 232, 236}, {250, 250, 252}, 201, s));
  k.white = t.add("alba_head" + x + ".png", flat({248, 248, 250}, 202, s));
  k.wing = t.add("alba_wing" + x + ".png", wingPicture({62, 56, 56}, {240, 240, 242}, {62, 56, 56}, 2, 203, s));
  k.tip = t.add("alba_tip" + x + ".png", wingPicture({55, 50, 50}, {215, 215, 218}, {30, 28, 28}, 0.55f, 204, s));
  k.beak = t.add("alba_beak" + x + ".png", flat({238, 196, 150}, 205, s * 0.5f));
  k.dark = t.add("alba_dark" + x + ".png", flat({30, 28, 30}, 206));
  k.leg = t.add("alba_leg" + x + ".png", flat({214, 180, 182}, 207, s));
  k.scarf = t.add("alba_scarf" + x + ".png", flat({210, 30, 40}, 208, s));
  k.cap = t.add("alba_cap" + x + ".png", flat({120, 78, 40}, 209, s));
  return k;
}

// Wing angles for both sides: up (+ raises), sweep (+ back), twist; plus folding for standing.
// twist turns the arm about its span (- lifts the leading edge), which stands the folded wing on its edge.
struct Wings {
  float up1 = 0, up2 = 0, up3 = 0, sweep1 = 0, sweep2 = 0, sweep3 = 0, twist = 0;
};
void setWings(Pose& p, const Wings& w) {
  float up[3] = {w.up1, w.up2, w.up3}, sweep[3] = {w.sweep1, w.sweep2, w.sweep3};
  for (int i = 0; i < 3; ++i) {
    float tw = i == 0 ? w.twist : 0;
    p.rot[aWingR1 + i] = {-up[i], tw, -sweep[i]};
    p.rot[aWingL1 + i] = {up[i], tw, sweep[i]};
  }
}
Wings mixWings(const Wings& a, const Wings& b, float t) {
  return {mix(a.up1, b.up1, t),       mix(a.up2, b.up2, t),       mix(a.up3, b.up3, t),    mix(a.sweep1, b.sweep1, t),
          mix(a.sweep2, b.sweep2, t), mix(a.sweep3, b.sweep3, t), mix(a.twist, b.twist, t)};
}
// The long slow beat of an albatross; phase in cycles.
Wings beat(float phase, float depth = 1) {
  float s = std::sin(phase * 2 * kPi), s2 = std::sin((phase - 0.1f) * 2 * kPi);
  float up = std::max(0.0f, std::cos(phase * 2 * kPi));
  return {0.12f + 0.55f * s * depth, 0.2f * s2 * depth, 0.25f * s2 * depth, 0, 0.2f * up * depth, 0.3f * up * depth};
}
const Wings kSoar{0.06f, 0.02f, 0.06f, 0, 0.04f, 0.1f};
// Folded along the body for standing: the arm back, the hand forward along it, the tip back again.
const Wings kFolded{-0.3f, 0.06f, 0.06f, 1.4f, 2.95f, -2.9f, -1.45f};
// Spread wide and raised, for landing, the fright and either side of the dance.
const Wings kRaised{0.9f, 0.2f, 0.2f, 0.1f, 0.15f, 0.1f};
// Raised high for the dance, straight up side by side over the back: spread any wider, the near one leans across
// whatever stands beside the bird.
const Wings kDanceV{1.5f, 0.1f, 0.06f, 0, 0, 0};
// How far the dancing wings turn about their span, so that they show some of their face to the front.
constexpr float kDanceTwist = -0.7f;

// A pose in the albatross's own terms.
struct A {
  Pose p{aBones};
  explicit A(bool standing = true) {
    p.ik = {standing ? 1.0f : 0.0f, standing ? 1.0f : 0.0f, 0, 0};
    if (standing) {
      setWings(p, kFolded);
    } else {
      setWings(p, kSoar);
      tuck();
    }
  }
  A& wings(const Wings& w) {
    setWings(p, w);
    return *this;
  }
  // The legs trailing under the tail in flight.
  A& tuck() {
    p.ik[0] = p.ik[1] = 0;
    p.rot[aThighR] = p.rot[aThighL] = {0, -1.2f, 0};
    p.rot[aShinR] = p.rot[aShinL] = {0, -0.3f, 0};
    p.rot[aFootR] = p.rot[aFootL] = {0, -0.4f, 0};
    return *this;
  }
  // The neck and head: up (+ raises the beak), left turn, tilt.
  A& head(float up, float left = 0, float tilt = 0) {
    p.rot[aNeck1] = {tilt * 0.3f, -up * 0.35f, left * 0.3f};
    p.rot[aNeck2] = {tilt * 0.3f, -up * 0.35f, left * 0.3f};
    p.rot[aHead] = {tilt * 0.4f, -up * 0.3f, left * 0.4f};
    return *this;
  }
  A& neckForward(float a) {
    p.rot[aNeck1].y += a;
    p.rot[aNeck2].y -= a * 0.5f;
    return *this;
  }
  A& beak(float open) {
    p.rot[aJaw] = {0, open, 0};
    return *this;
  }
  // Body pitch (+ nose down), roll and height.
  A& body(float pitch, float roll = 0, float dz = 0, float dx = 0) {
    p.rot[aBody] = {roll, pitch, 0};
    p.move[aBody] = {dx, 0, dz};
    return *this;
  }
  A& footR(float dx, float dz) {
    p.move[aFootR] = {dx, 0, dz};
    return *this;
  }
  A& footL(float dx, float dz) {
    p.move[aFootL] = {dx, 0, dz};
    return *this;
  }
  A& tail(float up) {
    p.rot[aTail] = {0, -up, 0};
    return *this;
  }
  operator const Pose&() const { return p; }
};

Animation alba(const char* name, float seconds, float fps = 15) {
  Animation a(name, seconds, fps, albatross());
  a.chains({{aThighR, aShinR, aFootR, {-1, 0, 0}, 0, true}, {aThighL, aShinL, aFootL, {-1, 0, 0}, 1, true}});
  return a;
}

void albatrossBody(SubmodelBuilder& b, const Textures& k) {
  b.surface(k.body, birdBody({-17, 0, 25}, {15, 0, 28}, 10.0f, 0.92f), boneOf(aBody), grid(16, 12));
  // One smooth neck from the breast up into the head, its lower half on the first neck bone.
  b.surface(
      k.white,
      limb({8, 0, 25}, {17.5f, 0, 44},
           [](float v) {
             float top = v > 0.85f ? std::sqrt(std::max(0.0f, 1 - (v - 0.85f) * (v - 0.85f) / 0.0225f)) : 1;
             return mix(7.5f, 4.3f, smooth(v)) * top;
           }),
      [](V3 p) { return p.z < 34 ? aNeck1 : aNeck2; }, grid(12, 8));
  b.surface(k.white, ellipsoid({19, 0, 44.5f}, {6.2f, 4.6f, 4.8f}), boneOf(aHead), grid(12, 8));
  b.surface(k.beak,
            limb(
                {23, 0, 45}, {35, 0, 43.2f}, [](float v) { return mix(1.9f, 0.7f, v) * (v > 0.92f ? 0.6f : 1); },
                {0, 1, 0}, 1, 1.2f),
            boneOf(aHead), grid(10, 5));
  b.surface(k.dark, ellipsoid({35.2f, 0, 42.6f}, {0.9f, 0.75f, 1.1f}), boneOf(aHead), grid(6, 4));
  b.surface(k.beak,
            limb(
                {22, 0, 42.6f}, {33.5f, 0, 42.2f}, [](float v) { return mix(1.3f, 0.5f, v); }, {0, 1, 0}, 1, 0.6f),
            boneOf(aJaw), grid(8, 4));
  for (int side = 0; side < 2; ++side) {
    float sy = side == 0 ? -1.0f : 1.0f;
    b.surface(k.dark, ellipsoid({21.5f, 3.9f * sy, 46.2f}, {0.9f, 0.6f, 0.8f}), boneOf(aHead), grid(6, 4));
    b.surface(k.dark, ellipsoid({20.5f, 4.1f * sy, 47.3f}, {1.8f, 0.4f, 0.35f}), boneOf(aHead), grid(6, 3));
    int shin = side == 0 ? aShinR : aShinL, foot = side == 0 ? aFootR : aFootL, thigh = side == 0 ? aThighR : aThighL;
    b.surface(k.body, limb({1.5f, -5 * -sy, 21}, {3.8f, -5 * -sy, 10}, taper(3.2f, 2.0f, 0.4f)), boneOf(thigh),
              grid(8, 4));
    b.surface(k.leg, limb({4, -5 * -sy, 11}, {1, -5 * -sy, 1.2f}, taper(1.2f, 0.9f, 0.2f)), boneOf(shin), grid(8, 4));
    b.surface(k.leg, ellipsoid({5.5f, -5 * -sy, 0.7f}, {5.2f, 3.2f, 0.7f}), boneOf(foot), grid(10, 4));
  }
  // A short wedge of a tail, dark at its end.
  b.surface(k.tip, limb({-13, 0, 25.5f}, {-27, 0, 25}, taper(4.0f, 6.5f, 0.15f), {0, 1, 0}, 1, 0.24f), boneOf(aTail),
            grid(10, 5));
}

void albatrossWings(SubmodelBuilder& b, const Textures& k) {
  for (int side = 0; side < 2; ++side) {
    float sd = side == 0 ? -1.0f : 1.0f;
    int w1 = side == 0 ? aWingR1 : aWingL1;
    // Long narrow wings, dark above and white below, the hand tapering into a swept point.
    b.surface(k.wing, wingPanel(sd, 5, 33, 31, lin(3, 2), lin(16, 14), lin(2.2f, 1.7f)), boneOf(w1), grid(12, 6));
    b.surface(k.wing, wingPanel(sd, 28, 56, 31, lin(2, 0.5f), lin(14, 11), lin(1.6f, 1.2f)), boneOf(w1 + 1),
              grid(12, 6));
    b.surface(k.tip,
              wingPanel(
                  sd, 50, 82, 31, [](float v) { return mix(0.5f, -5.0f, v * v); },
                  [](float v) { return 11.0f * std::sqrt(std::max(0.0f, 1 - v * v)) + 0.5f; }, lin(1.1f, 0.4f)),
              boneOf(w1 + 2), grid(12, 6));
  }
}

// The rocket role: a red scarf with a flying end and a leather cap.
void albatrossCostume(SubmodelBuilder& b, const Textures& k) {
  b.surface(k.scarf, torus({13, 0, 32}, {0.55f, 0, 1}, 5.6f, 1.5f), boneOf(aNeck1), grid(14, 6));
  b.surface(k.scarf, limb({9, 2, 31}, {-3, 5, 27}, taper(1.8f, 1.2f, 0.2f), {0, 0, 1}, 1, 0.4f), boneOf(aNeck1),
            grid(8, 4));
  b.surface(k.cap, ellipsoid({18, 0, 47}, {5.4f, 4.9f, 2.8f}), boneOf(aHead), grid(12, 6));
  b.surface(k.dark, torus({19.5f, 0, 47.6f}, {0, 0, 1}, 5.0f, 0.5f), boneOf(aHead), grid(14, 4));
}

}  // namespace

CharacterModel makeAlbatross() {
  CharacterModel m;
  m.file = "albatros.mdl";
  const Skeleton& sk = albatross();
  writeBones(sk, m.desc);
  Textures clean = albatrossTextures(m.textures, false);
  Textures sooty = albatrossTextures(m.textures, true);
  m.desc.textures = m.textures.records;
  // Skin slots are the clean textures' indices; family 1 names their sooty twins.
  std::vector<int16_t> row0, row1;
  for (int i = 0; i < 9; ++i) {
    row0.push_back(static_cast<int16_t>(i));
    row1.push_back(static_cast<int16_t>(i + 9));
  }
  (void)sooty;
  m.desc.skinFamilies = {row0, row1};
  std::vector<ModelDesc::Texture> slots(m.textures.records.begin(), m.textures.records.begin() + 9);

  SubmodelBuilder body(sk), wings(sk), costume(sk);
  albatrossBody(body, clean);
  albatrossWings(wings, clean);
  albatrossCostume(costume, clean);
  m.desc.bodyParts = {{"body", 1, {body.build("body", slots)}},
                      {"role", 1, {ModelDesc::Submodel{}, costume.build("rocket_role", slots)}},
                      {"wings", 2, {wings.build("wings", slots)}}};

  auto idle = [](float, float sec, Pose& p) {
    p.rot[aBody].y += 0.015f * wave(sec, 0.35f);
    p.rot[aHead].z += 0.05f * wave(sec, 0.2f);
  };
  constexpr float kBeat = 1.2f;  // seconds a wing beat
  {
    Animation a = alba("fly", kBeat, 20);
    a.key(0, A(false)).key(1, A(false));
    a.layer([](float, float sec, Pose& p) {
      float ph = sec / kBeat;
      setWings(p, beat(ph));
      p.move[aBody].z -= 2.0f * std::sin(ph * 2 * kPi);
      p.rot[aHead].y -= 0.05f * std::sin(ph * 2 * kPi);
    });
    a.write(m.desc);
  }
  {  // The fly-past: a long glide with two beats in the middle.
    Animation a = alba("fly2", 4.8f, 15);
    a.key(0, A(false)).key(1, A(false));
    a.layer([](float f, float sec, Pose& p) {
      float w = window(f, 0.3f, 0.36f, 0.64f, 0.7f);
      float ph = (sec - 0.3f * 4.8f) / kBeat;
      setWings(p, mixWings(kSoar, beat(ph), w));
      p.move[aBody].z -= 2.0f * std::sin(ph * 2 * kPi) * w;
      p.rot[aBody].x += 0.08f * wave(sec, 1 / 4.8f) * (1 - w);
      p.rot[aHead].z += 0.15f * wave(sec, 1 / 4.8f, 0.25f);
    });
    a.write(m.desc);
  }
  {  // Frightened by the pipe: wings flung up, beak wide, body thrown nose-up, then back to the glide.
    Animation a = alba("shocked", 1.6f);
    A fright = A(false).wings(kRaised).body(-0.5f).head(0.6f, 0, 0.2f).beak(0.45f).tail(0.4f);
    fright.p.rot[aThighR] = fright.p.rot[aThighL] = {0, 0.3f, 0};
    a.key(0, A(false))
        .key(0.12f, fright)
        .key(0.45f, A(fright).head(0.3f, 0.3f))
        .key(0.75f, A(false).head(0.1f))
        .key(1, A(false));
    a.layer([](float f, float sec, Pose& p) {
      float w = window(f, 0.1f, 0.14f, 0.5f, 0.6f);
      p.rot[aWingR1].x += 0.2f * wave(sec, 5) * w;
      p.rot[aWingL1].x -= 0.2f * wave(sec, 5) * w;
      p.rot[aHead].z += 0.3f * wave(sec, 4) * w;
    });
    a.write(m.desc);
  }
  {  // Landing: legs forward, wings cupped back to brake, then folded on the floe.
    Animation a = alba("down_for_rocket", 1.8f);
    A brake = A(false).wings({0.7f, 0.2f, 0.1f, -0.3f, 0.2f, 0.2f}).body(-0.6f).head(-0.2f).tail(0.5f);
    brake.p.ik = {1, 1, 0, 0};
    brake.footR(4, 2).footL(4, 2);
    A touch = A().wings({0.8f, 0.1f, 0.1f, 0.2f, 0, 0}).body(0.15f, 0, -2).head(-0.1f);
    a.key(0, A(false)).key(0.25f, brake).key(0.5f, touch).key(0.75f, A().body(0.05f, 0, -1)).key(1, A());
    a.layer(idle);
    a.write(m.desc);
  }
  {  // Pushing the rocket along with its breast and beak: a fast waddle, head low, wings half open.
    Animation a = alba("draw_rocket", 0.5f, 24);
    A push = A().body(0.3f, 0, -1.5f)
                 .neckForward(0.6f)
                 .head(-0.1f)
                 .wings({0.15f, 0.06f, 0.06f, 1.15f, 2.95f, -2.9f, -1.45f});
    a.key(0, push).key(1, push);
    a.layer([](float f, float, Pose& p) {
      float ph = f * 2 * kPi;
      for (int side = 0; side < 2; ++side) {
        float s = std::sin(ph + side * kPi), c = std::cos(ph + side * kPi);
        int foot = side == 0 ? aFootR : aFootL;
        p.move[foot].x += 5 * c;
        p.move[foot].z += 2.5f * std::max(0.0f, s);
      }
      p.rot[aBody].x += 0.12f * std::sin(ph);
      p.move[aBody].z += 0.8f * std::fabs(std::sin(ph));
    });
    a.write(m.desc);
  }
  {  // The last shove, a step back, up straight, a proud flourish toward the bear.
    Animation a = alba("draw_rocket_finish", 1.6f);
    A push = A().body(0.3f, 0, -1.5f)
                 .neckForward(0.6f)
                 .head(-0.1f)
                 .wings({0.15f, 0.06f, 0.06f, 1.15f, 2.95f, -2.9f, -1.45f});
    A shove = A(push).body(0.45f, 0, -1.5f, 2).neckForward(0.3f);
    A flourish = A().wings({0.9f, 0.1f, 0.1f, 0.2f, 0, 0}).head(0.3f, 0.2f).body(-0.1f);
    a.key(0, push).key(0.2f, shove).key(0.4f, A().body(0.05f, 0, 0, -2)).key(0.65f, flourish).key(1, A());
    a.write(m.desc);
  }
  {  // Waiting beside the rocket: looks at the bear, shifts its weight, a flick of the tail.
    Animation a = alba("wait", 3);
    a.key(0, A()).key(0.3f, A().head(0.05f, 0.3f)).key(0.65f, A().head(-0.05f, -0.2f, 0.15f)).key(1, A());
    a.layer([](float, float sec, Pose& p) {
      p.move[aBody].y += 0.8f * wave(sec, 1 / 3.0f);
      p.rot[aTail].z += 0.2f * std::max(0.0f, wave(sec, 2.0f)) * std::max(0.0f, wave(sec, 1 / 3.0f));
      p.rot[aBody].y += 0.015f * wave(sec, 0.35f);
    });
    a.write(m.desc);
  }
  {  // The blast: thrown back, wings flung open, beak wide; it totters, shakes itself and stands up again.
    Animation a = alba("burst_rocket", 2.6f);
    A blown = A().wings(kRaised).body(-0.55f, 0, 1, -4).head(0.5f, 0, 0.3f).beak(0.5f).tail(0.6f);
    A totter =
        A().wings({0.25f, 0.06f, 0.06f, 1.0f, 2.95f, -2.9f, -1.45f}).body(0.1f, 0.2f, -2).head(-0.2f, 0.3f, 0.4f);
    a.key(0, A())
        .key(0.1f, blown)
        .key(0.3f, A(blown).body(-0.3f, 0, 0, -3))
        .key(0.5f, totter)
        .key(0.75f, A(totter).body(0, -0.15f, -1))
        .key(1, A());
    a.layer([](float f, float sec, Pose& p) {
      float w = window(f, 0.45f, 0.5f, 0.85f, 0.95f);
      p.rot[aHead].z += 0.35f * wave(sec, 3) * w;
      p.rot[aBody].x += 0.08f * wave(sec, 3, 0.5f) * w;
    });
    a.write(m.desc);
  }
  A up = A().head(0.9f, 0.1f).body(-0.15f).beak(0.15f);
  {
    Animation a = alba("head_up_wait", 14);
    a.key(0, A()).key(0.08f, up).key(0.93f, up).key(1, A());
    a.layer([](float f, float sec, Pose& p) {
      float w = window(f, 0.06f, 0.1f, 0.9f, 0.94f);
      p.rot[aHead].z += 0.12f * wave(sec, 1 / 4.0f) * w;
      p.rot[aNeck2].z += 0.1f * wave(sec, 1 / 4.0f) * w;
    });
    a.write(m.desc);
  }
  {
    // It lowers its head and opens its wings: the dance that follows starts with them raised.
    Animation a = alba("head_down", 1.6f);
    a.key(0, up)
        .key(0.6f, A().head(0.1f))
        .key(0.8f, A().wings({0.9f, 0.1f, 0.1f, 0.7f, 1.2f, -1.0f, -0.7f}).head(0.15f))
        .key(1, A().wings(kRaised).head(0.2f));
    a.write(m.desc);
  }
  {  // A happy hop from foot to foot, wings straight up side by side over its back, the tips flicking, head bobbing.
    // The bird turns as it dances, so the wings stay close above its own body whichever way it faces: spread, they
    // would sweep across the bear beside it.
    Animation a = alba("dance", 1.6f, 20);
    // Thirteen passes in a row: the pose is the same at both ends of the loop.
    a.key(0, A().wings(kDanceV).head(0.25f)).key(1, A().wings(kDanceV).head(0.25f));
    a.layer([](float f, float, Pose& p) {
      float ph = f * 2 * kPi * 2;
      p.move[aBody].y += 1.0f * std::sin(ph * 0.5f);
      p.move[aBody].z += 2.5f * std::fabs(std::sin(ph));
      p.move[aFootR].z += 3 * std::max(0.0f, std::sin(ph * 0.5f));
      p.move[aFootL].z += 3 * std::max(0.0f, -std::sin(ph * 0.5f));
      // The hands flick back and forth about the vertical, not out to the side.
      p.rot[aWingR3].z -= 0.12f * std::sin(ph * 2);
      p.rot[aWingL3].z += 0.12f * std::sin(ph * 2);
      p.rot[aWingR2].x -= 0.06f * std::sin(ph);
      p.rot[aWingL2].x += 0.06f * std::sin(ph);
      // Each wing turned part way about its own span before it is raised: neither edge on nor a broad screen.
      for (int wing : {aWingR1, aWingL1})
        p.rot[wing] = (M3::euler(p.rot[wing]) * M3::euler({0, kDanceTwist, 0})).toEuler();
      p.rot[aHead].y += 0.2f * std::sin(ph);
      p.rot[aBody].x += 0.05f * std::sin(ph * 0.5f);
    });
    a.write(m.desc);
  }
  {  // Take-off: crouch, wings up, beats that lift it off the floe, ending in the flying pose.
    Animation a = alba("ready_fly", 2.4f, 20);
    A crouch = A().body(0.2f, 0, -4).wings(kRaised).head(0.1f);
    a.key(0, A().wings(kRaised).head(0.2f))
        .key(0.2f, crouch)
        .key(0.35f, A(false).body(-0.1f).wings(kRaised))
        .key(1, A(false));
    a.layer([](float f, float sec, Pose& p) {
      if (f <= 0.3f) return;
      // Beats from the raised wings on; the last frames meet the first of "fly".
      float ph = (sec - 0.3f * 2.4f) / kBeat * 1.4f;
      Wings w = mixWings(kRaised, beat(ph, 1.2f), ramp(f, 0.3f, 0.42f));
      setWings(p, mixWings(w, beat(0), ramp(f, 0.88f, 1.0f)));
      p.move[aBody].z -= 2.0f * std::sin(ph * 2 * kPi) * window(f, 0.3f, 0.4f, 0.85f, 1.0f);
    });
    a.write(m.desc);
  }
  return m;
}

}  // namespace floeplay::mediagen
