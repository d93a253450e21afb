// "bear.mdl": the polar bear. He faces -x in his file (towards the camera in the scene), his right side is +y,
// his feet stand on the origin and he is about 55 units tall (drawn at scale 2). Body part 0 is his body, 10 his
// head, 11 his arms, 12 the spray of his sneeze, 13 the wizard's sparkles, 14 and 15 the signs of his motions drawn
// in the air and on his face, 16 the signs of his jig, 17 the plug of the tree's lights with its cable and socket,
// 18 and 19 the snowman who stands beside him on the floe and shakes his paw, 20 the champagne's foam, 21 the marks of
// the shaken tree; parts 1 to 9 are the looks and props his actions switch.
#include <cmath>
#include <string>

#include "models/Characters.h"

namespace floeplay::mediagen {

namespace {

enum BearBone {
  kRoot,
  kPelvis,
  kSpine,
  kChest,
  kNeck,
  kHead,
  kJaw,
  kEarR,
  kEarL,
  kClavR,
  kArmR,
  kForeR,
  kPawR,
  kClavL,
  kArmL,
  kForeL,
  kPawL,
  kThighR,
  kShinR,
  kFootR,
  kThighL,
  kShinL,
  kFootL,
  kTail,
  kLids,
  kSpray,
  kSparkR,
  kSparkL,
  kSwingR,
  kSwingL,
  kShakeMarks,
  kBurst,
  kChewMarks,
  kFrown,
  kBubble,
  kNotes,
  kArcsFoot,
  kArcsPawR,
  kArcsPawL,
  kPlug,
  kSocket,
  kCable,
  kSnowman = kCable + 5,
  kSnowHead,
  kSnowArm,
  kFoam,
  kTreeShakeR,
  kTreeShakeL,
  kBearBones
};
// The lights' cable lies in this many pieces, each on its own bone from kCable on.
constexpr int kCablePieces = kSnowman - kCable;

// IK slots of the pose.
constexpr int kLegR = 0, kLegL = 1, kReachR = 2, kReachL = 3;
// How far back into the head the lids sit while the eyes are open.
constexpr float kLidsOpen = 2.6f;
// The spray of a sneeze: drawn in front of his nose, kept inside his head (this far back and up) the rest of the time.
const V3 kSprayHidden{19.5f, 0, 1.0f};
// Where the sparkle clusters rest, hidden: the middle of his belly, well inside the fur.
const V3 kSparkleHidden{-0.5f, 0, 21.0f};
// The cartoon signs of a motion drawn in the air (swing arcs, shake marks, a sneeze's burst, chewing marks) rest
// with their middles here, in his belly, and are moved out only while their action lasts.
const V3 kSignsHidden = kSparkleHidden;
// The signs drawn on his face (a frown, a bubble of gum) sit this far back inside his head until they are shown.
const V3 kFaceHidden{8.5f, 0, 0};
// The bubble of gum, bigger, sits further back and up.
const V3 kBubbleHidden{10.0f, 0, 3.5f};
// The front of his muzzle, where the frown is drawn, and the bubble's middle before his lips (bind pose).
const V3 kMuzzleFront{-12.6f, 0, 42.8f};
const V3 kBubbleAt{-15.4f, 0, 41.6f};
constexpr float kBubbleR = 2.6f;
// The middle of the right paw (bind pose), round which a shake's marks are drawn.
const V3 kPawMiddleBind{-0.9f, 16.1f, 16.3f};
// Where a sparkle cluster's middle sits on the right paw (bind pose), over the pad and claws.
const V3 kSparkleAtPaw{-2.5f, 16.1f, 13.5f};
// The snowman: where it stands (clear of his side step to the sparkler at his right, and of the sparkler), the
// height of its neck, and the shoulder of the arm it offers him, on the side of its middle ball toward him.
const V3 kSnowmanAt{10, 46, 0};
constexpr float kSnowNeckZ = 26.0f;
const V3 kSnowShoulder = kSnowmanAt + V3{-1.0f, -6.6f, 21.5f};
// Where the snowman steps aside to while he holds the sparkler at his right: beyond its stick, out of the way of
// his reaching arm, still on the ice.
const V3 kSnowAside{0, 39, 0};
constexpr float kSnowAsideBack = 10, kSnowHop = 2.0f;
constexpr float kShadingTurn = 1.25f;  // radians the normals lean toward his lit side

V3 mirror(V3 p) {
  return {p.x, -p.y, p.z};
}

Skeleton bearSkeleton() {
  Skeleton s;
  s.add("root", -1, {0, 0, 0});
  s.add("pelvis", kRoot, {0, 0, 17});
  s.add("spine", kPelvis, {0, 0, 24});
  s.add("chest", kSpine, {0, 0, 30});
  s.add("neck", kChest, {-0.5f, 0, 38});
  s.add("head", kNeck, {-1, 0, 42});
  s.add("jaw", kHead, {-4.5f, 0, 43});
  s.add("ear_r", kHead, {-0.3f, 5.4f, 51});
  s.add("ear_l", kHead, {-0.3f, -5.4f, 51});
  for (int side = 0; side < 2; ++side) {
    auto m = [&](V3 p) { return side == 0 ? p : mirror(p); };
    const char* n = side == 0 ? "_r" : "_l";
    int clav = s.add(std::string("clavicle") + n, kChest, m({0, 5, 36}));
    int arm = s.add(std::string("upper_arm") + n, clav, m({0, 11.5f, 35.5f}));
    int fore = s.add(std::string("forearm") + n, arm, m({0, 13.5f, 26.9f}));
    s.add(std::string("paw") + n, fore, m({-0.5f, 15.7f, 19.2f}));
  }
  for (int side = 0; side < 2; ++side) {
    auto m = [&](V3 p) { return side == 0 ? p : mirror(p); };
    const char* n = side == 0 ? "_r" : "_l";
    int thigh = s.add(std::string("thigh") + n, kPelvis, m({0, 5.5f, 16}));
    int shin = s.add(std::string("shin") + n, thigh, m({-0.8f, 5.8f, 9}));
    s.add(std::string("foot") + n, shin, m({0, 6, 3}));
  }
  s.add("tail", kPelvis, {11, 0, 13.5f});
  // The eyelids: drawn over the eyes at the bone's bind place, drawn back inside the head while the eyes are open.
  s.add("lids", kHead, {-8, 0, 48.3f});
  // The spray of droplets he sneezes out, in front of his nose; drawn back inside the head the rest of the time.
  s.add("spray", kHead, {-13.4f, 0, 45.2f});
  // The wizard's sparkles, one cluster for each paw: kept inside his belly, brought out to the paws as he casts.
  s.add("sparkle_r", kSpine, kSparkleHidden);
  s.add("sparkle_l", kSpine, kSparkleHidden);
  // Signs of a motion, kept inside his belly: the arcs of a shaking head on either side, the marks above and below
  // a shaken paw, the burst of a sneeze and the marks of a chewing jaw.
  s.add("swing_r", kSpine, kSignsHidden);
  s.add("swing_l", kSpine, kSignsHidden);
  s.add("shake_marks", kSpine, kSignsHidden);
  s.add("burst", kSpine, kSignsHidden);
  s.add("chew_marks", kSpine, kSignsHidden);
  // A frown drawn over his smile and a small bubble of gum at his lips, kept inside his head.
  s.add("frown", kHead, kMuzzleFront + kFaceHidden);
  s.add("bubble", kHead, kBubbleAt + kBubbleHidden);
  // The signs of his jig, kept inside his belly: musical notes beside his head and arcs at the kicked foot and the
  // raised paws.
  s.add("notes", kSpine, kSignsHidden);
  s.add("arcs_foot", kSpine, kSignsHidden);
  s.add("arcs_paw_r", kSpine, kSignsHidden);
  s.add("arcs_paw_l", kSpine, kSignsHidden);
  // The plug of the tree's lights, kept inside his left paw; the socket it goes into and the pieces of its cable,
  // kept inside his belly.
  s.add("plug", kPawL, mirror(kPawMiddleBind));
  s.add("socket", kSpine, kSignsHidden);
  for (int i = 0; i < kCablePieces; ++i) s.add("cable_" + std::to_string(i), kSpine, kSignsHidden);
  // His friend the snowman stands on the ice at his right, a little behind him. It is a root of its own, so that
  // nothing he does (a step, a spin) moves it; its head turns and its near arm reaches out to shake his paw.
  s.add("snowman", -1, kSnowmanAt);
  s.add("snowman_head", kSnowman, kSnowmanAt + V3{0, 0, kSnowNeckZ});
  s.add("snowman_arm", kSnowman, kSnowShoulder);
  // The champagne's foam, and the marks of the shaken tree on either side of its top, kept inside his belly.
  s.add("foam", kSpine, kSignsHidden);
  s.add("tree_shake_r", kSpine, kSignsHidden);
  s.add("tree_shake_l", kSpine, kSignsHidden);
  // His light seems to come from above his left shoulder: the left flank lit, the right one in shade.
  s.shading = M3::axisAngle({1, 0, 0}, kShadingTurn);
  return s;
}

const Skeleton& skeleton() {
  static const Skeleton s = bearSkeleton();
  return s;
}

// A pose under construction, in the bear's own terms. Angles in radians; "fwd" raises a limb toward his front,
// "side" away from his body, "left" turns toward his left (+ rotation about z).
struct B {
  Pose p{kBearBones};
  B() {
    p.ik = {1, 1, 0, 0};
    armR(0.06f, 0.12f);
    armL(0.06f, 0.12f);
    elbowR(0.3f);
    elbowL(0.3f);
    eyes(0);
    spray(false);
  }
  B& armR(float side, float fwd, float twist = 0) {
    p.rot[kArmR] = {side, fwd, twist};
    return *this;
  }
  B& armL(float side, float fwd, float twist = 0) {
    p.rot[kArmL] = {-side, fwd, -twist};
    return *this;
  }
  B& elbowR(float bend, float side = 0) {
    p.rot[kForeR] = {side, bend, 0};
    return *this;
  }
  B& elbowL(float bend, float side = 0) {
    p.rot[kForeL] = {-side, bend, 0};
    return *this;
  }
  // The shoulders drawn up (+) and forward (+), as in a shrug or a hunch.
  B& shoulders(float up, float fwd = 0) {
    p.rot[kClavR] = {up, 0, fwd};
    p.rot[kClavL] = {-up, 0, -fwd};
    return *this;
  }
  B& pawR(float rx, float ry, float rz = 0) {
    p.rot[kPawR] = {rx, ry, rz};
    return *this;
  }
  B& pawL(float rx, float ry, float rz = 0) {
    p.rot[kPawL] = {-rx, ry, -rz};
    return *this;
  }
  // The wrist at a point of model space (as if the bear stood at rest), solved by IK; w blends.
  B& reachR(V3 at, float w = 1) {
    p.move[kPawR] = at - skeleton().bones[kPawR].pos;
    p.ik[kReachR] = w;
    return *this;
  }
  B& reachL(V3 at, float w = 1) {
    p.move[kPawL] = at - skeleton().bones[kPawL].pos;
    p.ik[kReachL] = w;
    return *this;
  }
  B& reach(V3 right, float w = 1) { return reachR(right, w).reachL(mirror(right), w); }
  B& head(float up, float left = 0, float tilt = 0) {
    p.rot[kNeck] = {tilt * 0.4f, up * 0.4f, left * 0.4f};
    p.rot[kHead] = {tilt * 0.6f, up * 0.6f, left * 0.6f};
    return *this;
  }
  B& body(float fwd, float left = 0, float turn = 0) {
    p.rot[kSpine] = {left * 0.5f, -fwd * 0.5f, turn * 0.5f};
    p.rot[kChest] = {left * 0.5f, -fwd * 0.5f, turn * 0.5f};
    return *this;
  }
  B& hips(float dx, float dy, float dz) {
    p.move[kPelvis] = {dx, dy, dz};
    return *this;
  }
  B& hipsTurn(float fwd, float left = 0, float turn = 0) {
    p.rot[kPelvis] = {left, -fwd, turn};
    return *this;
  }
  B& footR(float dx, float dy, float dz, float toesUp = 0) {
    p.move[kFootR] = {dx, dy, dz};
    p.rot[kFootR] = {0, toesUp, 0};
    return *this;
  }
  B& footL(float dx, float dy, float dz, float toesUp = 0) {
    p.move[kFootL] = {dx, -dy, dz};
    p.rot[kFootL] = {0, toesUp, 0};
    return *this;
  }
  B& jaw(float open) {
    p.rot[kJaw] = {0, -open, 0};
    return *this;
  }
  // 0 open, 1 shut.
  B& eyes(float closed) {
    p.move[kLids] = {kLidsOpen * (1 - closed), 0, 0};
    return *this;
  }
  // The sneeze's spray in front of his nose (d: how far it has flown on, model units) or hidden; up and left aim
  // it away from the line of his face.
  B& spray(bool out, float d = 0, float up = 0, float left = 0) {
    p.move[kSpray] = out ? V3{-d, 0, -0.3f * d} : kSprayHidden;
    p.rot[kSpray] = out ? V3{0, up, left} : V3{};
    return *this;
  }
  B& ears(float a) {
    p.rot[kEarR] = {a, 0, 0};
    p.rot[kEarL] = {-a, 0, 0};
    return *this;
  }
  // The whole bear slides by d (model units): a step to one side, with the feet lifted by the animation's layer.
  B& shift(V3 d) {
    p.move[kRoot] = d;
    return *this;
  }
  B& spin(float a) {
    p.rot[kRoot] = {0, 0, a};
    return *this;
  }
  B& legsFree(float w = 0) {
    p.ik[kLegR] = p.ik[kLegL] = w;
    return *this;
  }
  operator const Pose&() const { return p; }
};

std::vector<LegChain> bearChains() {
  return {{kThighR, kShinR, kFootR, {-1, 0, 0}, kLegR, true},
          {kThighL, kShinL, kFootL, {-1, 0, 0}, kLegL, true},
          {kArmR, kForeR, kPawR, {0.5f, 0.55f, -0.7f}, kReachR, false},
          {kArmL, kForeL, kPawL, {0.5f, -0.55f, -0.7f}, kReachL, false}};
}

Animation anim(const char* name, float seconds, float fps = 15) {
  Animation a(name, seconds, fps, skeleton());
  a.chains(bearChains());
  return a;
}

// Breathing, a slight sway and a blink every few seconds, for every standing motion.
void breathe(Pose& p, float sec, float amount = 1) {
  float ph = std::fmod(sec + 1.3f, 3.7f);
  p.move[kLids].x *= 1 - window(ph, 0, 0.06f, 0.12f, 0.2f);
  float b = std::sin(sec * 2 * kPi / 3.2f) * amount;
  p.rot[kChest].y -= 0.015f * b;
  p.rot[kHead].y += 0.02f * b;
  p.rot[kArmR].x += 0.01f * b;
  p.rot[kArmL].x -= 0.01f * b;
}

// Where a point of the head (given in the model space of the bind pose) is in a pose.
V3 headPoint(const B& b, V3 p) {
  PoseMatrices m = solve(skeleton(), b.p);
  return m.apply(kHead, p - skeleton().bones[kHead].pos);
}
// The move of a sign's bone that brings its point `from` (bind pose) to the model point `to` in the pose `at`.
V3 signMove(const PoseMatrices& at, int bone, V3 from, V3 to) {
  int parent = skeleton().bones[bone].parent;
  return at.toLocal(parent, to) - (from - skeleton().bones[parent].pos);
}
// The tip of his nose and the middle of his lips, in the bind pose.
const V3 kNoseTip{-13.4f, 0, 45.2f};
const V3 kLips{-12.4f, 0, 42.2f};

float wave(float sec, float hz, float phase = 0) {
  return std::sin((sec * hz + phase) * 2 * kPi);
}

// ---- Textures ---------------------------------------------------------------------------------------------------

Picture fur() {
  Picture p(128, 128);
  p.paint([](float s, float t) {
    float strands = noise(s, t, 64, 3) * 0.6f + noise(s, t, 32, 4) * 0.4f;
    float patches = fbm(s, t, 4, 5);
    float k = 0.93f + 0.07f * strands;
    Rgb base = mixc({246, 247, 250}, {240, 236, 224}, patches);
    return shade(base, k);
  });
  return p;
}

Picture plain(Rgb c, float grain, uint32_t seed, int size = 32) {
  Picture p(size, size);
  p.paint([=](float s, float t) { return shade(c, 1 - grain + 2 * grain * fbm(s, t, 4, seed)); });
  return p;
}

Picture soot() {
  Picture p(64, 64);
  p.paint([](float s, float t) {
    float n = fbm(s, t, 4, 21, 4);
    float k = ramp(n, 0.35f, 0.7f);
    return mixc({48, 45, 44}, {105, 100, 96}, k);
  });
  return p;
}

Picture gumPink() {
  Picture p(64, 64);
  p.paint([](float s, float t) {
    float n = fbm(s, t, 8, 31);
    float spots = ramp(noise(s, t, 16, 32), 0.75f, 0.85f);
    return mixc(shade({255, 125, 185}, 0.9f + 0.15f * n), {255, 200, 230}, spots * 0.7f);
  });
  return p;
}

// Deep blue with yellow five-pointed stars and a golden band at the brim.
Picture wizardHat() {
  Picture p(128, 128);
  p.paint([](float s, float t) {
    Rgb c = shade({42, 52, 168}, 0.9f + 0.2f * fbm(s, t, 8, 41));
    if (t < 0.08f) return Rgb{230, 190, 60};
    constexpr int cells = 6;
    int ci = static_cast<int>(s * cells), cj = static_cast<int>(t * cells);
    for (int di = -1; di <= 1; ++di) {
      for (int dj = -1; dj <= 1; ++dj) {
        int i = ci + di, j = cj + dj;
        uint32_t hi = static_cast<uint32_t>((i % cells + cells) % cells), hj = static_cast<uint32_t>(j);
        float cx = (i + 0.2f + 0.6f * hash01(hi, hj, 1)) / cells, cy = (j + 0.2f + 0.6f * hash01(hi, hj, 2)) / cells;
        float dx = s - cx, dy = t - cy;
        float r = std::sqrt(dx * dx + dy * dy) * cells;
        float a = std::atan2(dy, dx) + hash01(hi, hj, 3) * 6.28f;
        float edge = 0.13f + 0.09f * std::cos(5 * a);
        if (r < edge) return Rgb{255, 225, 70};
      }
    }
    return c;
  });
  return p;
}

Picture gold() {
  Picture p(64, 64);
  p.paint([](float s, float t) {
    float n = noise(s, t * 0.25f, 16, 51) * 0.6f + fbm(s, t, 4, 52) * 0.4f;
    return mixc({180, 130, 40}, {255, 220, 120}, n);
  });
  return p;
}

Picture wood() {
  Picture p(64, 64);
  p.paint([](float s, float t) {
    float g = std::sin((t * 14 + 2.5f * fbm(s, t, 4, 61)) * 2 * kPi) * 0.5f + 0.5f;
    return mixc({120, 72, 36}, {176, 118, 62}, g);
  });
  return p;
}

Picture glass() {
  Picture p(32, 64);
  p.paint([](float s, float) {
    float hl = std::exp(-std::pow((s - 0.3f) * 14, 2.0f));
    return mixc({26, 84, 44}, {150, 210, 160}, hl * 0.8f);
  });
  return p;
}

Picture label() {
  Picture p(64, 32);
  p.paint([](float s, float t) {
    if (t < 0.12f || t > 0.88f) return Rgb{220, 180, 60};
    if (t > 0.4f && t < 0.6f) return Rgb{190, 30, 40};
    return shade({245, 236, 210}, 0.95f + 0.05f * noise(s, t, 8, 71));
  });
  return p;
}

Picture cork() {
  Picture p(32, 32);
  p.paint([](float s, float t) {
    float n = noise(s, t, 16, 81);
    return mixc({170, 125, 80}, {215, 175, 120}, n);
  });
  return p;
}

Picture wrapper() {
  Picture p(32, 32);
  p.paint([](float s, float t) {
    bool stripe = std::fmod(s * 6 + t * 2, 1.0f) < 0.5f;
    return stripe ? Rgb{255, 120, 190} : Rgb{255, 240, 250};
  });
  return p;
}

// Packed snow: white, faintly blue in its hollows.
Picture snow() {
  Picture p(64, 64);
  p.paint([](float s, float t) {
    float n = fbm(s, t, 8, 91, 4);
    return mixc({226, 234, 250}, {252, 253, 255}, ramp(n, 0.25f, 0.75f));
  });
  return p;
}

// Knitted red wool with two white bands across it (the scarf, the mittens and the hat's band).
Picture wool() {
  Picture p(32, 32);
  p.paint([](float s, float t) {
    float rib = 0.9f + 0.1f * std::sin(s * 16 * 2 * kPi);
    bool band = std::fmod(t * 4, 1.0f) < 0.22f;
    return shade(band ? Rgb{245, 240, 232} : Rgb{214, 36, 44}, rib);
  });
  return p;
}

// ---- The skins ----------------------------------------------------------------------------------------------------

struct Skins {
  int fur, dark, mouth, shine, gum, soot, hat, gold, string, wood, glass, label, cork, ring, wrap, spray, plastic,
      orange, snow, wool, foam;
};

Skins addTextures(TextureSet& t) {
  Skins k;
  k.fur = t.add("bear_fur.png", fur());
  k.dark = t.add("bear_dark.png", plain({30, 30, 36}, 0.08f, 11));
  k.mouth = t.add("bear_mouth.png", plain({150, 48, 60}, 0.1f, 12));
  k.shine = t.add("bear_shine.png", plain({255, 255, 255}, 0, 13), mdl::kTexFlatShade);
  k.gum = t.add("bear_gum.png", gumPink());
  k.soot = t.add("bear_soot.png", soot());
  k.hat = t.add("bear_hat.png", wizardHat());
  k.gold = t.add("bear_gold.png", gold());
  k.string = t.add("bear_string.png", plain({250, 244, 225}, 0.02f, 14), mdl::kTexFlatShade);
  k.wood = t.add("bear_wood.png", wood());
  k.glass = t.add("bear_glass.png", glass());
  k.label = t.add("bear_label.png", label());
  k.cork = t.add("bear_cork.png", cork());
  k.ring = t.add("bear_ring.png", plain({255, 244, 170}, 0.03f, 15), mdl::kTexFlatShade);
  k.wrap = t.add("bear_wrapper.png", wrapper());
  k.spray = t.add("bear_spray.png", plain({215, 235, 255}, 0.04f, 16), mdl::kTexFlatShade);
  k.plastic = t.add("bear_plastic.png", plain({246, 246, 240}, 0.02f, 17));
  k.orange = t.add("bear_orange.png", plain({240, 112, 24}, 0.05f, 18));
  k.snow = t.add("bear_snow.png", snow());
  k.wool = t.add("bear_wool.png", wool());
  k.foam = t.add("bear_foam.png", plain({255, 252, 236}, 0.03f, 19), mdl::kTexFlatShade);
  return k;
}

// A box with rounded edges: centre c, half sizes r along the axes ax, ay and their normal (a superellipsoid).
SurfaceFn slab(V3 c, V3 r, V3 ax = {1, 0, 0}, V3 ay = {0, 1, 0}) {
  V3 az = normalized(cross(ax, ay));
  auto bend = [](float a) { return std::copysign(std::pow(std::fabs(a), 0.3f), a); };
  return [=](float u, float v) {
    float lon = 2 * kPi * u, lat = kPi * (std::clamp(v, 0.0f, 1.0f) - 0.5f);
    float cl = bend(std::cos(lat));
    return c + ax * (r.x * cl * bend(std::cos(lon))) + ay * (r.y * cl * bend(std::sin(lon))) +
           az * (r.z * bend(std::sin(lat)));
  };
}

// A unit direction square to d (for the cross-sections of tubes along d).
V3 across(V3 d) {
  return normalized(cross(d, std::fabs(d.z) < 0.9f ? V3{0, 0, 1} : V3{1, 0, 0}));
}

SurfaceOptions grid(int nu, int nv) {
  SurfaceOptions o;
  o.nu = nu;
  o.nv = nv;
  return o;
}

// Catmull-Rom through (z, value) rows.
float profile(const std::vector<std::array<float, 4>>& rows, float z, int col) {
  size_t i = 0;
  while (i + 2 < rows.size() && z > rows[i + 1][0]) ++i;
  float z0 = rows[i][0], z1 = rows[i + 1][0];
  float s = std::clamp((z - z0) / (z1 - z0), 0.0f, 1.0f);
  float p1 = rows[i][col], p2 = rows[i + 1][col];
  float p0 = i > 0 ? rows[i - 1][col] : p1, p3 = i + 2 < rows.size() ? rows[i + 2][col] : p2;
  float s2 = s * s, s3 = s2 * s;
  return 0.5f * (2 * p1 + (-p0 + p2) * s + (2 * p0 - 5 * p1 + 4 * p2 - p3) * s2 + (-p0 + 3 * p1 - 3 * p2 + p3) * s3);
}

// z, centre x, half depth (x), half width (y).
const std::vector<std::array<float, 4>> kTorso = {
    {4.6f, 0.5f, 0, 0},         {5.0f, 0.5f, 3.5f, 3.8f},  {6.0f, 0.5f, 6.2f, 6.6f},  {8.0f, 0.3f, 8.6f, 9.1f},
    {11, 0, 10.3f, 10.8f},      {15, -0.6f, 11.2f, 11.6f}, {19, -1.0f, 11.3f, 11.6f}, {23, -0.8f, 10.6f, 11.0f},
    {27, -0.3f, 9.6f, 10.4f},   {31, 0, 8.8f, 10.2f},      {34, 0.2f, 7.9f, 9.6f},    {36.5f, 0.1f, 6.6f, 8.2f},
    {38.5f, -0.3f, 5.2f, 5.8f}, {41, -0.8f, 4.6f, 4.9f},   {43, -1.0f, 3.4f, 3.4f},   {44, -1.0f, 0, 0}};

const V3 kHeadC{-1.5f, 0, 46.5f}, kHeadR{7.4f, 7.6f, 7.0f};
const V3 kCheekC{-4, 0, 44}, kCheekR{6, 7.4f, 4.4f};
const V3 kMuzzleC{-7.8f, 0, 44.0f}, kMuzzleR{4.8f, 3.9f, 3.1f};
const V3 kJawC{-7.8f, 0, 41.3f}, kJawR{4.2f, 3.3f, 1.5f};
const V3 kEyeR{-8.0f, 2.9f, 48.3f};

V3 scaleAbout(V3 r, float k) {
  return r * k;
}

void bodyPart(SubmodelBuilder& b, const Skins& k) {
  const float z0 = kTorso.front()[0], z1 = kTorso.back()[0];
  SurfaceFn torso = [=](float u, float v) {
    float z = mix(z0, z1, std::clamp(v, 0.0f, 1.0f));
    float ph = 2 * kPi * u;
    return V3{profile(kTorso, z, 1) + profile(kTorso, z, 2) * std::cos(ph), profile(kTorso, z, 3) * std::sin(ph), z};
  };
  b.surface(
      k.fur, torso, [](V3 p) { return p.z < 20      ? kPelvis
                                      : p.z < 27.5f ? kSpine
                                      : p.z < 39    ? kChest
                                                    : kNeck; },
      grid(20, 18));
  for (int side = 0; side < 2; ++side) {
    auto m = [&](V3 p) { return side == 0 ? p : mirror(p); };
    int thigh = side == 0 ? kThighR : kThighL, shin = side == 0 ? kShinR : kShinL, foot = side == 0 ? kFootR : kFootL;
    b.surface(k.fur, limb(m({0, 5.6f, 20}), m({-0.6f, 5.8f, 8}), taper(5.6f, 4.4f, 0.5f)), boneOf(thigh), grid(10, 6));
    b.surface(k.fur, limb(m({-0.7f, 5.8f, 10.5f}), m({-0.2f, 6, 2.2f}), taper(4.4f, 3.6f, 0.5f)), boneOf(shin),
              grid(10, 6));
    b.surface(k.fur, ellipsoid(m({-2.6f, 6, 2.3f}), {5.4f, 3.7f, 2.3f}), boneOf(foot), grid(10, 5));
    for (int c = -1; c <= 1; ++c)
      b.surface(k.dark, ellipsoid(m({-7.7f, 6 + 1.5f * c, 1.0f}), {0.9f, 0.55f, 0.6f}), boneOf(foot), grid(5, 3));
  }
  b.surface(k.fur, ellipsoid({11.2f, 0, 13.2f}, {2.4f, 2.4f, 2.2f}), boneOf(kTail), grid(8, 4));
}

// Droplet i of a cone of them, evenly scattered through it: its distance along the cone (from 1.5 to length), the
// share of the cone's full width there, its angle and radius across it (0..1), and a size (0..1).
struct ConeDrop {
  float along, spread, ang, across, size;
};
ConeDrop coneDrop(int i, float length) {
  auto frac = [](float x) { return x - std::floor(x); };
  float u = frac(0.5f + i * 0.6180340f), v = frac(0.5f + i * 0.7548777f), w = frac(0.5f + i * 0.5698403f);
  float along = 1.5f + u * (length - 1.5f);
  return {along, along / length, 2 * kPi * v, std::sqrt(w), frac(i * 0.4142136f)};
}

// The spray of a sneeze: a cone of droplets from the tip of his nose, forward and a little down, spreading as it
// goes. Hidden, it is drawn back by kSprayHidden and lies wholly inside his head, cheeks and muzzle.
void sneezeSpray(SubmodelBuilder& b, const Skins& k) {
  constexpr int kDroplets = 36;
  constexpr float kLength = 13, kWide = 5.2f, kHigh = 3.8f, kDrop = 0.1f;
  const V3 nose{-13.4f, 0, 45.2f};
  for (int i = 0; i < kDroplets; ++i) {
    const ConeDrop d = coneDrop(i, kLength);
    V3 p = nose + V3{-d.along, kWide * d.spread * d.across * std::cos(d.ang),
                     -kDrop * d.along + kHigh * d.spread * d.across * std::sin(d.ang)};
    float r = 0.5f + 0.6f * d.size;
    b.surface(k.spray, ellipsoid(p, {r, r, r}), boneOf(kSpray), grid(5, 3));
  }
}

// The champagne's foam: a gush of droplets out of the bottle's neck (along +z from kSignsHidden, inside his belly
// until it is brought out to the neck), spreading as it flies, with a head of froth at the mouth.
void foamSpray(SubmodelBuilder& b, const Skins& k) {
  constexpr int kDroplets = 46, kFroth = 6;
  constexpr float kLength = 13.5f, kWide = 5.5f;
  const V3 o = kSignsHidden;
  for (int i = 0; i < kDroplets; ++i) {
    const ConeDrop d = coneDrop(i, kLength);
    V3 p =
        o + V3{kWide * d.spread * d.across * std::cos(d.ang), kWide * d.spread * d.across * std::sin(d.ang), d.along};
    float r = 0.55f + 0.55f * d.size;
    b.surface(k.foam, ellipsoid(p, {r, r, r}), boneOf(kFoam), grid(5, 3));
  }
  for (int i = 0; i < kFroth; ++i) {
    float ang = 2 * kPi * static_cast<float>(i) / kFroth;
    V3 p = o + V3{0.9f * std::cos(ang), 0.9f * std::sin(ang), 0.6f + 0.5f * static_cast<float>(i % 2)};
    b.surface(k.foam, ellipsoid(p, {1.1f, 1.1f, 1.0f}), boneOf(kFoam), grid(6, 4));
  }
}

// The wizard's sparkles: two clusters of glinting six-pointed stars (three crossed spikes each). Hidden at the bind
// pose, every point of a cluster lies within kSparkleReach of kSparkleHidden, deep inside his belly.
constexpr int kSparkleStars = 8;
constexpr float kSparkleReach = 7.5f;
void sparkles(SubmodelBuilder& b, const Skins& k) {
  auto frac = [](float x) { return x - std::floor(x); };
  for (int bone : {kSparkR, kSparkL}) {
    for (int i = 0; i < kSparkleStars; ++i) {
      float u = frac(0.3f + i * 0.6180340f + (bone == kSparkL ? 0.37f : 0)), v = frac(0.5f + i * 0.7548777f);
      float arm = 1.9f + 1.1f * frac(0.2f + i * 0.4142136f);
      float reach = (kSparkleReach - arm) * std::cbrt(frac(0.5f + i * 0.5698403f));
      float ang = 2 * kPi * u, zc = 2 * v - 1, rc = std::sqrt(std::max(0.0f, 1 - zc * zc));
      V3 c = kSparkleHidden + V3{rc * std::cos(ang), rc * std::sin(ang), zc} * reach;
      int skin = i % 3 == 0 ? k.shine : k.ring;
      constexpr float kThin = 0.34f;
      for (V3 r : {V3{arm, kThin, kThin}, V3{kThin, arm, kThin}, V3{kThin, kThin, arm}})
        b.surface(skin, ellipsoid(c, r), boneOf(bone), grid(3, 2));
    }
  }
}

// An inked stroke along the curve c(v), v from 0 to 1: a round tube, thickest in its middle, tapering to rounded
// tips.
void stroke(SubmodelBuilder& b, int skin, int bone, const std::function<V3(float)>& c, float r) {
  SurfaceFn f = [c, r](float u, float v) {
    float s = std::clamp(v, 0.0f, 1.0f);
    constexpr float h = 0.01f;
    V3 t = normalized(c(std::min(1.0f, s + h)) - c(std::max(0.0f, s - h)));
    V3 across = normalized(cross(t, std::fabs(t.x) < 0.9f ? V3{1, 0, 0} : V3{0, 0, 1}));
    V3 depth = cross(t, across);
    float tip = std::min(s, 1 - s) / 0.15f;
    float rad = r * (0.7f + 0.3f * std::sin(kPi * s)) * (tip < 1 ? std::sqrt(std::max(0.0f, tip * (2 - tip))) : 1);
    float ph = 2 * kPi * u;
    return c(s) + across * (rad * std::cos(ph)) + depth * (rad * std::sin(ph));
  };
  b.surface(skin, f, boneOf(bone), grid(6, 8));
}

// An arc of the circle of radius R round o in the plane of the unit axes a and e, from angle a0 to a1 (radians,
// from a toward e).
std::function<V3(float)> arc(V3 o, V3 a, V3 e, float R, float a0, float a1) {
  return [=](float v) {
    float ang = mix(a0, a1, v);
    return o + a * (R * std::cos(ang)) + e * (R * std::sin(ang));
  };
}

// The signs of a motion, as a cartoon draws them in a still: dark strokes in the picture plane (y, z), each set
// round kSignsHidden, inside his belly, until its action brings it out.
constexpr float kInk = 0.5f;  // half the thickness of a stroke
// The arcs beside a shaking head: two on each side, round the middle of the head.
constexpr float kSwingRadii[2] = {10.6f, 13.0f}, kSwingSpan[2] = {0.46f, 0.38f}, kSwingMid = 11.8f;
// The marks of a shaken paw: two arcs above it and two below, round its middle.
constexpr float kShakeRadii[2] = {6.8f, 8.8f}, kShakeSpan[2] = {0.5f, 0.4f};
// The marks of the shaken tree: two arcs on each side of its top, round the tree's middle line.
constexpr float kTreeShakeRadii[2] = {19.0f, 23.5f}, kTreeShakeSpan[2] = {0.42f, 0.36f}, kTreeShakeMid = 21.0f;
// Where their middle goes: above the foot of the tree, a little toward the viewer so that they draw over its
// branches.
const V3 kTreeShakeAt{3.0f, -41.5f, 66.0f};
// The burst of a sneeze: short strokes radiating from the tip of his nose over 150 degrees, aimed along +y.
constexpr int kBurstStrokes = 7;
constexpr float kBurstFrom = 4.2f, kBurstTo[2] = {9.2f, 7.6f}, kBurstSpread = 2.6f;
// The marks of a chewing jaw: a short arc on either side of it, round its middle.
constexpr float kChewRadii[2] = {7.2f, 8.8f}, kChewSpan[2] = {0.3f, 0.24f};
// The notes of a jig, in the picture plane round kSignsHidden: a quaver, a beamed pair and a smaller quaver, each
// a filled oval head with a stem rising from its right and a flag or a beam; (sx, sz) are across the screen (to
// the viewer's right) and up.
constexpr float kNoteHead = 1.0f, kNoteStem = 3.8f;
struct NoteAt {
  float sx, sz, size;
};
constexpr NoteAt kQuavers[2] = {{-3.6f, 1.8f, 1.0f}, {3.4f, 6.0f, 0.8f}};
constexpr NoteAt kBeamedPair = {-1.0f, -6.4f, 0.95f};
constexpr float kBeamedGap = 4.2f;
// The arcs of the jig: two round the kicked foot (below and outside it) and two outside each raised paw.
constexpr float kFootArcRadii[2] = {6.0f, 7.6f}, kPawArcRadii[2] = {5.0f, 6.5f}, kDanceArcSpan = 0.42f;
constexpr float kFootArcAim = -0.8f, kPawArcAim = 0.45f;  // radians from his right (+y) toward up

void danceSigns(SubmodelBuilder& b, const Skins& k) {
  auto at = [](float sx, float sz) { return kSignsHidden + V3{0, -sx, sz}; };
  auto head = [&](float sx, float sz, float size) {
    V3 c = at(sx, sz);
    float r = kNoteHead * size;
    // A slanted oval: wider than high, its right end raised.
    const V3 ax = normalized(V3{0, -1, 0.45f}), ay{1, 0, 0};
    b.surface(k.dark, ellipsoid(c, {1.3f * r, 0.45f * r, 0.95f * r}, ax, ay), boneOf(kNotes), grid(10, 6));
  };
  auto stem = [&](float sx, float sz, float size) {
    float x = sx + 1.15f * kNoteHead * size, z0 = sz + 0.3f * size, z1 = sz + kNoteStem * size;
    stroke(
        b, k.dark, kNotes, [=](float v) { return at(x, mix(z0, z1, v)); }, 0.3f * size);
    return V3{0, x, z1};
  };
  for (const NoteAt& n : kQuavers) {
    head(n.sx, n.sz, n.size);
    V3 top = stem(n.sx, n.sz, n.size);
    float x = top.y, z = top.z;
    stroke(
        b, k.dark, kNotes,
        [=](float v) { return at(x + 2.4f * n.size * v, z - 2.8f * n.size * v * (0.4f + 0.6f * v)); }, 0.4f * n.size);
  }
  const NoteAt& p = kBeamedPair;
  float right = p.sx + kBeamedGap, rise = 0.8f;
  head(p.sx, p.sz, p.size);
  head(right, p.sz + rise, p.size);
  V3 t0 = stem(p.sx, p.sz, p.size), t1 = stem(right, p.sz + rise, p.size);
  V3 a = at(t0.y, t0.z - 0.35f), e = at(t1.y, t1.z - 0.35f);
  b.surface(k.dark, slab(lerp(a, e, 0.5f), {length(e - a) * 0.5f + 0.3f, 0.45f, 0.55f}, normalized(e - a), {1, 0, 0}),
            boneOf(kNotes), grid(10, 6));
  const V3 y{0, 1, 0}, z{0, 0, 1};
  for (int i = 0; i < 2; ++i) {
    float sp = kDanceArcSpan;
    stroke(b, k.dark, kArcsFoot, arc(kSignsHidden, y, z, kFootArcRadii[i], kFootArcAim - sp, kFootArcAim + sp), kInk);
    stroke(b, k.dark, kArcsPawR, arc(kSignsHidden, y, z, kPawArcRadii[i], kPawArcAim - sp, kPawArcAim + sp), kInk);
    stroke(b, k.dark, kArcsPawL, arc(kSignsHidden, y * -1, z, kPawArcRadii[i], kPawArcAim - sp, kPawArcAim + sp), kInk);
  }
}

void motionSigns(SubmodelBuilder& b, const Skins& k) {
  const V3 y{0, 1, 0}, z{0, 0, 1};
  for (int i = 0; i < 2; ++i) {
    float sp = kSwingSpan[i], R = kSwingRadii[i];
    stroke(b, k.dark, kSwingR, arc(kSignsHidden - y * kSwingMid, y, z, R, -sp, sp), kInk);
    stroke(b, k.dark, kSwingL, arc(kSignsHidden + y * kSwingMid, y * -1, z, R, -sp, sp), kInk);
    sp = kShakeSpan[i], R = kShakeRadii[i];
    stroke(b, k.dark, kShakeMarks, arc(kSignsHidden, y, z, R, kPi / 2 - sp, kPi / 2 + sp), kInk);
    stroke(b, k.dark, kShakeMarks, arc(kSignsHidden, y, z, R, -kPi / 2 - sp, -kPi / 2 + sp), kInk);
    sp = kChewSpan[i], R = kChewRadii[i];
    stroke(b, k.dark, kChewMarks, arc(kSignsHidden, y, z, R, -sp, sp), kInk * 0.85f);
    stroke(b, k.dark, kChewMarks, arc(kSignsHidden, y * -1, z, R, -sp, sp), kInk * 0.85f);
  }
  for (int i = 0; i < kBurstStrokes; ++i) {
    float ang = kBurstSpread * (static_cast<float>(i) / (kBurstStrokes - 1) - 0.5f);
    V3 d = y * std::cos(ang) + z * std::sin(ang);
    float to = kBurstTo[i % 2];
    stroke(
        b, k.dark, kBurst, [=](float v) { return kSignsHidden + d * mix(kBurstFrom, to, v); }, kInk);
  }
}

// The marks of the shaken tree, two arcs on each side of its top.
void treeSigns(SubmodelBuilder& b, const Skins& k) {
  const V3 y{0, 1, 0}, z{0, 0, 1};
  for (int i = 0; i < 2; ++i) {
    float sp = kTreeShakeSpan[i], R = kTreeShakeRadii[i];
    stroke(b, k.dark, kTreeShakeR, arc(kSignsHidden - y * kTreeShakeMid, y, z, R, -sp, sp), kInk * 1.3f);
    stroke(b, k.dark, kTreeShakeL, arc(kSignsHidden + y * kTreeShakeMid, y * -1, z, R, -sp, sp), kInk * 1.3f);
  }
}

// A frown drawn over his smile (a patch of fur on the muzzle hides the smile, a dark line with its corners down)
// and a small pink bubble of gum at his lips, each kept back inside his head (by kFaceHidden, kBubbleHidden) until
// shown.
void faceSigns(SubmodelBuilder& b, const Skins& k) {
  const V3 back = kFaceHidden;
  const V3 r = kMuzzleR * 1.1f;
  SurfaceOptions o = grid(14, 10);
  o.keep = [back](V3 c) {
    c = c - back;
    return c.x < kMuzzleC.x - 2.5f && std::fabs(c.y) < 3.4f && c.z > 41.4f && c.z < 44.0f;
  };
  b.surface(k.fur, ellipsoid(kMuzzleC + back, r), boneOf(kFrown), o);
  auto onMuzzle = [&](float yy) {
    float zz = 42.6f - 0.9f * (yy / 2.6f) * (yy / 2.6f);
    float dy = yy / r.y, dz = (zz - kMuzzleC.z) / r.z;
    return back + V3{kMuzzleC.x - r.x * std::sqrt(std::max(0.0f, 1 - dy * dy - dz * dz)) - 0.08f, yy, zz};
  };
  stroke(
      b, k.dark, kFrown, [&](float v) { return onMuzzle(mix(-2.7f, 2.7f, v)); }, 0.34f);
  const V3 bubble = kBubbleAt + kBubbleHidden;
  b.surface(k.gum, ellipsoid(bubble, {kBubbleR, kBubbleR, kBubbleR}), boneOf(kBubble), grid(12, 8));
  b.surface(k.shine, ellipsoid(bubble + V3{-0.7f, 0.3f, 0.4f} * kBubbleR, {0.5f, 0.5f, 0.5f}), boneOf(kBubble),
            grid(5, 3));
}

void headPart(SubmodelBuilder& b, const Skins& k) {
  b.surface(k.fur, ellipsoid(kHeadC, kHeadR), boneOf(kHead), grid(18, 12));
  b.surface(k.fur, ellipsoid(kCheekC, kCheekR), boneOf(kHead), grid(12, 8));
  b.surface(k.fur, ellipsoid(kMuzzleC, kMuzzleR), boneOf(kHead), grid(14, 8));
  b.surface(k.dark, ellipsoid({-12.3f, 0, 45.2f}, {1.3f, 1.9f, 1.25f}), boneOf(kHead), grid(8, 5));
  b.surface(k.mouth, ellipsoid({-8.0f, 0, 42.0f}, {3.7f, 2.6f, 0.9f}), boneOf(kHead), grid(8, 4));
  b.surface(k.fur, ellipsoid(kJawC, kJawR), boneOf(kJaw), grid(12, 6));
  // The inside of his mouth: hidden behind the jaw while it is shut, a dark opening under the muzzle when it drops.
  b.surface(k.mouth, ellipsoid({-8.0f, 0, 40.9f}, {2.6f, 2.2f, 0.9f}), boneOf(kHead), grid(10, 5));
  // A smile drawn on the muzzle: its corners turn up.
  auto onMuzzle = [](float y) {
    float z = 42.8f + 0.8f * (y / 2.6f) * (y / 2.6f);
    float dy = y / kMuzzleR.y, dz = (z - kMuzzleC.z) / kMuzzleR.z;
    return V3{kMuzzleC.x - kMuzzleR.x * std::sqrt(std::max(0.0f, 1 - dy * dy - dz * dz)) - 0.08f, y, z};
  };
  for (float side : {-1.0f, 1.0f}) {
    for (int s = 0; s < 3; ++s) {
      V3 a = onMuzzle(side * 0.9f * s), e = onMuzzle(side * 0.9f * (s + 1));
      b.surface(k.dark, limb(a - (e - a) * 0.3f, e + (e - a) * 0.3f, taper(0.3f, 0.28f, 0.2f)), boneOf(kHead),
                grid(6, 2));
    }
  }
  for (int side = 0; side < 2; ++side) {
    auto m = [&](V3 p) { return side == 0 ? p : mirror(p); };
    int ear = side == 0 ? kEarR : kEarL;
    b.surface(k.dark, ellipsoid(m(kEyeR), {0.85f, 0.95f, 1.1f}), boneOf(kHead), grid(6, 4));
    b.surface(k.shine, ellipsoid(m({-8.75f, 2.6f, 48.8f}), {0.28f, 0.28f, 0.28f}), boneOf(kHead), grid(5, 3));
    // The lid over the eye and the dark line of the closed eye, curved like a smile turned down.
    b.surface(k.fur, ellipsoid(m(kEyeR + V3{-0.25f, 0, 0.05f}), {1.2f, 1.25f, 1.4f}), boneOf(kLids), grid(7, 4));
    for (int s = -1; s <= 1; s += 2) {
      V3 mid = m(kEyeR + V3{-1.42f, 0, -0.1f}), end = m(kEyeR + V3{-1.05f, 1.25f * s, -0.55f});
      b.surface(k.dark, limb(mid, end, taper(0.36f, 0.28f, 0.3f)), boneOf(kLids), grid(4, 1));
    }
    b.surface(k.fur, ellipsoid(m({-0.3f, 5.4f, 52.0f}), {1.4f, 2.5f, 2.4f}), boneOf(ear), grid(10, 6));
    b.surface(k.dark, ellipsoid(m({-1.5f, 5.4f, 52.0f}), {0.5f, 1.6f, 1.6f}), boneOf(ear), grid(6, 3));
  }
}

void armsPart(SubmodelBuilder& b, const Skins& k) {
  for (int side = 0; side < 2; ++side) {
    auto m = [&](V3 p) { return side == 0 ? p : mirror(p); };
    int arm = side == 0 ? kArmR : kArmL, fore = side == 0 ? kForeR : kForeL, paw = side == 0 ? kPawR : kPawL;
    b.surface(k.fur, limb(m({0, 10.6f, 39}), m({0, 13.8f, 24.8f}), taper(4.5f, 3.7f, 0.5f)), boneOf(arm), grid(12, 7));
    b.surface(k.fur, limb(m({0, 13.3f, 29.5f}), m({-0.6f, 15.9f, 16.5f}), taper(3.7f, 3.2f, 0.5f)), boneOf(fore),
              grid(12, 7));
    b.surface(k.fur, ellipsoid(m({-0.9f, 16.1f, 16.3f}), {3.6f, 3.1f, 3.8f}), boneOf(paw), grid(10, 6));
    b.surface(k.dark, ellipsoid(m({-3.7f, 15.8f, 15.8f}), {0.7f, 1.8f, 2.0f}), boneOf(paw), grid(8, 4));
    for (int c = -1; c <= 1; ++c)
      b.surface(k.dark, ellipsoid(m({-2.6f, 16.1f + 1.2f * c, 12.8f}), {0.55f, 0.45f, 0.8f}), boneOf(paw), grid(5, 3));
  }
}

// The face looks: a shell just outside the head's front. holes: leave the fur around the eyes clean.
void faceShell(SubmodelBuilder& b, int skin, bool cleanEyes, float lift) {
  auto keepFront = [=](float xMax, float zMin) {
    return [=](V3 c) {
      if (c.x > xMax || c.z < zMin) return false;
      float hole = cleanEyes ? 2.6f : 1.2f;  // the eyes always look out; rubbed clean, a ring of fur shows too
      if (length(c - kEyeR) < hole || length(c - mirror(kEyeR)) < hole) return false;
      return true;
    };
  };
  SurfaceOptions o = grid(18, 12);
  o.keep = keepFront(-4.0f, 40);
  b.surface(skin, ellipsoid(kHeadC, scaleAbout(kHeadR, 1 + 0.045f * lift)), boneOf(kHead), o);
  o = grid(14, 8);
  o.keep = keepFront(-5.0f, 0);
  b.surface(skin, ellipsoid(kCheekC, scaleAbout(kCheekR, 1 + 0.05f * lift)), boneOf(kHead), o);
  o.keep = keepFront(100, 0);
  b.surface(skin, ellipsoid(kMuzzleC, scaleAbout(kMuzzleR, 1 + 0.06f * lift)), boneOf(kHead), o);
  o = grid(12, 6);
  o.keep = nullptr;
  b.surface(skin, ellipsoid(kJawC, scaleAbout(kJawR, 1 + 0.1f * lift)), boneOf(kJaw), o);
}

void gumFace(SubmodelBuilder& b, const Skins& k) {
  auto lumps = [](V3 p) { return 0.25f + 0.35f * noise(p.y * 0.05f + 0.5f, p.z * 0.05f, 8, 91); };
  SurfaceOptions o = grid(16, 10);
  o.keep = [](V3 c) {
    return c.x < -4.5f && c.z < 48.5f && length(c - kEyeR) > 2.2f && length(c - mirror(kEyeR)) > 2.2f;
  };
  b.surface(k.gum, displaced(ellipsoid(kHeadC, kHeadR * 1.04f), kHeadC, lumps), boneOf(kHead), o);
  o = grid(14, 8);
  o.keep = [](V3 c) { return c.x < -5.5f; };
  b.surface(k.gum, displaced(ellipsoid(kCheekC, kCheekR * 1.05f), kCheekC, lumps), boneOf(kHead), o);
  o.keep = nullptr;
  b.surface(k.gum, displaced(ellipsoid(kMuzzleC, kMuzzleR * 1.08f), kMuzzleC, lumps), boneOf(kHead), o);
  b.surface(k.gum, ellipsoid(kJawC, kJawR * 1.15f), boneOf(kJaw), grid(12, 6));
  for (int d = 0; d < 3; ++d) {
    V3 c{-10.5f + 1.5f * d, -2.5f + 2.5f * d, 39.6f - 0.4f * d};
    b.surface(k.gum, ellipsoid(c, {0.8f, 0.7f, 1.6f + 0.3f * d}), boneOf(kJaw), grid(6, 4));
  }
}

// The wizard's hat as it sits on the head (model space, bind pose).
void hat(SubmodelBuilder& b, const Skins& k, const std::function<SurfaceFn(SurfaceFn)>& place, const BoneFn& bone) {
  b.surface(k.hat, place(limb({-1.2f, 0, 52.8f}, {0.8f, 0, 63.5f}, taper(8.3f, 3.6f, 0.05f))), bone, grid(16, 6));
  b.surface(k.hat, place(limb({0.6f, 0, 62.6f}, {5.8f, 0, 70.6f}, taper(3.7f, 0.4f, 0.1f))), bone, grid(12, 6));
  b.surface(k.hat, place(ellipsoid({-1.2f, 0, 53.4f}, {10.8f, 10.2f, 0.75f})), bone, grid(20, 6));
  b.surface(k.gold, place(ellipsoid({6.1f, 0, 71.0f}, {1.3f, 1.3f, 1.3f})), bone, grid(8, 6));
}

// A surface given in the model space of a posed skeleton, for a submodel built with that pose as its rest.
SurfaceFn posed(SurfaceFn f, const PoseMatrices& m, int bone) {
  return [f, m, bone](float u, float v) { return m.apply(bone, f(u, v) - skeleton().bones[bone].pos); };
}

// ---- The pipe, the harp, the bottle --------------------------------------------------------------------------------

// The pipe in the head's bind space: from the lips forward, down and a little to his left, with a flared bell.
constexpr float kPipeLength = 19;
const V3 kPipeMouth{-12.4f, 0, 42.4f};
const V3 kPipeDir = normalized({-0.75f, -0.35f, -0.56f});

void pipe(SubmodelBuilder& b, const Skins& k, const std::function<SurfaceFn(SurfaceFn)>& place, const BoneFn& bone,
          bool rings) {
  V3 a = kPipeMouth, e = kPipeMouth + kPipeDir * kPipeLength;
  V3 bell = kPipeMouth + kPipeDir * (kPipeLength - 4.5f);
  b.surface(k.wood, place(limb(a, bell + kPipeDir * 0.5f, taper(1.0f, 1.3f, 0.1f))), bone, grid(10, 4));
  b.surface(k.gold, place(limb(bell, e, [](float v) { return 1.35f + 2.9f * v * v * (v < 0.95f ? 1 : 0.3f); })), bone,
            grid(12, 4));
  V3 side = normalized(cross(kPipeDir, {0, 0, 1}));
  V3 top = normalized(cross(side, kPipeDir));
  for (int h = 0; h < 4; ++h) {
    V3 c = a + kPipeDir * (4.5f + 2.4f * h) + top * 1.05f;
    b.surface(k.dark, place(ellipsoid(c, {0.45f, 0.45f, 0.45f})), bone, grid(5, 3));
  }
  if (rings) {
    for (int r = 0; r < 3; ++r) {
      V3 c = e + kPipeDir * (1.8f + 2.6f * r);
      b.surface(k.ring, place(torus(c, kPipeDir, 3.2f + 2.2f * r, 0.22f)), bone, grid(16, 4));
    }
  }
}

// The floor harp on the floe in front of him, its strings facing the camera (root bone).
void harp(SubmodelBuilder& b, const Skins& k) {
  constexpr float x = -15.5f;
  auto at = [&](float y, float z) { return V3{x, y, z}; };
  BoneFn root = boneOf(kRoot);
  b.surface(k.gold, limb(at(9, 1), at(9, 38), taper(1.1f, 0.9f, 0.05f)), root, grid(8, 4));
  b.surface(k.gold, ellipsoid(at(9, 38.6f), {1.6f, 1.6f, 1.6f}), root, grid(8, 6));
  b.surface(k.gold, ellipsoid(at(7, 1.4f), {3.0f, 4.0f, 1.4f}), root, grid(10, 6));
  // The sound box from the foot up to the far end of the neck.
  V3 s0 = at(6, 2), s1 = at(-9.5f, 31);
  b.surface(k.gold, limb(s0, s1, taper(2.0f, 1.3f, 0.08f), {1, 0, 0}, 1.4f, 1.0f), root, grid(10, 6));
  // The neck: a curve from the pillar's head to the sound box's end.
  auto neck = [&](float s) {
    V3 p0 = at(9, 37.5f), p1 = at(0, 40.5f), p2 = at(-9.5f, 31.5f);
    return p0 * ((1 - s) * (1 - s)) + p1 * (2 * s * (1 - s)) + p2 * (s * s);
  };
  SurfaceFn neckFn = [&, neck](float u, float v) {
    float s = std::clamp(v, 0.0f, 1.0f);
    V3 c = neck(s);
    V3 t = normalized(neck(std::min(1.0f, s + 0.01f)) - neck(std::max(0.0f, s - 0.01f)));
    V3 e1{1, 0, 0};
    V3 e2 = normalized(cross(t, e1));
    float r = 1.0f * std::sqrt(std::max(0.0f, std::sin(kPi * std::clamp(s * 0.9f + 0.05f, 0.0f, 1.0f))));
    float ph = 2 * kPi * u;
    return c + e1 * (r * std::cos(ph)) + e2 * (r * 1.3f * std::sin(ph));
  };
  b.surface(k.gold, neckFn, root, grid(8, 10));
  for (int i = 0; i < 11; ++i) {
    float s = 0.08f + 0.84f * i / 10.0f;
    V3 top = neck(s);
    float y = top.y;
    float f = (y - s0.y) / (s1.y - s0.y);
    V3 bottom = lerp(s0, s1, f);
    b.surface(k.string, limb(bottom, top - V3{0, 0, 0.6f}, [](float) { return 0.13f; }), root, grid(4, 1));
  }
}

// The bottle's size against the paw that holds it, scaled about the grip.
SurfaceFn bottleSize(SurfaceFn f) {
  return [f](float u, float v) {
    V3 p = f(u, v);
    constexpr float k = 1.45f, grip = 5.5f;
    return V3{p.x * k, p.y * k, grip + (p.z - grip) * k};
  };
}

// The champagne bottle in its own frame: base at the origin, neck along +z.
void bottle(SubmodelBuilder& b, const Skins& k, const std::function<SurfaceFn(SurfaceFn)>& place, const BoneFn& bone) {
  b.surface(k.glass, place(bottleSize(limb({0, 0, 0}, {0, 0, 10.5f}, taper(2.1f, 2.0f, 0.06f)))), bone, grid(12, 4));
  b.surface(
      k.glass,
      place(bottleSize(limb({0, 0, 9.0f}, {0, 0, 16}, [](float v) { return mix(2.0f, 0.75f, smooth(v * 1.6f)); }))),
      bone, grid(12, 5));
  b.surface(k.label, place(bottleSize(limb({0, 0, 3.0f}, {0, 0, 7.5f}, [](float) { return 2.15f; }))), bone,
            grid(12, 1));
  b.surface(k.gold, place(bottleSize(limb({0, 0, 13.2f}, {0, 0, 16.2f}, [](float) { return 0.86f; }))), bone,
            grid(10, 1));
}

void bottleCork(SubmodelBuilder& b, const Skins& k, const std::function<SurfaceFn(SurfaceFn)>& place,
                const BoneFn& bone) {
  b.surface(k.cork, place(bottleSize(limb({0, 0, 15.6f}, {0, 0, 17.2f}, taper(0.8f, 0.8f, 0.05f)))), bone, grid(8, 3));
  b.surface(k.cork, place(bottleSize(ellipsoid({0, 0, 17.3f}, {1.05f, 1.05f, 0.7f}))), bone, grid(8, 4));
}

// The bottle as the right paw holds it: upright in front of the palm when the forearm points forward.
SurfaceFn inRightPaw(SurfaceFn f) {
  return [f](float u, float v) {
    V3 p = f(u, v);
    // Bottle frame: +z along the neck. In the paw's bind frame the neck points forward (-x).
    V3 c{-0.9f, 16.1f, 16.3f};
    return c + V3{-p.z + 5.5f, p.y, p.x - 4.2f};
  };
}

// ---- Animations ---------------------------------------------------------------------------------------------------

// Where his wrists go for common gestures (model space at rest; the right side, mirrored for the left).
const V3 kMouthFront{-14, 1.5f, 40};

// Where a point of the right paw (bind pose) is in a pose.
V3 pawPoint(const B& b, V3 p) {
  PoseMatrices m = solve(skeleton(), b.p);
  return m.apply(kPawR, p - skeleton().bones[kPawR].pos);
}

// ---- The plug of the tree's lights -------------------------------------------------------------------------------

// lights_on_off: turns to the socket standing on the ice at his left, between him and the tree, leans to it with
// the plug of the tree's lights in his left paw, its cable running back across the ice to the foot of the tree;
// the prongs held just short of the socket until he pushes the plug home at 0.6, when the lights come on; he
// looks up at the tree, the paw still on the plug, and lets go at the end. The other paw rests on his hip.
struct LightsPoses {
  B aim, push, admire;
};
// How far he pushes the plug in (model units), and how far the prongs stay short of the socket before that.
constexpr float kPlugPush = 2.2f, kPlugShort = 1.6f;
// The plug: half its body's length (along the prongs), width and height; the prongs' length, spacing and radius.
const V3 kPlugHalf{1.65f, 1.3f, 1.1f};
constexpr float kProngLength = 1.9f, kProngApart = 0.7f, kProngR = 0.3f;
// Kept in his paw, the plug's body sits this far back along the prongs from the paw's middle, so that the whole
// plug lies inside the paw.
constexpr float kPlugBack = -1.0f;
// The socket: half its depth (toward him), width and height, and the post it stands on.
const V3 kSocketHalf{1.8f, 3.1f, 3.5f};
constexpr float kSocketPostR = 0.65f;
constexpr float kCableR = 0.5f;
// The foot of the tree's trunk, on the ice (model space: 90 scene units to his left and 30 behind him).
const V3 kTreeFoot{13.0f, -41.5f, 0.5f};
// The way the plug points, toward the socket: to his left and away from the viewer, so that the socket's face
// with its holes is half turned to the viewer.
const V3 kPlugAim = normalized({0.55f, -1, 0});

LightsPoses lightsPoses() {
  LightsPoses l;
  const V3 wrist{-14, -14.5f, 22};
  l.aim = B().body(0.25f, 0.05f, 0.4f)
              .head(-0.5f, 0.85f, -0.1f)
              .hips(0, -1, -1)
              .reachL(wrist)
              .pawL(0, 0, 0)
              .reachR({3, 16, 24})
              .pawR(0, 0, 0.4f);
  l.push = B(l.aim).reachL(wrist + kPlugAim * kPlugPush).ears(0.25f).eyes(0.2f);
  l.admire = B(l.push).body(0.05f, 0.05f, 0.4f).head(0.35f, 0.65f).jaw(0.15f).eyes(0);
  return l;
}

// Where everything lies as he pushes the plug home, in model space.
struct LightsLayout {
  PoseMatrices aim;                // the pose the plug is fitted to his paw in
  V3 plug;                         // the middle of the plug's body, held at aim
  V3 socket;                       // the middle of the socket
  std::function<V3(float)> cable;  // from inside the plug (0) to the foot of the tree (1)
};

// Where the cable's piece i begins along its course: the hanging part in two, the rest evenly over the ice.
float cableStart(int i) {
  constexpr float kDrop = 0.36f;
  if (i <= 2) return kDrop * static_cast<float>(i) / 2;
  return kDrop + (1 - kDrop) * static_cast<float>(i - 2) / static_cast<float>(kCablePieces - 2);
}

// The middle of the box round a piece of the cable: where its bone takes it from kSignsHidden.
V3 cableMiddle(const LightsLayout& o, int i) {
  V3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
  for (int j = 0; j <= 20; ++j) {
    V3 p = o.cable(mix(cableStart(i), cableStart(i + 1), j / 20.0f));
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
  }
  return lerp(lo, hi, 0.5f);
}

PoseMatrices solvedWithLimbs(const B& b) {
  Animation probe = anim("probe", 1);
  probe.key(0, b).key(1, b);
  return solve(skeleton(), probe.sample(0.5f));
}

LightsLayout lightsLayout() {
  LightsLayout o;
  const Skeleton& sk = skeleton();
  LightsPoses l = lightsPoses();
  o.aim = solvedWithLimbs(l.aim);
  const V3 d = kPlugAim;
  // The plug sticks out of the front of his paw toward the socket.
  V3 paw = o.aim.apply(kPawL, mirror(kPawMiddleBind) - sk.bones[kPawL].pos);
  o.plug = paw + d * 4.0f + V3{0, 0, -0.3f};
  V3 face = o.plug + d * (kPlugHalf.x + kProngLength + kPlugShort);
  o.socket = face + d * kSocketHalf.x;
  // The cable leaves the back of the plug, drops to the ice beside his feet and runs over to the tree.
  const V3 start = o.plug, back = o.plug - d * 3.0f + V3{0, 0, -2.0f};
  const V3 down{o.plug.x + 1.0f, o.plug.y + 3.0f, kCableR}, drop{down.x - 0.5f, down.y + 1.0f, 6.0f};
  const V3 bow1{down.x - 12, down.y - 6, kCableR}, bow2{kTreeFoot.x - 22, kTreeFoot.y + 2, kCableR};
  o.cable = [=](float s) {
    constexpr float kDrop = 0.36f;  // the share of the cable's course that hangs from the paw
    if (s < kDrop) {
      float t = s / kDrop, u = 1 - t;
      return start * (u * u * u) + back * (3 * u * u * t) + drop * (3 * u * t * t) + down * (t * t * t);
    }
    // Over the ice in a wide curve, out in front of the socket's post and round to the trunk.
    float t = (s - kDrop) / (1 - kDrop), u = 1 - t;
    return down * (u * u * u) + bow1 * (3 * u * u * t) + bow2 * (3 * u * t * t) + kTreeFoot * (t * t * t);
  };
  return o;
}
// The middle of the socket and its post, which its bone takes from kSignsHidden.
V3 socketMiddle(const LightsLayout& o) {
  return {o.socket.x, o.socket.y, 0.5f * (o.socket.z + kSocketHalf.z)};
}

// The plug, its cable and the socket, each on its bone and kept inside him until shown (the plug in his paw, the
// rest in his belly).
void lightsPlug(SubmodelBuilder& b, const Skins& k, const LightsLayout& o) {
  const Skeleton& sk = skeleton();
  // The plug, built in the paw's frame at aim so that it points at the socket there.
  const M3 back = o.aim.r[kPawL].transposed();
  const V3 at = sk.bones[kPlug].pos;
  const V3 d = back * kPlugAim, w = back * V3{0, 0, 1}, u = normalized(cross(w, d));
  const V3 body = at + d * kPlugBack;
  b.surface(k.orange, slab(body, kPlugHalf, d, u), boneOf(kPlug), grid(12, 8));
  for (float side : {-1.0f, 1.0f}) {
    V3 base = body + d * (kPlugHalf.x - 0.2f) + u * (side * kProngApart);
    b.surface(k.gold, limb(base, base + d * (kProngLength + 0.2f), taper(kProngR, kProngR, 0.3f)), boneOf(kPlug),
              grid(6, 2));
  }
  // The socket: a white box on a post, its face with two holes toward him.
  const V3 n = kPlugAim * -1, sideways = normalized(cross({0, 0, 1}, n));
  const V3 hidden = kSignsHidden - socketMiddle(o);
  auto inBelly = [&](V3 p) { return p + hidden; };
  b.surface(k.plastic, slab(inBelly(o.socket), kSocketHalf, n, sideways), boneOf(kSocket), grid(12, 8));
  for (float side : {-1.0f, 1.0f}) {
    V3 hole = o.socket + n * (kSocketHalf.x - 0.05f) + sideways * (side * kProngApart);
    b.surface(k.dark, ellipsoid(inBelly(hole), {0.3f, 0.3f, 0.45f}, n, sideways), boneOf(kSocket), grid(6, 4));
  }
  V3 foot{o.socket.x, o.socket.y, 0}, top{o.socket.x, o.socket.y, o.socket.z - kSocketHalf.z + 0.3f};
  b.surface(k.wood, limb(inBelly(foot), inBelly(top), [](float) { return kSocketPostR; }), boneOf(kSocket), grid(8, 2));
  // The cable's pieces, each kept with its middle at kSignsHidden; they overlap a little at the joins.
  for (int i = 0; i < kCablePieces; ++i) {
    const float s0 = std::max(0.0f, cableStart(i) - 0.005f), s1 = std::min(1.0f, cableStart(i + 1) + 0.005f);
    const V3 off = kSignsHidden - cableMiddle(o, i);
    std::function<V3(float)> c = [=](float v) { return o.cable(mix(s0, s1, v)) + off; };
    SurfaceFn f = [c](float uu, float v) {
      float t = std::clamp(v, 0.0f, 1.0f);
      constexpr float h = 0.01f;
      V3 along = normalized(c(std::min(1.0f, t + h)) - c(std::max(0.0f, t - h)));
      V3 a = across(along), e = cross(along, a);
      float ph = 2 * kPi * uu;
      return c(t) + a * (kCableR * std::cos(ph)) + e * (kCableR * std::sin(ph));
    };
    b.surface(k.dark, f, boneOf(kCable + i), grid(6, 10));
  }
}

Animation lightsOnOff() {
  const LightsLayout o = lightsLayout();
  const LightsPoses l = lightsPoses();
  Animation a = anim("lights_on_off", 3);
  a.key(0, B())
      .key(0.25f, l.aim)
      .key(0.56f, l.aim)
      .key(0.6f, l.push)
      .key(0.7f, l.push)
      .key(0.85f, l.admire)
      .key(1, B());
  const V3 plugBack = o.aim.r[kPawL].transposed() * kPlugAim * kPlugBack;
  const V3 plug = signMove(o.aim, kPlug, skeleton().bones[kPlug].pos + plugBack, o.plug);
  std::vector<V3> places{socketMiddle(o)};  // where the socket and each piece of the cable are taken from kSignsHidden
  for (int i = 0; i < kCablePieces; ++i) places.push_back(cableMiddle(o, i));
  a.layer([plug, places](float f, float sec, Pose& p) {
    breathe(p, sec);
    bool shown = f >= 0.24f && f < 0.87f;
    p.move[kPlug] = shown ? plug : V3{};
    for (int i = 0; i <= kCablePieces; ++i) {
      int bone = i == 0 ? kSocket : kCable + i - 1;
      p.move[bone] = p.rot[bone] = V3{};
    }
    if (!shown) return;
    // The socket and the cable lie still on the ice however he moves: their bones undo his spine's turn.
    PoseMatrices m = solve(skeleton(), p);
    V3 undo = m.r[kSpine].transposed().toEuler();
    for (int i = 0; i <= kCablePieces; ++i) {
      int bone = i == 0 ? kSocket : kCable + i - 1;
      p.move[bone] = signMove(m, bone, kSignsHidden, places[static_cast<size_t>(i)]);
      p.rot[bone] = undo;
    }
  });
  return a;
}

// ---- The snowman --------------------------------------------------------------------------------------------------

// In a handshake he turns toward the snowman at his right, leans to it and holds out his right paw, and the snowman
// swings its near arm down to put its mitten in his paw. His wrist where they meet (model space at rest):
const V3 kSnowGripWrist{4, 22, 27};
// The snowman's near arm at rest, raised out and up; the mitten's middle sits this far beyond the stick's end, and
// this far short of the middle of his paw while they shake, on the snowman's side, so that it shows in his grip.
const V3 kSnowArmRest = normalized({-0.25f, -0.45f, 0.85f});
constexpr float kMittenBeyond = 1.3f, kMittenInPaw = 2.6f;
// Which way the snowman's face looks: toward the viewer and toward him.
const V3 kSnowFace = normalized({-1, -0.55f, 0});

// The handshake's pose: turned to his right, leaning to the snowman, his head turned to its face, a smile.
B shakeOffer() {
  return B()
      .hips(0, 3, 0)
      .hipsTurn(0, 0, -0.3f)
      .body(0.08f, -0.1f, -0.66f)
      .head(0.05f, -0.4f, 0.1f)
      .jaw(0.1f)
      .ears(0.2f)
      .reachR(kSnowGripWrist)
      .pawR(0, 0, -0.3f)
      .armL(0.14f, 0.05f)
      .elbowL(0.25f);
}

// The middle of his paw in the handshake, and where the snowman's mitten goes then.
V3 snowGripPaw() {
  static const V3 g = solvedWithLimbs(shakeOffer()).apply(kPawR, kPawMiddleBind - skeleton().bones[kPawR].pos);
  return g;
}
V3 snowGripMitten() {
  return snowGripPaw() + normalized(kSnowShoulder - snowGripPaw()) * kMittenInPaw;
}
// The length of the snowman's near arm: from its shoulder to the mitten in his paw.
float snowArmLength() {
  return length(snowGripMitten() - kSnowShoulder) - kMittenBeyond;
}
// The turn of the snowman's near arm that puts the middle of its mitten on the line to `at`.
V3 snowArmAim(V3 at) {
  return M3::fromTo(kSnowArmRest, normalized(at - kSnowShoulder)).toEuler();
}

// A stick arm with a twig on it and a red mitten at its end, on `bone`.
void snowArm(SubmodelBuilder& b, const Skins& k, int bone, V3 shoulder, V3 dir, float len, float twigSide) {
  const V3 side = across(dir), up = cross(side, dir);
  const V3 end = shoulder + dir * len;
  b.surface(k.wood, limb(shoulder - dir * 1.5f, end, taper(0.62f, 0.42f, 0.15f), side), boneOf(bone), grid(8, 4));
  const V3 fork = shoulder + dir * (len * 0.62f), twig = normalized(dir + side * (0.9f * twigSide) + up * 0.3f);
  b.surface(k.wood, limb(fork, fork + twig * 3.0f, taper(0.38f, 0.2f, 0.2f), up), boneOf(bone), grid(5, 3));
  const V3 mitten = end + dir * kMittenBeyond;
  b.surface(k.wool, ellipsoid(mitten, {2.3f, 1.55f, 1.95f}, dir, side, up), boneOf(bone), grid(10, 6));
  b.surface(k.wool, ellipsoid(mitten - dir * 0.6f + up * 1.6f, {1.1f, 0.7f, 0.75f}, dir, side, up), boneOf(bone),
            grid(6, 4));
}

// The snowman: three balls of packed snow, coal eyes, a carrot nose and a coal smile, coal buttons, a red scarf, a
// black top hat with a red band, and two stick arms in red mittens. Its body and arms go into `b`, its head with
// the face and the hat into `top` (one submodel would hold too few triangles).
void snowmanPart(SubmodelBuilder& b, SubmodelBuilder& top, const Skins& k) {
  const V3 s = kSnowmanAt, up{0, 0, 1}, face = kSnowFace, left = normalized(cross(up, face));
  auto lumpy = [](float depth) {
    return
        [depth](V3 p) { return depth * (noise(p.x * 0.06f + p.z * 0.04f, p.y * 0.06f + p.z * 0.03f, 8, 92) - 0.5f); };
  };
  const V3 bottom = s + V3{0, 0, 8.9f}, middle = s + V3{0, 0, 20.3f}, head = s + V3{0, 0, 30.2f};
  const V3 bottomR{9.6f, 9.6f, 8.8f}, middleR{7.1f, 7.1f, 6.6f}, headR{5.3f, 5.3f, 5.1f};
  b.surface(k.snow, displaced(ellipsoid(bottom, bottomR), bottom, lumpy(0.9f)), boneOf(kSnowman), grid(20, 12));
  b.surface(k.snow, displaced(ellipsoid(middle, middleR), middle, lumpy(0.7f)), boneOf(kSnowman), grid(18, 10));
  top.surface(k.snow, ellipsoid(head, headR), boneOf(kSnowHead), grid(18, 12));
  // A point on the surface of a ball, along a direction from its middle.
  auto on = [](V3 c, V3 r, V3 d) {
    d = normalized(d);
    float q = std::sqrt(d.x * d.x / (r.x * r.x) + d.y * d.y / (r.y * r.y) + d.z * d.z / (r.z * r.z));
    return c + d * (1 / q);
  };
  auto coal = [&](V3 at, float r, int bone) {
    (bone == kSnowHead ? top : b).surface(k.dark, ellipsoid(at, {r, r, r * 1.1f}), boneOf(bone), grid(6, 4));
  };
  for (int e = -1; e <= 1; e += 2) coal(on(head, headR, face + left * (0.38f * e) + up * 0.3f), 0.85f, kSnowHead);
  for (int i = -2; i <= 2; ++i)
    coal(on(head, headR, face + left * (0.24f * i) + up * (-0.44f + 0.06f * i * i)), 0.5f, kSnowHead);
  const V3 noseAt = on(head, headR, face + up * 0.02f) - face * 0.6f;
  top.surface(k.orange, limb(noseAt, noseAt + normalized(face - up * 0.06f) * 6.0f, taper(1.2f, 0.18f, 0.25f), up),
              boneOf(kSnowHead), grid(10, 6));
  coal(on(middle, middleR, face + up * 0.5f), 0.8f, kSnowman);
  coal(on(middle, middleR, face + up * 0.02f), 0.8f, kSnowman);
  coal(on(bottom, bottomR, face + up * 0.55f), 0.85f, kSnowman);
  // The scarf round its neck, one end hanging down its front.
  b.surface(k.wool, torus(s + V3{0, 0, 25.8f}, up, 4.4f, 1.35f), boneOf(kSnowman), grid(16, 6));
  b.surface(k.wool,
            slab(on(middle, middleR, face - left * 0.45f + up * 0.4f) + face * 0.4f, {0.45f, 1.35f, 3.3f}, face, left),
            boneOf(kSnowman), grid(8, 6));
  // The top hat.
  const V3 brim = s + V3{0, 0, 35.0f};
  top.surface(k.dark, ellipsoid(brim, {6.0f, 6.0f, 0.55f}), boneOf(kSnowHead), grid(18, 6));
  top.surface(k.dark, limb(brim, brim + up * 6.8f, taper(3.8f, 3.6f, 0.1f), face), boneOf(kSnowHead), grid(16, 6));
  top.surface(k.wool, torus(brim + up * 1.1f, up, 3.85f, 0.6f), boneOf(kSnowHead), grid(18, 6));
  // The arms: the near one, to shake his paw, on its own bone; the far one raised in greeting.
  snowArm(b, k, kSnowArm, kSnowShoulder, kSnowArmRest, snowArmLength(), 1);
  snowArm(b, k, kSnowman, s + V3{-1.0f, 6.6f, 21.5f}, normalized({-0.3f, 0.5f, 0.8f}), 10.5f, -1);
}

// A handshake pose with the snowman's part in it: the arm down to his paw, its head turned to him.
B snowShake(B b) {
  b.p.rot[kSnowArm] = snowArmAim(snowGripMitten());
  b.p.rot[kSnowHead] = {0.08f, 0.1f, -0.3f};
  return b;
}

// The pumping of a handshake between `from` and `to` (fractions), hz beats a second: his paw and the mitten go up
// and down together, the snowman nods, his head bobs; the marks of the shake are drawn round the paws.
Animation::Layer snowShakeLayer(const B& pose, float hz, float from, float to) {
  const V3 marks = signMove(solve(skeleton(), pose.p), kShakeMarks, kSignsHidden, pawPoint(pose, kPawMiddleBind));
  return [=](float f, float sec, Pose& p) {
    float w = window(f, from, from + 0.08f, to - 0.06f, to);
    float dz = 1.5f * wave(sec, hz) * w;
    p.move[kPawR].z += dz;
    if (w > 0) p.rot[kSnowArm] = snowArmAim(snowGripMitten() + V3{0, 0, dz});
    p.rot[kSnowHead].y += 0.06f * wave(sec, hz) * w;
    p.rot[kHead].y -= 0.06f * std::max(0.0f, wave(sec, hz / 2)) * w;
    p.move[kShakeMarks] = f >= from + 0.04f && f < to - 0.02f ? marks : V3{};
    breathe(p, sec);
  };
}

// Where the notes of a dance go in a pose: beside his head on his right, `rise` higher, swaying a little.
V3 notesBesideHead(const PoseMatrices& m, float rise, float sec) {
  const Skeleton& sk = skeleton();
  return m.apply(kHead, kHeadC - sk.bones[kHead].pos) + m.r[kRoot] * V3{-3, 24, 0.5f + rise} +
         m.r[kRoot] * V3{0, 0.6f * wave(sec, 0.9f), 0};
}

// The notes of a dance, rising beside his head from `from` to `to` (fractions).
void danceNotes(Pose& p, float f, float sec, float from, float to) {
  p.move[kNotes] = V3{};
  if (f < from || f >= to) return;
  PoseMatrices m = solve(skeleton(), p);
  p.move[kNotes] = signMove(m, kNotes, kSignsHidden, notesBesideHead(m, 1.8f * ramp(f, from, to), sec));
}

std::vector<Animation> animations(const Skeleton& sk) {
  std::vector<Animation> out;
  auto idleLayer = [](float, float sec, Pose& p) { breathe(p, sec); };

  {  // idle: stands, breathes, looks about.
    Animation a = anim("idle", 4);
    a.key(0, B()).key(0.35f, B().head(0.05f, 0.25f)).key(0.7f, B().head(-0.03f, -0.2f)).key(1, B());
    a.layer(idleLayer);
    out.push_back(a);
  }
  {  // wave_hand: right arm up, the paw waves, a friendly head tilt.
    Animation a = anim("wave_hand", 4);
    B up = B().armR(2.2f, 0.25f).elbowR(0.25f, 0.6f).pawR(0.2f, 0, 0).head(0.1f, 0, -0.15f).body(0, 0.05f);
    a.key(0, B()).key(0.18f, up).key(0.82f, up).key(1, B());
    a.layer([](float f, float sec, Pose& p) {
      float w = window(f, 0.15f, 0.22f, 0.78f, 0.85f);
      p.rot[kForeR].x += 0.35f * wave(sec, 2.2f) * w;
      p.rot[kPawR].x += 0.25f * wave(sec, 2.2f, 0.2f) * w;
      breathe(p, sec);
    });
    out.push_back(a);
  }
  {  // sad_wait: slumps, sighs, scuffs a foot.
    Animation a = anim("sad_wait", 5);
    B slump =
        B().body(0.18f).head(-0.45f, 0.1f, 0.1f).armR(0.02f, -0.05f).armL(0.02f, -0.05f).elbowR(0.1f).elbowL(0.1f);
    B sigh = B().body(-0.05f).head(0.1f).armR(0.1f, 0.05f).armL(0.1f, 0.05f);
    B scuff = B(slump).footR(-2.5f, 0, 1.2f, -0.2f).head(-0.5f, 0.3f, 0.1f);
    a.key(0, B())
        .key(0.2f, slump)
        .key(0.35f, sigh)
        .key(0.5f, slump)
        .key(0.62f, scuff)
        .key(0.72f, slump)
        .key(0.8f, B(scuff).footR(1.5f, 0, 0.8f, 0.1f))
        .key(0.88f, slump)
        .key(1, B());
    a.layer([](float, float sec, Pose& p) { breathe(p, sec, 0.6f); });
    out.push_back(a);
  }
  {  // wild_wait: bounces on his knees, pumps his arms, bobs his head.
    Animation a = anim("wild_wait", 4);
    a.key(0, B()).key(0.1f, B().hips(0, 0, -1.5f)).key(0.9f, B().hips(0, 0, -1.5f)).key(1, B());
    a.layer([](float f, float sec, Pose& p) {
      float w = window(f, 0.05f, 0.15f, 0.85f, 0.95f);
      float beat = wave(sec, 2.0f);
      p.move[kPelvis].z += 1.6f * std::fabs(beat) * w;
      p.move[kPelvis].y += 1.2f * wave(sec, 1.0f) * w;
      p.rot[kArmR] = lerp(p.rot[kArmR], V3{0.5f + 0.5f * beat, 0.6f + 0.6f * beat, 0}, w);
      p.rot[kArmL] = lerp(p.rot[kArmL], V3{-0.5f + 0.5f * beat, 0.6f - 0.6f * beat, 0}, w);
      p.rot[kForeR].y += 1.2f * w;
      p.rot[kForeL].y += 1.2f * w;
      p.rot[kHead].y += 0.15f * beat * w;
      p.rot[kHead].x += 0.12f * wave(sec, 1.0f) * w;
      p.rot[kChest].z += 0.15f * wave(sec, 1.0f) * w;
    });
    out.push_back(a);
  }
  {  // sneeze: the tickle (the nose twitches, a paw comes up under it), the big breath in ("ah... ah...": chest
     // up, head thrown back, eyes shut, mouth wide), and at 0.4 the sneeze itself, held to 0.58: head and shoulders
     // jerked forward and down and turned to his right, eyes squeezed shut, knees giving, the arms hanging at his
     // sides, the spray blasting out of his nose forward and away and burst strokes drawn round his nose; then he
     // rubs his nose and shakes it off.
    Animation a = anim("sneeze", 3);
    B tickle = B().head(0.15f, 0, 0.15f).eyes(0.55f).jaw(0.1f).ears(-0.1f);
    tickle.reachR(headPoint(tickle, kNoseTip) + V3{3.0f, 1.5f, -6.5f}).pawR(0, -0.6f, 0.3f);
    B in1 =
        B().body(-0.2f).head(0.45f, 0, 0.1f).eyes(0.85f).jaw(0.3f).ears(-0.25f).shoulders(0.2f).hips(-0.8f, 0, 0.6f);
    in1.reachR({-13, 11, 33}).pawR(0, -0.5f, 0.3f).reachL({-13, -11, 32}).pawL(0, -0.5f, 0.3f);
    B in2 = B().body(-0.32f).head(0.7f, 0, 0.1f).eyes(1).jaw(0.5f).ears(-0.3f).shoulders(0.3f).hips(-1.0f, 0, 0.8f);
    in2.reachR({-12, 13, 35}).pawR(0, -0.6f, 0.3f).reachL({-12, -13, 34}).pawL(0, -0.6f, 0.3f);
    B achoo = B().body(0.35f, 0, -0.1f)
                  .head(-0.1f, -0.6f, -0.15f)
                  .eyes(1)
                  .jaw(0.2f)
                  .ears(-0.3f)
                  .shoulders(0.35f, 0.2f)
                  .hips(1.0f, 0, -2.0f)
                  .reach({3, 17, 17})
                  .pawR(0, 0.5f)
                  .pawL(0, 0.5f);
    // The spray's aim against his bowed, turned head: level and out to his right, seen from the side.
    constexpr float kSprayUp = 1.1f, kSprayLeft = -0.35f;
    // The burst: its strokes radiate round the tip of his nose, aimed the way his nose points on the screen.
    const V3 nose = headPoint(achoo, kNoseTip), ahead = headPoint(achoo, kNoseTip + V3{-4, 0, 0}) - nose;
    const V3 burstMove = signMove(solve(sk, achoo.p), kBurst, kSignsHidden, nose + V3{-0.5f, 0, 0});
    const float burstAim = std::atan2(ahead.z, ahead.y);
    B rub = B().body(0.1f).head(-0.15f, 0, -0.1f).eyes(0.5f).jaw(0.05f);
    rub.reachR(headPoint(rub, kNoseTip) + V3{0.5f, 1.5f, -4.5f}).pawR(0, -0.9f, 0.3f);
    a.key(0, B())
        .key(0.1f, tickle)
        .key(0.19f, tickle)
        .key(0.28f, in1)
        .key(0.37f, in2)
        .key(0.41f, B(achoo).spray(true, 0, kSprayUp, kSprayLeft))
        .key(0.58f, B(achoo).jaw(0.15f).body(0.4f, 0, -0.1f).spray(true, 7.0f, kSprayUp, kSprayLeft))
        .key(0.59f, B(achoo).jaw(0.15f).body(0.4f, 0, -0.1f))
        .key(0.66f, rub)
        .key(0.84f, rub)
        .key(1, B());
    a.layer([burstMove, burstAim](float f, float sec, Pose& p) {
      bool burst = f >= 0.405f && f < 0.585f;
      p.move[kBurst] = burst ? burstMove : V3{};
      p.rot[kBurst] = burst ? V3{burstAim, 0, 0} : V3{};
      float w = window(f, 0.64f, 0.67f, 0.8f, 0.84f);
      p.move[kPawR].y += 1.8f * wave(sec, 4) * w;
      p.rot[kHead].z += 0.12f * wave(sec, 2) * w;
      float t = window(f, 0.08f, 0.1f, 0.17f, 0.19f);
      p.rot[kHead].z += 0.08f * wave(sec, 5) * t;
      p.rot[kJaw].y -= 0.06f * (0.5f + 0.5f * wave(sec, 6)) * t;
      // The jolt: a shudder through the shoulders just after the sneeze.
      float j = window(f, 0.41f, 0.42f, 0.5f, 0.56f);
      p.rot[kChest].y -= 0.04f * wave(sec, 7) * j;
      breathe(p, sec, 0.5f);
    });
    out.push_back(a);
  }
  {  // cheer_foot: both arms up, kicks with his right foot, hops onto it.
    Animation a = anim("cheer_foot", 3.5f);
    B cheer = B().armR(2.6f, 0.2f).armL(2.6f, 0.2f).elbowR(0.3f, 0.2f).elbowL(0.3f, 0.2f).head(0.25f);
    B kick = B(cheer).footR(-5, 4, 7, 0.4f).hips(1, -1.5f, 0).body(-0.1f, 0.1f);
    B hop = B(cheer).hips(0, 0, 2.5f).footR(0, 0, 2.5f).footL(0, 0, 2.5f);
    a.key(0, B())
        .key(0.15f, cheer)
        .key(0.28f, kick)
        .key(0.4f, cheer)
        .key(0.5f, hop)
        .key(0.58f, cheer)
        .key(0.7f, kick)
        .key(0.82f, cheer)
        .key(1, B());
    a.layer(idleLayer);
    out.push_back(a);
  }
  {  // shake_hand_1: shakes hands with the snowman: he turns to it, leans in with a smile and takes the mitten it
     // holds out in his right paw; paw and mitten pump up and down together between the marks drawn above and
     // below them, and the snowman nods along. The left arm hangs.
    Animation a = anim("shake_hand_1", 2.6f);
    a.key(0, B()).key(0.2f, snowShake(shakeOffer())).key(0.8f, snowShake(shakeOffer())).key(1, B());
    a.layer(snowShakeLayer(shakeOffer(), 2.5f, 0.22f, 0.78f));
    out.push_back(a);
  }
  {  // shake_hand_2: the same handshake with a deep, courtly bow: the left paw laid on his belly, the eyes screwed
     // up with joy.
    Animation a = anim("shake_hand_2", 2.6f);
    B bow = shakeOffer()
                .body(0.32f, -0.1f, -0.66f)
                .head(-0.1f, -0.4f, 0.15f)
                .eyes(0.75f)
                .jaw(-0.06f)
                .reachL({-12.5f, -4, 26});
    bow.pawL(0, 0.3f, 0.6f);
    a.key(0, B()).key(0.2f, snowShake(bow)).key(0.8f, snowShake(bow)).key(1, B());
    a.layer(snowShakeLayer(bow, 3.0f, 0.2f, 0.8f));
    out.push_back(a);
  }
  {  // shake_head: a firm "no": he stands straight, arms hanging, eyes shut and a frown drawn over his smile, and
     // turns his head far from side to side between the arcs drawn either side of it; it is turned furthest to his
     // left at the middle of the animation.
    Animation a = anim("shake_head", 2.6f);
    B no = B().head(0.05f).body(-0.06f).eyes(1).jaw(-0.06f).ears(-0.35f).shoulders(0.08f);
    no.armR(0.14f, 0.05f).elbowR(0.2f).armL(0.14f, 0.05f).elbowL(0.2f);
    const PoseMatrices at = solve(sk, no.p);
    const V3 head = headPoint(no, kHeadC) + V3{-1, 0, -0.8f};
    const V3 swingR = signMove(at, kSwingR, kSignsHidden - V3{0, kSwingMid, 0}, head);
    const V3 swingL = signMove(at, kSwingL, kSignsHidden + V3{0, kSwingMid, 0}, head);
    a.key(0, B()).key(0.15f, no).key(0.85f, no).key(1, B());
    a.layer([swingR, swingL](float f, float sec, Pose& p) {
      float w = window(f, 0.1f, 0.18f, 0.8f, 0.9f);
      float s = wave(sec, 1.8f, 0.91f);  // 1 at 1.3 s, the middle
      p.rot[kHead].z += 0.65f * s * w;
      p.rot[kNeck].z += 0.4f * s * w;
      p.rot[kHead].x -= 0.25f * s * w;
      p.rot[kChest].z -= 0.06f * s * w;
      bool swing = f >= 0.18f && f < 0.82f;
      p.move[kSwingR] = swing ? swingR : V3{};
      p.move[kSwingL] = swing ? swingL : V3{};
      p.move[kFrown] = f >= 0.13f && f < 0.87f ? -kFaceHidden : V3{};
      breathe(p, sec);
    });
    out.push_back(a);
  }
  {  // gum_take: takes a pack of gum from his side (0.2), holds it up and looks at it, pushes a stick into the
     // corner of his mouth with it (0.4), then from 0.47 to 0.55 chews it with big jaw movements, eyes half shut
     // with relish, marks drawn beside his jaw and a small pink bubble begun at his lips, the pack held out at his
     // side; lowers the pack (0.6) and chews on till 0.87.
    Animation a = anim("gum_take", 5);
    B reach = B().reachR({7, 17, 18}).body(0.05f, -0.1f, -0.3f).head(-0.25f, -0.5f);
    B look = B().reachR({-16, 9, 40}).head(0.05f, -0.25f, -0.1f).pawR(0, 0, 0.5f);
    B pop = B().head(0.12f, -0.25f, 0.1f).jaw(0.4f).eyes(0.3f);
    pop.reachR(headPoint(pop, kLips) + V3{1.0f, 6.0f, -2.5f}).pawR(0, 0, 0.9f);
    B chew = B().head(0.08f, -0.08f, 0.1f).eyes(0.55f).reachR({-10, 16, 22}).pawR(0, 0.1f, 0.2f);
    B lower = B().head(0.05f, -0.05f, 0.1f).reachR({-13, 12, 27}).pawR(0, 0, 0.5f);
    const V3 chewMarks = signMove(solve(sk, chew.p), kChewMarks, kSignsHidden, headPoint(chew, kJawC));
    a.key(0, B())
        .key(0.16f, reach)
        .key(0.22f, reach)
        .key(0.3f, look)
        .key(0.36f, look)
        .key(0.42f, pop)
        .key(0.47f, chew)
        .key(0.55f, chew)
        .key(0.6f, lower)
        .key(0.66f, B().head(0.05f).reachL({-12, -6, 26}))
        .key(0.87f, B().head(0.05f).reachL({-12, -6, 26}))
        .key(0.93f, B().reachL({-13, -7, 22}).head(0.1f))
        .key(1, B());
    a.layer([chewMarks](float f, float sec, Pose& p) {
      float w = window(f, 0.44f, 0.47f, 0.84f, 0.88f);
      float c = 0.5f + 0.5f * wave(sec, 2.2f, 0.25f);  // shut at 2.5 s, the middle, round the bubble
      p.rot[kJaw].y -= 0.45f * c * w;
      p.rot[kJaw].z += 0.1f * wave(sec, 1.1f) * w;
      p.rot[kHead].y += 0.06f * c * w;
      p.rot[kHead].x += 0.06f * wave(sec, 1.1f) * w;
      bool chewing = f >= 0.46f && f < 0.57f;
      p.move[kChewMarks] = chewing ? chewMarks : V3{};
      p.move[kBubble] = chewing ? -kBubbleHidden : V3{};
      breathe(p, sec);
    });
    out.push_back(a);
  }
  {  // gum_burst: chews, blows a bubble (0.4 - 0.65), it bursts over his face, he wipes it off by 0.87.
    Animation a = anim("gum_burst", 5);
    B chew = B().head(0.05f);
    // Blowing: stretched up tall, neck long, chin up. The bubble floats 40 units in front of his mouth and the
    // camera looks at it from below, so his lips rise to about z 50.5 (at x -11): on the screen the bubble then sits
    // over his mouth and chin with his eyes just above it. Paws held out toward it.
    B blow = B().body(0.02f).hips(0, 0, 0.3f).head(0.5f).jaw(0.06f).reachR({-24, 9, 38}).reachL({-24, -9, 38});
    blow.p.move[kNeck] = {0, 0, 2.6f};
    B burst = B().body(-0.2f)
                  .head(0.4f)
                  .jaw(0.3f)
                  .armR(1.5f, 0.3f)
                  .armL(1.5f, 0.3f)
                  .elbowR(0.5f)
                  .elbowL(0.5f)
                  .hips(1.5f, 0, 0)
                  .ears(0.4f);
    B wipe = B().body(0.1f).head(-0.1f).reachR({-15, 4, 44}).reachL({-15, -4, 44});
    a.key(0, B())
        .key(0.1f, chew)
        .key(0.33f, chew)
        .key(0.395f, blow)
        .key(0.645f, B(blow).jaw(0.1f))
        .key(0.67f, burst)
        .key(0.72f, B(burst).head(0.2f))
        .key(0.76f, wipe)
        .key(0.85f, B(wipe).head(-0.2f))
        .key(0.92f, B().head(0.05f))
        .key(1, B());
    a.layer([](float f, float sec, Pose& p) {
      float w = window(f, 0.02f, 0.08f, 0.32f, 0.38f);
      p.rot[kJaw].y -= 0.3f * (0.5f + 0.5f * wave(sec, 2.2f)) * w;
      p.rot[kJaw].z += 0.1f * wave(sec, 1.1f) * w;
      float wp = window(f, 0.74f, 0.77f, 0.84f, 0.87f);
      p.move[kPawR].z += 2.5f * wave(sec, 3) * wp;
      p.move[kPawL].z -= 2.5f * wave(sec, 3) * wp;
      float blowing = window(f, 0.4f, 0.45f, 0.6f, 0.65f);
      p.rot[kChest].y -= 0.03f * wave(sec, 1.5f) * blowing;
      breathe(p, sec);
    });
    out.push_back(a);
  }
  {  // clear_tree: steps to the tree at his left, grips it and shakes it hard (0.46 - 0.55), admires it.
    Animation a = anim("clear_tree", 6);
    B turn = B().body(0.05f, 0, 0.35f).head(0.1f, 0.5f).hipsTurn(0, 0, 0.15f);
    // A step toward the tree, both paws deep in the lower branches, leaning into it.
    B grip = B().shift({0, -6, 0})
                 .body(0.15f, 0.3f, 0.3f)
                 .head(0.2f, 0.6f, -0.1f)
                 .hips(-1, -5, -1)
                 .hipsTurn(0, 0.05f, 0.12f)
                 .reachR({-6, -30, 38})
                 .reachL({3, -34, 33})
                 .jaw(0.2f);
    B proud = B().body(-0.05f, 0, 0.25f)
                  .head(0.25f, 0.55f)
                  .armR(0.25f, 0.1f)
                  .elbowR(0.2f)
                  .reachL({-10, -14, 22})
                  .pawL(0, 0, 0.3f);
    a.key(0, B())
        .key(0.2f, turn)
        .key(0.38f, grip)
        .key(0.46f, grip)
        .key(0.55f, grip)
        .key(0.66f, turn)
        .key(0.82f, proud)
        .key(0.92f, proud)
        .key(1, B());
    a.layer([](float f, float sec, Pose& p) {
      float w = window(f, 0.44f, 0.46f, 0.55f, 0.57f);
      float s = wave(sec, 6);
      p.move[kPawR].y += 2.2f * s * w;
      p.move[kPawL].y += 2.2f * s * w;
      p.move[kPawR].z += 1.2f * wave(sec, 6, 0.25f) * w;
      p.move[kPawL].z += 1.2f * wave(sec, 6, 0.25f) * w;
      p.rot[kChest].x += 0.08f * s * w;
      p.rot[kHead].x -= 0.1f * s * w;
      breathe(p, sec);
      // The marks of the shaken tree, upright on either side of its top while he shakes it.
      for (int bone : {kTreeShakeR, kTreeShakeL}) p.move[bone] = p.rot[bone] = V3{};
      if (f < 0.45f || f >= 0.56f) return;
      PoseMatrices at = solve(skeleton(), p);
      p.rot[kTreeShakeR] = p.rot[kTreeShakeL] = at.r[kSpine].transposed().toEuler();
      const V3 mid{0, kTreeShakeMid, 0};
      p.move[kTreeShakeR] = signMove(at, kTreeShakeR, kSignsHidden, kTreeShakeAt + mid);
      p.move[kTreeShakeL] = signMove(at, kTreeShakeL, kSignsHidden, kTreeShakeAt - mid);
    });
    out.push_back(a);
  }
  {  // play_harp: gets ready while the harp appears (rubs his paws, stretches his fingers, lifts them to the
     // strings and nods the count), plucks from 0.15, where the music comes in, to 0.95, and bows.
    constexpr float seconds = kHarpTrackSeconds / 0.8f;
    Animation a = anim("play_harp", seconds, 8);
    B look = B().reachR({-9, 4, 30}).reachL({-9, -4, 30}).head(-0.3f, 0.1f).body(0.1f);
    B rub = B().reachR({-13, 1.2f, 41}).reachL({-13, -1.2f, 41}).head(0.05f).body(0.05f);
    B stretch =
        B().reachR({-19, 3.5f, 49}).reachL({-19, -3.5f, 49}).pawR(0, -0.8f).pawL(0, -0.8f).head(0.3f).body(-0.08f);
    B hover = B().reachR({-13, 8, 37}).reachL({-13, -8, 35}).pawR(0.2f, 0.35f).pawL(0.2f, 0.35f).head(-0.15f, 0, 0.15f);
    B ready = B().reachR({-12, 5, 27}).reachL({-12, -5, 24}).body(0.12f).head(-0.2f);
    B bow = B().body(0.45f).head(-0.3f).armR(0.1f, 0.3f).armL(0.1f, 0.3f);
    a.key(0, B())
        .key(0.03f, look)
        .key(0.05f, rub)
        .key(0.08f, rub)
        .key(0.095f, stretch)
        .key(0.11f, stretch)
        .key(0.128f, hover)
        .key(0.15f, ready)
        .key(0.955f, ready)
        .key(0.975f, bow)
        .key(1, B());
    a.layer([](float f, float sec, Pose& p) {
      // The paws rub against each other, then the head nods "one, two, three" above the hovering paws.
      float r = window(f, 0.048f, 0.055f, 0.075f, 0.082f);
      p.move[kPawR].x += 2.2f * wave(sec, 3) * r;
      p.move[kPawL].x -= 2.2f * wave(sec, 3) * r;
      p.move[kPawR].z += 0.8f * wave(sec, 3, 0.25f) * r;
      p.move[kPawL].z -= 0.8f * wave(sec, 3, 0.25f) * r;
      float st = window(f, 0.093f, 0.097f, 0.108f, 0.112f);
      p.rot[kPawR].y -= 0.3f * std::fabs(wave(sec, 2.5f)) * st;
      p.rot[kPawL].y -= 0.3f * std::fabs(wave(sec, 2.5f)) * st;
      float nod = window(f, 0.125f, 0.13f, 0.145f, 0.15f);
      p.rot[kHead].y -= 0.18f * std::max(0.0f, wave(sec, 1.7f)) * nod;
      float w = window(f, 0.145f, 0.16f, 0.94f, 0.955f);
      // Plucks: each paw moves along the strings in phrases and flicks in and out on every note.
      float phrase = wave(sec, 1 / 7.5f);
      float right = wave(sec, 0.7f) * 3.5f + phrase * 1.5f;
      float left = wave(sec, 0.55f, 0.3f) * 3.5f - phrase * 1.2f;
      float pluckR = std::fabs(wave(sec, 1.6f)), pluckL = std::fabs(wave(sec, 1.6f, 0.25f));
      // A glissando every 12 s: the right paw sweeps across all strings.
      float g = std::fmod(sec, 12.0f);
      float gl = window(g, 8.5f, 9.0f, 10.0f, 10.5f);
      p.move[kPawR].y += (right * (1 - gl) + gl * (-6 + 12 * ramp(g, 9, 10))) * w;
      p.move[kPawR].z += (2.5f * pluckR + gl * 3) * w;
      p.move[kPawR].x -= 1.2f * pluckR * w;
      p.move[kPawL].y += left * w;
      p.move[kPawL].z += 2.5f * pluckL * w;
      p.move[kPawL].x -= 1.2f * pluckL * w;
      p.rot[kPawR].x += 0.25f * pluckR * w;
      p.rot[kPawL].x -= 0.25f * pluckL * w;
      p.rot[kChest].x += 0.07f * phrase * w;
      p.rot[kHead].z += 0.2f * wave(sec, 1 / 9.0f) * w;
      p.rot[kHead].x -= 0.12f * phrase * w;
      p.rot[kHead].y += 0.08f * wave(sec, 1 / 5.0f) * w;
      p.move[kPelvis].y += 0.8f * phrase * w;
      breathe(p, sec);
    });
    out.push_back(a);
  }
  {  // dress_hat: reaches down for the hat (0.3), lifts it over his head and puts it on at 0.65, proud.
    Animation a = anim("dress_hat", 4);
    B down = B().reachR({4, 19, 13}).body(0.2f, -0.15f).head(-0.3f, -0.5f);
    B lift = B().reachR({-6, 10, 52}).head(0.15f, -0.1f);
    B over = B().reachR({-3, 6, 64}).head(0.25f);
    B on = B().reachR({-2.5f, 6.5f, 62}).head(0.05f);
    B adjust = B().reachR({-6, 10, 54}).reachL({-6, -10, 54}).head(0.1f);
    B proud = B().head(0.3f, 0, 0.1f).body(-0.05f).reachR({-4, 15, 22}).reachL({-4, -15, 22});
    a.key(0, B())
        .key(0.24f, down)
        .key(0.32f, down)
        .key(0.5f, lift)
        .key(0.59f, over)
        .key(0.65f, on)
        .key(0.74f, adjust)
        .key(0.86f, proud)
        .key(0.94f, proud)
        .key(1, B());
    a.layer([](float, float sec, Pose& p) { breathe(p, sec); });
    out.push_back(a);
  }
  {  // wizard: conjures a spell between his paws (they circle each other before his chest), then casts it at 0.45:
     // the left arm thrust out and up toward the tree, the right one raised high, paws open, chin up, mouth shut
     // tight with effort; sparkles burst round both paws and the paws tremble with the power until 0.62, then he
     // lowers them, pleased.
    auto make = [](V3 sparkR, V3 sparkL) {
      Animation a = anim("wizard", 5);
      B conjure = B().reachR({-15, 4.5f, 33}).reachL({-15, -4.5f, 30}).pawR(0, -0.6f, 0.3f).pawL(0, -0.6f, 0.3f);
      conjure.head(-0.15f).body(0.1f).eyes(0.3f).hips(0, 0, -1.0f);
      B cast = B().armR(2.6f, 0.35f)
                   .elbowR(0.35f, 0.3f)
                   .pawR(0, -0.4f, 0.9f)
                   .reachL({-14, -17, 45})
                   .pawL(0, -0.6f, 0)
                   .body(-0.08f, -0.08f, 0.25f)
                   .head(0.25f, 0.45f, -0.1f)
                   .jaw(0.05f)
                   .eyes(0.2f)
                   .ears(0.4f)
                   .hips(0, -1.5f, 0.5f);
      a.key(0, B())
          .key(0.18f, conjure)
          .key(0.36f, B(conjure).head(0.05f).hips(0, 0, -1.5f))
          .key(0.45f, cast)
          .key(0.62f, B(cast).jaw(0))
          .key(0.78f, B().head(0.2f, 0.4f).body(0, 0, 0.2f).jaw(0.15f))
          .key(1, B());
      a.layer([sparkR, sparkL](float f, float sec, Pose& p) {
        // The paws circle each other round the spell, then tremble as it flies.
        float w = window(f, 0.16f, 0.2f, 0.34f, 0.4f);
        float c = std::cos(sec * 2 * kPi * 1.5f), s = std::sin(sec * 2 * kPi * 1.5f);
        p.move[kPawR].y += 2.5f * c * w;
        p.move[kPawR].z += 2.5f * s * w;
        p.move[kPawL].y -= 2.5f * c * w;
        p.move[kPawL].z -= 2.5f * s * w;
        float t = window(f, 0.45f, 0.47f, 0.6f, 0.64f);
        p.rot[kPawR].x += 0.3f * wave(sec, 6) * t;
        p.rot[kPawL].x -= 0.3f * wave(sec, 6, 0.5f) * t;
        p.rot[kForeR].x += 0.08f * wave(sec, 6, 0.25f) * t;
        p.rot[kForeL].x -= 0.08f * wave(sec, 6, 0.75f) * t;
        // The sparkles stand at his paws while the spell flies, spinning so that they glint.
        float on = f >= 0.44f && f < 0.63f ? 1.0f : 0.0f;
        p.move[kSparkR] = sparkR * on;
        p.move[kSparkL] = sparkL * on;
        p.rot[kSparkR] = V3{wave(sec, 0.9f), wave(sec, 1.3f, 0.3f), wave(sec, 0.7f, 0.6f)} * (1.5f * on);
        p.rot[kSparkL] = V3{wave(sec, 1.1f, 0.5f), wave(sec, 0.8f, 0.1f), wave(sec, 1.4f, 0.8f)} * (1.5f * on);
        breathe(p, sec);
      });
      return a;
    };
    // Where the paws are as he casts, for the sparkles: just past the pads, toward the claws.
    PoseMatrices at = solve(sk, make({}, {}).sample(0.5f));
    auto sparkAt = [&](int paw, V3 bind) {
      V3 w = at.apply(paw, bind - sk.bones[paw].pos);
      return at.toLocal(kSpine, w) - (sk.bones[kSparkR].pos - sk.bones[kSpine].pos);
    };
    out.push_back(make(sparkAt(kPawR, kSparkleAtPaw), sparkAt(kPawL, mirror(kSparkleAtPaw))));
  }
  out.push_back(lightsOnOff());
  {  // lights_dance: side steps to the blinking lights, pointing up in turn, head bobbing to the beat.
    Animation a = anim("lights_dance", 8);
    a.key(0, B()).key(0.06f, B().hips(0, 0, -1)).key(0.94f, B().hips(0, 0, -1)).key(1, B());
    a.layer([](float f, float sec, Pose& p) {
      float w = window(f, 0.0f, 0.07f, 0.93f, 1.0f);
      float beat = wave(sec, 1.0f);  // a step each half second
      p.move[kPelvis].y += 3.5f * beat * w;
      p.move[kPelvis].z += 1.0f * std::fabs(wave(sec, 2.0f)) * w;
      p.move[kFootR].y += 3.5f * std::max(0.0f, beat) * w;
      p.move[kFootL].y += 3.5f * std::min(0.0f, beat) * w;
      p.move[kFootR].z += 1.5f * std::max(0.0f, wave(sec, 1.0f, 0.75f)) * w;
      p.move[kFootL].z += 1.5f * std::max(0.0f, wave(sec, 1.0f, 0.25f)) * w;
      float pr = std::max(0.0f, beat), pl = std::max(0.0f, -beat);
      p.rot[kArmR] = lerp(p.rot[kArmR], V3{0.4f + 2.1f * pr, 0.3f, 0}, w);
      p.rot[kArmL] = lerp(p.rot[kArmL], V3{-0.4f - 2.1f * pl, 0.3f, 0}, w);
      p.rot[kForeR].y += (1.2f - 0.9f * pr) * w;
      p.rot[kForeL].y += (1.2f - 0.9f * pl) * w;
      p.rot[kChest].x -= 0.12f * beat * w;
      p.rot[kHead].y += 0.12f * wave(sec, 2.0f) * w;
      p.rot[kHead].x += 0.15f * beat * w;
      p.rot[kPelvis].z += 0.15f * beat * w;
      danceNotes(p, f, sec, 0.1f, 0.9f);
    });
    out.push_back(a);
  }
  {  // firework_dance: a jig for joy under the fireworks: a knee kicked up high and out on every beat, both arms up
     // with the elbows bent, the body leaning over the standing leg, hips swinging, head thrown back; a full spin
     // after the middle. From 0.36 to 0.64 he holds the top of a kick, his right knee high and both arms up in a
     // cheer, head tilted, mouth wide, bouncing on his standing leg, with notes floating beside his head and arcs
     // drawn at the kicked foot and the raised paws.
    Animation a = anim("firework_dance", 9);
    B joy = B().jaw(0.4f).ears(0.3f).head(0.05f).hips(0, 0, -1.0f);
    a.key(0, B())
        .key(0.08f, joy)
        .key(0.58f, joy)
        .key(0.72f, B(joy).spin(2 * kPi))
        .key(0.9f, B(joy).spin(2 * kPi))
        .key(1, B().spin(2 * kPi));
    a.layer([](float f, float sec, Pose& p) {
      const Skeleton& sk = skeleton();
      float w = window(f, 0.04f, 0.1f, 0.88f, 0.95f);
      float hold = window(f, 0.3f, 0.36f, 0.64f, 0.7f);
      // One step each way every 1.25 s; at the middle (4.5 s) his right knee is at its highest. Held, the step
      // stays at the top of the kick.
      float c = mix(wave(sec, 0.8f, 0.65f), 1.0f, hold);
      float right = std::max(0.0f, c), left = std::max(0.0f, -c);
      float kick = 1 + 0.25f * hold;
      p.move[kFootR] += V3{-3.0f * right, (5.0f + 2.0f * hold) * right, 11.5f * kick * right} * w;
      p.move[kFootL] += V3{-3.0f * left, -5.0f * left, 11.5f * left} * w;
      p.rot[kFootR].y += 0.3f * right * w;
      p.rot[kFootL].y += 0.3f * left * w;
      float bounce = 0.9f * std::fabs(wave(sec, 1.6f)) * hold;
      p.move[kRoot].y += 4.0f * hold;  // a step away from the bird
      p.move[kPelvis] += V3{0, -2.2f * c, 1.2f * std::fabs(c) - 0.6f + bounce} * w;
      p.rot[kPelvis].x -= 0.1f * c * w;
      p.rot[kChest].z -= 0.25f * c * w;
      p.rot[kSpine].x += 0.2f * c * w;
      p.rot[kChest].x += 0.12f * c * w;
      // A disco jig: the arm over the standing leg flung up high, paw up; the other out to the side, bent at the
      // elbow, the forearm swung in toward his belly. They change over with every step; held, both are up.
      float upL = 0.5f + 0.5f * c, upR = mix(1 - upL, 1.0f, hold);
      const V3 high{2.55f, 0.15f, 0}, highFore{0.3f, 0.25f, 0}, low{1.05f, 0.15f, 0}, lowFore{-1.5f, 0.3f, 0};
      // Held: the right arm up and out, the left one (on the bird's side) straight up over his head.
      const V3 cheer{2.35f, 0.2f, 0}, cheerFore{0.3f, 0.45f, 0}, cheerHigh{2.8f, 0.15f, 0},
          cheerHighFore{0.35f, 0.2f, 0};
      auto leftArm = [](V3 r) { return V3{-r.x, r.y, -r.z}; };  // a right arm's turn, for the left arm
      float pump = 0.12f * wave(sec, 1.6f, 0.1f) * hold;
      V3 armR = lerp(lerp(low, high, upR), cheer + V3{pump, 0, 0}, hold);
      V3 armL = lerp(lerp(low, high, upL), cheerHigh + V3{pump, 0, 0}, hold);
      V3 foreR = lerp(lerp(lowFore, highFore, upR), cheerFore, hold);
      V3 foreL = lerp(lerp(lowFore, highFore, upL), cheerHighFore, hold);
      p.rot[kArmR] = lerp(p.rot[kArmR], armR, w);
      p.rot[kArmL] = lerp(p.rot[kArmL], leftArm(armL), w);
      p.rot[kForeR] = lerp(p.rot[kForeR], foreR, w);
      p.rot[kForeL] = lerp(p.rot[kForeL], leftArm(foreL), w);
      p.rot[kPawR].y -= 0.5f * upR * w;
      p.rot[kPawL].y -= 0.5f * mix(upL, 1.0f, hold) * w;
      // The body turned toward the lifted knee.
      p.rot[kChest].z += 0.2f * c * w;
      p.rot[kPelvis].z += 0.15f * c * w;
      p.rot[kHead].y += 0.1f * w;
      p.rot[kHead].x += (0.25f * c - 0.6f * hold) * w;
      p.rot[kNeck].x -= 0.25f * hold * w;
      p.rot[kHead].y += 0.12f * std::fabs(wave(sec, 1.6f)) * w;
      p.rot[kJaw].y -= 0.1f * hold;
      p.rot[kEarR].x += 0.2f * std::fabs(c) * w;
      p.rot[kEarL].x -= 0.2f * std::fabs(c) * w;
      p.move[kLids].x *= 1 - 0.6f * w;  // eyes screwed up with laughing
      // The signs while he holds the kick: notes rising beside his head on his right, arcs at the foot and paws, gone
      // as the spin begins.
      bool signs = f >= 0.35f && f < 0.62f;
      for (int bone : {kNotes, kArcsFoot, kArcsPawR, kArcsPawL}) p.move[bone] = V3{};
      if (!signs) return;
      PoseMatrices m = solve(sk, p);
      auto fromRoot = [&](V3 d) { return m.r[kRoot] * d; };
      p.move[kNotes] = signMove(m, kNotes, kSignsHidden, notesBesideHead(m, 1.8f * ramp(f, 0.35f, 0.65f), sec));
      V3 foot =
          m.apply(kRoot, sk.bones[kFootR].pos - sk.bones[kRoot].pos + p.move[kFootR]) + fromRoot({-2.6f, 0, -0.7f});
      p.move[kArcsFoot] = signMove(m, kArcsFoot, kSignsHidden, foot);
      p.move[kArcsPawR] = signMove(m, kArcsPawR, kSignsHidden, m.apply(kPawR, kPawMiddleBind - sk.bones[kPawR].pos));
      p.move[kArcsPawL] =
          signMove(m, kArcsPawL, kSignsHidden, m.apply(kPawL, mirror(kPawMiddleBind) - sk.bones[kPawL].pos));
    });
    out.push_back(a);
  }
  {  // bengal_dance: a swaying lead-in, then he side-steps to the sparkler standing in the ice at his right and
     // holds it by the wire under its burning tip from 0.3 to 0.7 while it burns, his other arm flung up toward the
     // second one beyond the tree, swaying to the beat; he steps back and bows.
    Animation a = anim("bengal_dance", 10);
    // The sparkler's tip stands 120 scene units (60 model units) to his right and 31.5 up; he steps 26 toward it.
    // The snowman goes aside by kSnowAside, hopping kSnowHop high, passing kSnowAsideBack further back on the way.
    const V3 step{0, 26, 0};
    B hold = B().shift(step)
                 .body(0.1f, -0.25f, 0.25f)
                 .hipsTurn(0, 0, 0.2f)
                 .head(0.15f, -0.35f, -0.1f)
                 .jaw(0.3f)
                 .reachR(V3{-2, 59, 29} - step)
                 .pawR(0, 0, 0.6f)
                 .armL(1.9f, -0.1f)
                 .elbowL(0.25f)
                 .pawL(0, -0.3f);
    a.key(0, B())
        .key(0.12f, B().hips(0, 0, -1))
        .key(0.2f, B().hips(0, 0, -1).head(0.1f, -0.4f))
        .key(0.29f, hold)
        .key(0.69f, hold)
        .key(0.79f, B().hips(0, 0, -1))
        .key(0.86f, B().hips(0, 0, -1))
        .key(0.93f, B().body(0.35f).head(-0.2f))
        .key(1, B());
    a.layer([](float f, float sec, Pose& p) {
      float lead = window(f, 0.0f, 0.08f, 0.18f, 0.22f) + window(f, 0.78f, 0.8f, 0.84f, 0.88f);
      p.move[kPelvis].y += 2.5f * wave(sec, 0.75f) * lead;
      p.rot[kChest].x -= 0.08f * wave(sec, 0.75f) * lead;
      p.rot[kHead].z += 0.3f * wave(sec, 0.75f) * lead;
      // The side steps: the feet lift in turn while he slides.
      float stepping = window(f, 0.2f, 0.21f, 0.28f, 0.29f) + window(f, 0.69f, 0.7f, 0.78f, 0.79f);
      p.move[kFootR].z += 2.2f * std::max(0.0f, wave(sec, 2.2f)) * stepping;
      p.move[kFootL].z += 2.2f * std::max(0.0f, -wave(sec, 2.2f)) * stepping;
      float w = window(f, 0.29f, 0.32f, 0.66f, 0.69f);
      p.move[kPelvis].z -= 1.2f * std::fabs(wave(sec, 0.75f)) * w;
      p.rot[kChest].z += 0.1f * wave(sec, 0.75f) * w;
      p.rot[kHead].x += 0.12f * wave(sec, 0.75f) * w;
      float c = std::cos(sec * 2 * kPi * 1.2f), s = std::sin(sec * 2 * kPi * 1.2f);
      p.rot[kPawL].x -= 0.4f * c * w;
      p.rot[kPawL].y += 0.4f * s * w;
      p.rot[kArmL].y += 0.15f * s * w;
      // His friend the snowman hops out of his way before he steps to the sparkler, round behind its stick to the
      // far side of it, and hops back after him at the end.
      float t = ramp(f, 0.14f, 0.27f) - ramp(f, 0.72f, 0.85f);
      V3 away = kSnowAside * (t * (2 - t)) + V3{kSnowAsideBack * 4 * t * (1 - t), 0, 0};
      p.move[kSnowman] = away + V3{0, 0, kSnowHop * std::fabs(std::sin(3 * kPi * t))};
    });
    out.push_back(a);
  }
  {  // sit_dance: sits down on the floe, dances seated (sways, kicks, pumps his arms), gets up.
    Animation a = anim("sit_dance", 10);
    // Down on his bottom, leaning back a little, legs slanting forward with the toes up.
    B sit = B().legsFree(0).hips(0.5f, 0, -5.0f).hipsTurn(-0.3f).body(0.35f).head(0.1f);
    sit.p.rot[kThighR] = sit.p.rot[kThighL] = {0, 0.75f, 0};
    sit.p.rot[kShinR] = sit.p.rot[kShinL] = {0, -0.05f, 0};
    B crouch = B().hips(0, 0, -3.5f).body(0.3f).armR(0.3f, 0.7f).armL(0.3f, 0.7f);
    B lowering = B(sit).hips(0.5f, 0, -1.5f).legsFree(0.4f);
    a.key(0, B())
        .key(0.06f, crouch)
        .key(0.095f, lowering)
        .key(0.13f, sit)
        .key(0.87f, sit)
        .key(0.905f, lowering)
        .key(0.94f, crouch)
        .key(1, B());
    a.layer([](float f, float sec, Pose& p) {
      float w = window(f, 0.13f, 0.17f, 0.83f, 0.87f);
      float beat = wave(sec, 1.0f);
      p.rot[kSpine].x += 0.12f * beat * w;
      p.rot[kChest].x += 0.1f * beat * w;
      p.rot[kHead].x -= 0.15f * beat * w;
      p.rot[kHead].y += 0.1f * wave(sec, 2.0f) * w;
      p.rot[kArmR] = lerp(p.rot[kArmR], V3{0.6f + 0.6f * beat, 0.9f, 0}, w);
      p.rot[kArmL] = lerp(p.rot[kArmL], V3{-0.6f + 0.6f * beat, 0.9f, 0}, w);
      p.rot[kForeR].y += (1.0f + 0.5f * beat) * w;
      p.rot[kForeL].y += (1.0f - 0.5f * beat) * w;
      p.rot[kThighR].y += 0.35f * std::max(0.0f, wave(sec, 1.0f, 0.25f)) * w;
      p.rot[kThighL].y += 0.35f * std::max(0.0f, wave(sec, 1.0f, 0.75f)) * w;
      p.rot[kShinR].y -= 0.3f * std::max(0.0f, wave(sec, 1.0f, 0.25f)) * w;
      p.rot[kShinL].y -= 0.3f * std::max(0.0f, wave(sec, 1.0f, 0.75f)) * w;
      danceNotes(p, f, sec, 0.18f, 0.82f);
    });
    out.push_back(a);
  }
  return out;
}

// The actions whose props follow his paws and head; they add their own props' parts.
void addPropAnimations(std::vector<Animation>& out, CharacterModel& m, const Skins& k, ModelDesc::BodyPart* parts);

}  // namespace

CharacterModel makeBear() {
  CharacterModel m;
  m.file = "bear.mdl";
  const Skeleton& sk = skeleton();
  Skins k = addTextures(m.textures);
  writeBones(sk, m.desc);
  m.desc.textures = m.textures.records;

  std::vector<Animation> anims = animations(sk);
  auto sub = [&](SubmodelBuilder& b, const std::string& name) { return b.build(name, m.textures.records); };
  auto empty = [] { return ModelDesc::Submodel{}; };

  std::vector<ModelDesc::BodyPart> parts(22);
  {
    SubmodelBuilder b(sk);
    bodyPart(b, k);
    parts[0] = {"body", 1, {sub(b, "body")}};
  }
  {
    std::vector<ModelDesc::Submodel> looks{empty()};
    SubmodelBuilder gum(sk);
    gumFace(gum, k);
    looks.push_back(sub(gum, "gum_face"));
    SubmodelBuilder sooty(sk);
    faceShell(sooty, k.soot, false, 1);
    looks.push_back(sub(sooty, "sooty_face"));
    SubmodelBuilder clean(sk);
    faceShell(clean, k.soot, true, 1);
    looks.push_back(sub(clean, "sooty_clean_eyes"));
    parts[1] = {"face", 1, looks};
  }
  {
    SubmodelBuilder b(sk);
    hat(
        b, k, [](SurfaceFn f) { return f; }, boneOf(kHead));
    parts[2] = {"hat", 1, {empty(), sub(b, "hat_on")}};
  }
  {
    SubmodelBuilder b(sk);
    // A flat, striped pack of gum held up between the claws, big enough to read across the room, with a pink stick
    // half drawn out of its top.
    b.surface(k.wrap, slab({-5.0f, 16.0f, 13.6f}, {0.9f, 5.4f, 3.4f}), boneOf(kPawR), grid(16, 10));
    b.surface(k.gum, slab({-5.6f, 17.5f, 17.8f}, {0.35f, 1.2f, 2.2f}), boneOf(kPawR), grid(8, 6));
    parts[3] = {"gum_paw", 1, {empty(), sub(b, "gum_in_paw")}};
  }
  {
    SubmodelBuilder b(sk);
    // A flat stick of gum between his lips, sticking out of the corner of his mouth.
    b.surface(k.gum,
              slab({-11.6f, 2.6f, 42.0f}, {1.9f, 0.9f, 0.35f}, normalized({-1, 0.35f, 0}), normalized({0.35f, 1, 0})),
              boneOf(kHead), grid(8, 6));
    parts[4] = {"gum_mouth", 1, {empty(), sub(b, "gum_at_mouth")}};
  }
  addPropAnimations(anims, m, k, parts.data());
  // The parts of a single submodel, each named as its part (the spray, the sparkles and the signs rest inside him).
  struct SinglePart {
    int part;
    const char* name;
    void (*make)(SubmodelBuilder&, const Skins&);
  };
  for (const SinglePart& a :
       {SinglePart{10, "head", headPart}, SinglePart{11, "arms", armsPart}, SinglePart{12, "spray", sneezeSpray},
        SinglePart{13, "sparkles", sparkles}, SinglePart{14, "signs", motionSigns},
        SinglePart{15, "face_signs", faceSigns}, SinglePart{16, "dance_signs", danceSigns},
        SinglePart{20, "foam", foamSpray}, SinglePart{21, "tree_signs", treeSigns}}) {
    SubmodelBuilder b(sk);
    a.make(b, k);
    parts[a.part] = {a.name, 1, {sub(b, a.name)}};
  }
  {
    SubmodelBuilder b(sk);
    lightsPlug(b, k, lightsLayout());
    parts[17] = {"lights_plug", 1, {sub(b, "lights_plug")}};
  }
  {
    SubmodelBuilder b(sk), top(sk);
    snowmanPart(b, top, k);
    parts[18] = {"snowman", 1, {sub(b, "snowman")}};
    parts[19] = {"snowman_head", 1, {sub(top, "snowman_head")}};
  }

  int base = 1;
  for (ModelDesc::BodyPart& p : parts) {
    p.base = base;
    base *= static_cast<int>(p.submodels.size());
  }
  m.desc.bodyParts = parts;
  for (const Animation& a : anims) a.write(m.desc);
  return m;
}

// ---- The actions with props ---------------------------------------------------------------------------------------

namespace {

void addPropAnimations(std::vector<Animation>& out, CharacterModel& m, const Skins& k, ModelDesc::BodyPart* parts) {
  const Skeleton& sk = skeleton();
  auto sub = [&](SubmodelBuilder& b, const std::string& name) { return b.build(name, m.textures.records); };
  auto empty = [] { return ModelDesc::Submodel{}; };
  auto same = [](SurfaceFn f) { return f; };

  // The hat in his paw: the worn hat as his right paw holds it at 0.65 of "dress_hat", when it reaches his head.
  for (const Animation& a : out) {
    if (a.name() != "dress_hat") continue;
    PoseMatrices at = solve(sk, a.sample(0.65f));
    SubmodelBuilder b(sk, &at);
    hat(
        b, k, [&](SurfaceFn f) { return posed(f, at, kHead); }, boneOf(kPawR));
    parts[5] = {"hat_paw", 1, {empty(), sub(b, "hat_in_paw")}};
  }

  {  // blow_dudka: takes out the pipe (0.2), raises it and blows at the bird to his left (0.5 - 0.6), laughs.
    auto keys = [](Animation& a, V3 gripR, V3 gripL) {
      B take = B().reachR({4, 18, 20}).head(-0.2f, -0.3f);
      B look = B().body(0, 0, 0.45f).head(0.1f, 0.55f).reachR({-12, 3, 30}).reachL({-12, -4, 28});
      B blow = B().body(0.12f, 0, 0.5f).head(0.05f, 0.5f).reachR(gripR).reachL(gripL);
      B laugh = B().body(-0.15f, 0, 0.2f).head(0.35f, 0.2f).reachR({-12, 5, 26}).reachL({-9, -12, 25}).jaw(0.3f);
      a.key(0, B())
          .key(0.17f, take)
          .key(0.23f, take)
          .key(0.36f, look)
          .key(0.47f, blow)
          .key(0.6f, blow)
          .key(0.68f, laugh)
          .key(0.8f, laugh)
          .key(0.87f, B(take).head(0, 0))
          .key(1, B());
      a.layer([](float f, float sec, Pose& p) {
        float w = window(f, 0.49f, 0.51f, 0.58f, 0.6f);
        p.rot[kChest].y += 0.04f * wave(sec, 7) * w;
        p.rot[kEarR].x += 0.3f * w;
        p.rot[kEarL].x -= 0.3f * w;
        float l = window(f, 0.62f, 0.66f, 0.78f, 0.82f);
        p.rot[kChest].y += 0.06f * wave(sec, 5) * l;
        p.rot[kHead].y += 0.08f * wave(sec, 5) * l;
        breathe(p, sec);
      });
    };
    Animation probe = anim("blow_dudka", 6);
    keys(probe, {-14, 2, 34}, {-16, -2, 31});
    PoseMatrices at = solve(sk, probe.sample(0.5f));
    // Where the pipe lies at 0.5 in model space, and the paws on it.
    auto onPipe = [&](float d) {
      V3 p = kPipeMouth + kPipeDir * d;
      return at.apply(kHead, p - sk.bones[kHead].pos);
    };
    // The wrist sits a little above and behind the grip point.
    V3 gripR = onPipe(6.5f) + V3{2.3f, 0.5f, 2.8f}, gripL = onPipe(11.5f) + V3{2.3f, -0.5f, 2.6f};
    Animation a = anim("blow_dudka", 6);
    keys(a, gripR, gripL);
    PoseMatrices at2 = solve(sk, a.sample(0.5f));
    SubmodelBuilder held(sk, &at2);
    pipe(
        held, k, [&](SurfaceFn f) { return posed(f, at2, kHead); }, boneOf(kPawR), false);
    SubmodelBuilder blowing(sk);
    pipe(blowing, k, same, boneOf(kHead), true);
    parts[6] = {"pipe", 1, {empty(), sub(held, "pipe_held"), sub(blowing, "pipe_blowing")}};
    out.push_back(a);
  }

  {
    SubmodelBuilder b(sk);
    harp(b, k);
    parts[7] = {"harp", 1, {empty(), sub(b, "harp")}};
  }

  {  // open_champagne: picks up the bottle (0.075), hands it to his left paw (0.175), works the cork out (0.35),
     // drinks, cheers and throws the bottle back over his left shoulder at 0.95.
    Animation a = anim("open_champagne", 8);
    B pick = B().reachR({3, 18, 10}).body(0.25f, -0.1f).head(-0.35f, -0.4f);
    B front = B().reachR({-11, 4, 28}).head(-0.1f);
    B hand = B().reachR({-11, 2.5f, 28}).reachL({-11, -4.5f, 27}).head(-0.15f);
    B work = B().reachL({-11, -4.5f, 27}).reachR({-17, -3.5f, 39}).head(-0.05f).body(0.05f).jaw(0.1f);
    B pop = B().reachL({-12, -5, 29})
                .reachR({-6, 12, 40})
                .body(-0.15f)
                .head(0.3f, 0, 0.1f)
                .jaw(0.35f)
                .ears(0.4f)
                .eyes(0.4f);
    // The bottle held high in triumph, the other paw up, a cheer.
    B raise = B().reachL({-8, -15, 60})
                  .pawL(0, -0.6f)
                  .armR(1.7f, 0.1f)
                  .elbowR(0.35f, 0.3f)
                  .head(0.35f, -0.2f)
                  .body(-0.1f, 0.05f)
                  .jaw(0.35f);
    B drink = B().reachL({-12, -3, 55}).pawL(0, -1.9f).head(0.45f).eyes(0.8f).body(-0.1f).reachR({-3, 16, 22});
    B cheer = B().reachL({-6, -14, 50}).armR(1.6f, 0.2f).elbowR(0.4f, 0.3f).head(0.25f).jaw(0.25f);
    B windup = B().reachL({5, -14, 40}).body(-0.15f, 0.15f, -0.2f).head(0.2f, 0.3f);
    B toss = B().reachL({3, -15, 40}).body(-0.1f, 0.1f, -0.25f).head(0.3f, 0.4f);
    a.key(0, B())
        .key(0.075f, pick)
        .key(0.13f, front)
        .key(0.175f, hand)
        .key(0.22f, work)
        .key(0.34f, work)
        .key(0.37f, pop)
        .key(0.42f, B(pop).jaw(0.1f))
        .key(0.47f, raise)
        .key(0.58f, raise)
        .key(0.65f, drink)
        .key(0.72f, drink)
        .key(0.78f, cheer)
        .key(0.85f, cheer)
        .key(0.9f, windup)
        .key(0.95f, toss)
        .key(1, B());
    a.layer([](float f, float sec, Pose& p) {
      float w = window(f, 0.2f, 0.23f, 0.32f, 0.35f);
      p.move[kPawR].y += 1.2f * wave(sec, 4) * w;
      p.move[kPawL].x += 1.0f * wave(sec, 4, 0.5f) * w;
      float c = window(f, 0.45f, 0.48f, 0.56f, 0.6f) + window(f, 0.76f, 0.78f, 0.84f, 0.87f);
      p.move[kPelvis].z += 1.5f * std::fabs(wave(sec, 1.5f)) * c;
      breathe(p, sec);
    });
    PoseMatrices handAt = solve(sk, a.sample(0.175f));
    // The foam gushes out of the neck from the pop until he drinks: the bottle's mouth and the way its neck points,
    // in the frame of the left paw that holds it then.
    const V3 mouthBind = inRightPaw(bottleSize([](float, float) { return V3{0, 0, 16.2f}; }))(0, 0);
    const V3 mouthLocal = handAt.toLocal(kPawL, handAt.apply(kPawR, mouthBind - sk.bones[kPawR].pos));
    const V3 neckLocal = handAt.r[kPawL].transposed() * (handAt.r[kPawR] * V3{-1, 0, 0});
    a.finish([mouthLocal, neckLocal](float f, float, Pose& p) {
      p.move[kFoam] = {};
      p.rot[kFoam] = {};
      if (f < 0.37f || f >= 0.62f) return;
      PoseMatrices at = solve(skeleton(), p);
      p.rot[kFoam] = (at.r[kSpine].transposed() * M3::fromTo({0, 0, 1}, at.r[kPawL] * neckLocal)).toEuler();
      p.move[kFoam] = signMove(at, kFoam, kSignsHidden, at.apply(kPawL, mouthLocal));
    });
    SubmodelBuilder right(sk), left(sk, &handAt), corkR(sk), corkL(sk, &handAt);
    bottle(right, k, inRightPaw, boneOf(kPawR));
    bottle(
        left, k, [&](SurfaceFn f) { return posed(inRightPaw(f), handAt, kPawR); }, boneOf(kPawL));
    bottleCork(corkR, k, inRightPaw, boneOf(kPawR));
    bottleCork(
        corkL, k, [&](SurfaceFn f) { return posed(inRightPaw(f), handAt, kPawR); }, boneOf(kPawL));
    parts[8] = {"bottle", 1, {empty(), sub(right, "bottle_right"), sub(left, "bottle_left")}};
    parts[9] = {"cork", 1, {empty(), sub(corkR, "cork_right"), sub(corkL, "cork_left")}};
    out.push_back(a);
  }

  // The rocket: waits for the albatross, peers at the rocket, the blast at 0.7, looks up at the fireworks,
  // rubs his eyes and wipes his face.
  B watch = B().head(0.1f, 0.3f).body(0, 0, 0.1f);
  B skyward = B().head(0.55f, 0.1f).body(-0.15f).armR(0.15f, 0.1f).armL(0.15f, 0.1f).jaw(0.15f);
  {
    Animation a = anim("start_wait_rocket", 3);
    B spot = B().head(0.55f, 0.6f).body(-0.1f, 0, 0.3f).reachL({-10, -24, 48}).jaw(0.2f).ears(0.3f);
    a.key(0, B()).key(0.3f, spot).key(0.65f, B(spot).head(0.3f, 0.5f)).key(1, watch);
    a.layer([](float, float sec, Pose& p) { breathe(p, sec); });
    out.push_back(a);
  }
  {
    Animation a = anim("wait_rocket", 3);
    a.key(0, watch).key(0.5f, B(watch).head(0.05f, 0.35f)).key(1, watch);
    a.layer([](float, float sec, Pose& p) {
      breathe(p, sec);
      p.move[kFootR].z += 0.8f * std::max(0.0f, wave(sec, 1.333f));
      p.rot[kFootR].y += 0.15f * std::max(0.0f, wave(sec, 1.333f));
    });
    out.push_back(a);
  }
  {
    Animation a = anim("rocket_burst", 5);
    B peer =
        B().body(0.35f, 0, -0.1f).head(-0.35f, -0.1f).reachR({-12, 10, 20}).reachL({-12, -10, 20}).hips(0, 0, -1.5f);
    B blast = B().body(-0.4f)
                  .head(0.5f)
                  .armR(2.2f, -0.2f)
                  .armL(2.2f, -0.2f)
                  .elbowR(0.3f)
                  .elbowL(0.3f)
                  .jaw(0.5f)
                  .hips(3.5f, 0, 0.5f)
                  .ears(0.6f);
    B stunned = B().body(-0.1f).head(0.1f, 0, 0.2f).jaw(0.3f).armR(0.4f, 0).armL(0.4f, 0);
    a.key(0, watch)
        .key(0.25f, B().head(-0.2f))
        .key(0.45f, peer)
        .key(0.68f, B(peer).body(0.45f))
        .key(0.72f, blast)
        .key(0.8f, B(blast).hips(2, 0, 0))
        .key(0.9f, stunned)
        .key(1, B());
    a.layer([](float f, float sec, Pose& p) {
      float w = window(f, 0.8f, 0.84f, 0.95f, 1.0f);
      p.rot[kHead].z += 0.25f * wave(sec, 2.5f) * w;
      p.rot[kChest].x += 0.06f * wave(sec, 2.5f) * w;
    });
    out.push_back(a);
  }
  {
    Animation a = anim("head_up", 14);
    a.key(0, B()).key(0.1f, skyward).key(0.94f, skyward).key(1, B());
    a.layer([](float f, float sec, Pose& p) {
      float w = window(f, 0.08f, 0.14f, 0.9f, 0.95f);
      p.rot[kHead].z += 0.12f * wave(sec, 1 / 5.0f) * w;
      p.rot[kHead].y += 0.08f * wave(sec, 1 / 3.0f) * w;
      p.rot[kEarR].x += 0.15f * w;
      p.rot[kEarL].x -= 0.15f * w;
      breathe(p, sec);
    });
    out.push_back(a);
  }
  {
    Animation a = anim("head_down", 2);
    a.key(0, skyward).key(0.8f, B().head(-0.08f)).key(1, B());
    out.push_back(a);
  }
  {
    Animation a = anim("clear_eyes", 3.5f);
    B rub = B().reachR({-13.5f, 4.5f, 46}).reachL({-13.5f, -4.5f, 46}).head(-0.1f).body(0.05f);
    a.key(0, B())
        .key(0.18f, rub)
        .key(0.45f, rub)
        .key(0.6f, B().head(0.1f, 0.3f))
        .key(0.75f, B().head(0.1f, -0.3f))
        .key(1, B());
    a.layer([](float f, float sec, Pose& p) {
      float w = window(f, 0.16f, 0.2f, 0.43f, 0.47f);
      p.move[kPawR].y += 1.0f * wave(sec, 3) * w;
      p.move[kPawR].z += 1.0f * wave(sec, 3, 0.25f) * w;
      p.move[kPawL].y -= 1.0f * wave(sec, 3, 0.5f) * w;
      p.move[kPawL].z += 1.0f * wave(sec, 3, 0.75f) * w;
      breathe(p, sec);
    });
    out.push_back(a);
  }
  {
    Animation a = anim("clear_face", 4);
    B wipe1 = B().reachR({-15, 6, 48}).reachL({-15, -6, 48}).head(0.1f);
    B wipe2 = B().reachR({-15, 3, 40}).reachL({-15, -3, 40}).head(-0.15f);
    a.key(0, B())
        .key(0.18f, wipe1)
        .key(0.3f, wipe2)
        .key(0.4f, wipe1)
        .key(0.5f, wipe2)
        .key(0.6f, B().head(0.05f))
        .key(0.8f, B().head(0.05f))
        .key(1, B());
    a.layer([](float f, float sec, Pose& p) {
      float w = window(f, 0.6f, 0.63f, 0.78f, 0.82f);
      p.rot[kHead].x += 0.35f * wave(sec, 4) * w;
      p.rot[kChest].x += 0.12f * wave(sec, 4, 0.5f) * w;
      p.rot[kEarR].x += 0.3f * wave(sec, 4) * w;
      p.rot[kEarL].x += 0.3f * wave(sec, 4) * w;
      breathe(p, sec);
    });
    out.push_back(a);
  }
}

}  // namespace

}  // namespace floeplay::mediagen
