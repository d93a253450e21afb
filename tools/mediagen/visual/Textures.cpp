// Sprite, sky, water and loading-screen images.
#include <cmath>
#include <cstdio>
#include <string>

#include "visual/FontFace.h"
#include "visual/Image.h"
#include "visual/Noise.h"
#include "visual/VisualMedia.h"

namespace floeplay::mediagen {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kTau = 6.2831853071795f;

bool save(const std::filesystem::path& folder, const std::string& name, const Image& img) {
  bool ok = name.ends_with(".jpg") ? writeJpeg(folder / name, img) : writeTga(folder / name, img);
  if (!ok) std::fprintf(stderr, "cannot write %s\n", (folder / name).c_str());
  return ok;
}

// Centre-relative coordinates in -1..1 for pixel (x, y).
void centred(const Image& img, int x, int y, float& u, float& v) {
  u = (x + 0.5f) / img.width() * 2 - 1;
  v = (y + 0.5f) / img.height() * 2 - 1;
}

// Keeps a sprite's border fully transparent so mipmaps and clamped edges never show a frame.
float edgeFade(const Image& img, int x, int y, float margin = 0.06f) {
  float u = (x + 0.5f) / img.width(), v = (y + 0.5f) / img.height();
  float d = std::min(std::min(u, 1 - u), std::min(v, 1 - v));
  return smoothstep(0.0f, margin, d);
}

// --- burst frames -------------------------------------------------------------------------------------------------

// One frame of an explosion flash. The flashes draw these as they are (colour and alpha modulated by white), 0.03 s a
// frame, while their own alpha falls by about half over the 20 frames; so the fireball is kept nearly opaque and
// hot well into the sequence and starts large, with a bright glow for the bang.
Image burstFrame(int i, int count) {
  Image img(128, 128);
  float t = float(i) / float(count - 1);  // 0 flash .. 1 smoke
  float radius = 0.34f + 0.44f * std::sqrt(t);
  for (int y = 0; y < img.height(); ++y) {
    for (int x = 0; x < img.width(); ++x) {
      float u, v;
      centred(img, x, y, u, v);
      float r = std::sqrt(u * u + v * v);
      float ang = std::atan2(v, u);
      // Turbulent edge that boils outward as the ball grows.
      float n = fbmFree(u * 2.6f + t * 1.7f, v * 2.6f - t * 1.3f, 5, 0.55f, 701);
      float n2 = fbmFree(u * 6.0f - t * 2.0f, v * 6.0f + t * 2.5f, 4, 0.5f, 709);
      float edge = radius * (1.0f + 0.28f * n + 0.08f * n2);
      float body = 1.0f - smoothstep(edge * 0.7f, edge, r);
      // Heat: white core early, orange flame, then dull red and smoke.
      float heat = clamp01((1.0f - r / std::max(edge, 0.01f)) * (1.6f - t * 1.3f) + 0.25f * n2 * (1 - t));
      Rgba smoke = rgba(0.32f, 0.26f, 0.24f);
      Rgba ember = rgba(0.85f, 0.22f, 0.05f);
      Rgba flame = rgba(1.0f, 0.62f, 0.12f);
      Rgba core = rgba(1.0f, 0.97f, 0.82f);
      Rgba c = heat < 0.33f   ? mix(smoke, ember, heat / 0.33f)
               : heat < 0.66f ? mix(ember, flame, (heat - 0.33f) / 0.33f)
                              : mix(flame, core, (heat - 0.66f) / 0.34f);
      float alpha = body * (1.0f - 0.35f * t * t) * (0.85f + 0.15f * clamp01(heat * 2));
      // Rays of the first frames.
      if (t < 0.35f) {
        float rays = std::pow(std::fabs(std::cos(ang * 5.0f + 0.4f)), 18.0f) * (1 - smoothstep(0.0f, 0.95f, r));
        float k = (1 - t / 0.35f);
        alpha = std::max(alpha, rays * k * 0.9f);
        c = mix(c, core, rays * k);
      }
      // The bang: a yellow-white glow over the first frames, reaching beyond the young fireball.
      float bang = (1 - smoothstep(0.0f, 0.25f, t)) * std::exp(-r * r / 0.10f);
      alpha = std::max(alpha, bang);
      c = mix(c, mix(flame, core, bang), bang);
      // Scattered embers flying out later on.
      float sparks = std::pow(clamp01(fbmFree(u * 14 + 3, v * 14 - 5, 2, 0.5f, 733) * 2.2f), 6.0f);
      if (t > 0.2f && r < radius * 1.35f) {
        float s = sparks * (1 - t) * 1.5f;
        c = mix(c, flame, clamp01(s));
        alpha = std::max(alpha, clamp01(s));
      }
      c.a = clamp01(alpha) * edgeFade(img, x, y, 0.1f);
      img.at(x, y) = c;
    }
  }
  return img;
}

// --- sparkler --------------------------------------------------------------------------------------------------

// A soft bright line segment added into an image (p and q in pixels).
void sparkLine(Image& img, float px, float py, float qx, float qy, float width, const Rgba& c, float strength) {
  int x0 = int(std::floor(std::min(px, qx) - width - 1)), x1 = int(std::ceil(std::max(px, qx) + width + 1));
  int y0 = int(std::floor(std::min(py, qy) - width - 1)), y1 = int(std::ceil(std::max(py, qy) + width + 1));
  float dx = qx - px, dy = qy - py, len2 = std::max(dx * dx + dy * dy, 1e-4f);
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      if (x < 0 || y < 0 || x >= img.width() || y >= img.height()) continue;
      float s = clamp01(((x + 0.5f - px) * dx + (y + 0.5f - py) * dy) / len2);
      float ex = px + dx * s - (x + 0.5f), ey = py + dy * s - (y + 0.5f);
      float d = std::sqrt(ex * ex + ey * ey);
      float k = std::exp(-d * d / (width * width)) * strength * (1.0f - 0.7f * s);
      Rgba& o = img.at(x, y);
      o.r += c.r * k;
      o.g += c.g * k;
      o.b += c.b * k;
      o.a = std::max(o.a, clamp01(k));
    }
  }
}

Image sparklerFrame(int frame) {
  // The quad is 30 × 90 world units; the image is 64 × 256 so its texels stay nearly square on screen.
  Image img(64, 256);
  const float sx = 64.0f / 30.0f, sy = 256.0f / 90.0f;  // pixels per world unit
  const float cx = 32.0f, cy = 256.0f * 0.30f;          // the burning tip
  // The wire below the tip.
  for (int y = int(cy); y < 250; ++y)
    for (int x = 30; x <= 33; ++x) {
      float k = (x == 31 || x == 32) ? 1.0f : 0.35f;
      img.blend(x, y, rgba(0.45f, 0.42f, 0.40f), 0.9f * k);
    }
  Rng rng(9100 + uint64_t(frame));
  Rgba gold = rgba(1.0f, 0.78f, 0.38f), white = rgba(1.0f, 0.95f, 0.85f);
  for (int s = 0; s < 90; ++s) {
    float ang = rng.range(0, kTau);
    float len = rng.range(5.0f, 14.5f);  // world units
    float ex = std::cos(ang) * len, ey = std::sin(ang) * len * 1.2f;
    float qx = cx + ex * sx, qy = cy + ey * sy;
    sparkLine(img, cx + ex * 0.2f * sx, cy + ey * 0.2f * sy, qx, qy, 1.1f, rng.uniform() < 0.5f ? gold : white, 1.0f);
    // Forks at the spark's end.
    int forks = rng.below(3);
    for (int f = 0; f < forks; ++f) {
      float a2 = ang + rng.range(-0.9f, 0.9f), l2 = rng.range(1.5f, 4.0f);
      sparkLine(img, qx, qy, qx + std::cos(a2) * l2 * sx, qy + std::sin(a2) * l2 * sy * 1.2f, 0.7f, gold, 0.7f);
    }
  }
  // The glowing core.
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      float dx = (x + 0.5f - cx) / sx, dy = (y + 0.5f - cy) / sy;
      float d2 = dx * dx + dy * dy;
      float core = std::exp(-d2 / 1.5f), halo = std::exp(-d2 / 40.0f) * 0.35f;
      Rgba& o = img.at(x, y);
      o.r += core * 1.0f + halo * 1.0f;
      o.g += core * 1.0f + halo * 0.7f;
      o.b += core * 0.9f + halo * 0.35f;
      o.a = std::max(o.a, clamp01(core + halo));
      o.a *= edgeFade(img, x, y, 0.04f);
    }
  return img;
}

// --- particles ----------------------------------------------------------------------------------------------------

// The one image of every star, spark and trail of the star bursts and fireworks. They blend by source alpha over
// the day sky with a doubled colour (0.5 reads as full white) and a doubled (stars) or quadrupled (sparks) alpha
// that falls to nothing over their life, and their quads are only 4 to 20 pixels across at 1024 x 768. So the
// image fills its quad with an opaque ball: a near-white core in a saturated golden glow that turns orange at a
// soft rim. Gold is brighter than the sky, so the ball still stands out when it is seen from afar as a blur; a red
// rim, darker than the sky, would cancel the core's brightness there. Opaque out to 2/3 of the radius, a star keeps
// its full size for the first half of its life, and a spark (alpha quadrupled) for three quarters of its own. The
// rim's colour runs on under the transparent border so the small mipmaps keep it.
Image starImage() {
  Image img(64, 64);
  const Rgba white = rgba(0.50f, 0.50f, 0.46f), yellow = rgba(0.50f, 0.46f, 0.16f), gold = rgba(0.50f, 0.38f, 0.04f),
             orange = rgba(0.50f, 0.27f, 0.02f);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      float u, v;
      centred(img, x, y, u, v);
      float r = std::sqrt(u * u + v * v);
      Rgba c = r < 0.38f   ? mix(white, yellow, smoothstep(0.10f, 0.38f, r))
               : r < 0.66f ? mix(yellow, gold, smoothstep(0.38f, 0.66f, r))
                           : mix(gold, orange, smoothstep(0.66f, 0.90f, r));
      float a = 1.0f - smoothstep(0.68f, 0.97f, r);
      c.a = a * edgeFade(img, x, y, 0.04f);
      img.at(x, y) = c;
    }
  return img;
}

Image featherImage() {
  Image img(128, 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 128; ++x) {
      float s = (x + 0.5f) / 128.0f;                   // along the quill, 0 tip .. 1 root
      float w = (y + 0.5f) / 64.0f - 0.5f;             // across
      float bend = 0.10f * std::sin(s * kPi) - 0.05f;  // the quill curves gently
      float d = w - bend;
      float halfWidth = 0.42f * std::pow(std::sin(clamp01((s - 0.02f) / 0.86f) * kPi), 0.7f);
      if (s > 0.88f) halfWidth = 0;
      float vane = 1.0f - smoothstep(halfWidth * 0.75f, halfWidth + 0.01f, std::fabs(d));
      // Barbs: fine slanted stripes with ragged gaps.
      float barb = 0.5f + 0.5f * std::sin((s * 90.0f + std::fabs(d) * 60.0f));
      float ragged = fbmFree(s * 9, d * 4, 3, 0.5f, 811);
      // Soft splits between barbs near the edge of the vane.
      float split =
          smoothstep(0.55f, 0.95f, std::fabs(d) / std::max(halfWidth, 0.01f)) * smoothstep(0.1f, 0.5f, ragged);
      vane *= clamp01(0.92f + 0.08f * barb) * (1.0f - 0.8f * split);
      // Downy root.
      float down = (s > 0.62f && s < 0.9f) ? (1 - smoothstep(0.0f, 0.22f, std::fabs(d))) *
                                                 (0.5f + 0.5f * fbmFree(s * 25, d * 25, 3, 0.5f, 823))
                                           : 0;
      down *= smoothstep(0.9f, 0.8f, s);
      float quill = (1 - smoothstep(0.008f, 0.022f, std::fabs(d))) * (s < 0.98f ? 1.0f : 0.0f);
      float a = clamp01(std::max(std::max(vane, down * 0.8f), quill));
      float shade = 0.90f + 0.05f * barb - 0.12f * std::fabs(d) / 0.42f;
      Rgba c = rgba(shade, shade, shade * 1.02f);
      if (quill > 0.5f) c = rgba(0.78f, 0.74f, 0.66f);
      c.a = a * edgeFade(img, x, y, 0.03f);
      img.at(x, y) = c;
    }
  return img;
}

Image shadeImage() {
  Image img(128, 128);
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) {
      float u, v;
      centred(img, x, y, u, v);
      // A dark contact core the size of the bear's feet and body, then a soft penumbra that fades into the ice.
      float r = std::sqrt(u * u * 1.15f + v * v);
      // The camera sees the floe at a grazing angle, so the shade must reach out beside his feet to be seen at all.
      float core = 1 - smoothstep(0.2f, 0.44f, r);
      float a = 0.85f * core + 0.3f * std::exp(-r * r / 0.16f) * (1 - core);
      Rgba c = rgba(0.04f, 0.055f, 0.1f);
      c.a = a * edgeFade(img, x, y, 0.1f);
      img.at(x, y) = c;
    }
  return img;
}

Image flakeImage() {
  Image img(32, 32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      float u, v;
      centred(img, x, y, u, v);
      float r = std::sqrt(u * u + v * v), ang = std::atan2(v, u);
      float arms = 0.75f + 0.25f * std::cos(ang * 6.0f);
      float a = std::exp(-r * r / (0.10f * arms)) * (1 - smoothstep(0.6f, 1.0f, r));
      Rgba c = rgba(0.50f, 0.51f, 0.53f, clamp01(a * 0.42f));
      img.at(x, y) = c;
    }
  return img;
}

Image puffFrame(int frame) {
  Image img(128, 128);
  float t = float(frame) / 2.0f;
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) {
      float u, v;
      centred(img, x, y, u, v);
      float r = std::sqrt(u * u + v * v);
      float size = 0.62f + 0.3f * t;
      float n = fbmFree(u * (2.5f + t) + 11, v * (2.5f + t) + 4, 5, 0.55f, 901);
      float grains = fbmFree(u * 5 + 1, v * 5 + 7, 3, 0.5f, 907);
      float body = 1.0f - smoothstep(size * 0.3f, size, r - 0.25f * n);
      float density = body * clamp01(1.1f - t * 0.4f + 0.5f * n);
      if (t > 0.4f) density *= clamp01(0.55f + 0.9f * grains + 0.2f * (1 - t));
      // Lit from above: a touch of blue shadow underneath. Colours are doubled when drawn.
      float lit = clamp01(0.5f - 0.35f * v + 0.3f * n);
      Rgba c = mix(rgba(0.40f, 0.44f, 0.50f), rgba(0.51f, 0.51f, 0.52f), lit);
      c.a = clamp01(density) * edgeFade(img, x, y, 0.1f);
      img.at(x, y) = c;
    }
  return img;
}

// --- sky and sea --------------------------------------------------------------------------------------------------

Image cloudsImage() {
  Image img(256, 256);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      float u = (x + 0.5f) / 256.0f, v = (y + 0.5f) / 256.0f;
      // Domain-warped noise for wispy edges; the warp is periodic too, so the tile still repeats.
      float wu = 0.12f * fbm(u, v, 2, 4, 0.5f, 1221), wv = 0.12f * fbm(u, v, 2, 4, 0.5f, 1231);
      float n = fbm(u + wu, v + wv, 3, 7, 0.55f, 1201);
      float detail = fbm(u, v, 16, 3, 0.5f, 1213);
      float cover = smoothstep(-0.05f, 0.42f, n + 0.10f * detail);
      // Dense parts are the darker undersides seen from below (doubled when drawn).
      float dense = smoothstep(0.15f, 0.55f, n);
      Rgba c = mix(rgba(0.62f, 0.64f, 0.68f), rgba(0.44f, 0.47f, 0.54f), dense);
      c.r += 0.04f * detail;
      c.g += 0.04f * detail;
      c.b += 0.04f * detail;
      c.a = cover * 0.95f;
      img.at(x, y) = c;
    }
  return img;
}

struct Wave {
  int kx, ky, m;  // wave numbers per tile and cycles per loop
  float amp, phase;
};

Image waterFrame(int frame, int frames, const std::vector<Wave>& waves) {
  constexpr int kSize = 256;
  Image img(kSize, kSize);
  float t = float(frame) / float(frames);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      float u = (x + 0.5f) / kSize, v = (y + 0.5f) / kSize;
      float h = 0, gx = 0, gy = 0;
      for (const Wave& w : waves) {
        float arg = kTau * (w.kx * u + w.ky * v - w.m * t) + w.phase;
        h += w.amp * std::sin(arg);
        float c = w.amp * std::cos(arg) * kTau;
        gx += c * w.kx;
        gy += c * w.ky;
      }
      float n = fbmLoop(u, v, t, 4, 2, 4, 0.55f, 1301);
      h = h * (0.75f + 0.5f * n) + 0.3f * n;
      // A light from the far side: slopes facing the viewer catch the pale winter sky.
      float slope = clamp01(0.5f + 0.03f * (gy * 0.8f - gx * 0.3f));
      float crest = smoothstep(0.55f, 1.2f, h);
      Rgba deep = rgba(0.03f, 0.13f, 0.20f), mid = rgba(0.08f, 0.26f, 0.34f), sky = rgba(0.42f, 0.58f, 0.66f);
      Rgba c = mix(deep, mid, clamp01(0.5f + 0.4f * h));
      c = mix(c, sky, slope * slope * 0.55f);
      float glint = std::pow(clamp01((slope - 0.72f) / 0.28f), 4.0f) * (0.45f + 0.35f * crest);
      c.r += glint * 0.6f;
      c.g += glint * 0.65f;
      c.b += glint * 0.7f;
      c = mix(c, rgba(0.70f, 0.80f, 0.84f), crest * 0.25f);
      c.a = clamp01(0.74f + 0.12f * crest + 0.08f * glint);
      img.at(x, y) = c;
    }
  return img;
}

std::vector<Wave> seaWaves() {
  // Many small wave trains with whole wave numbers (so the tile repeats) and whole cycles per loop (so the
  // animation repeats), mostly running one way like a wind-driven swell.
  Rng rng(1400);
  std::vector<Wave> waves;
  while (waves.size() < 56) {
    int kx = rng.below(29) - 14, ky = rng.below(21) - 6;
    float len = std::sqrt(float(kx * kx + ky * ky));
    if (len < 3.0f || len > 15.0f) continue;
    int m = len > 9 ? 2 : 1;
    waves.push_back({kx, ky, m, 0.9f / std::pow(len, 1.25f), rng.range(0, kTau)});
  }
  return waves;
}

// --- loading screen -------------------------------------------------------------------------------------------------

float ellipseField(float x, float y, float cx, float cy, float rx, float ry, float rot = 0) {
  float c = std::cos(rot), s = std::sin(rot);
  float dx = x - cx, dy = y - cy;
  float lx = (dx * c + dy * s) / rx, ly = (-dx * s + dy * c) / ry;
  return (std::sqrt(lx * lx + ly * ly) - 1.0f) * std::min(rx, ry);  // about the distance in pixels
}

// The polar bear on its floe, walking left under the moon (pixels of a 1024 × 768 picture).
float bearField(float x, float y) {
  float d = ellipseField(x, y, 330, 515, 95, 40, -0.05f);        // body
  d = std::min(d, ellipseField(x, y, 402, 508, 48, 46));         // hindquarters
  d = std::min(d, ellipseField(x, y, 262, 520, 45, 40));         // shoulders
  d = std::min(d, ellipseField(x, y, 212, 512, 42, 23, 0.35f));  // neck
  d = std::min(d, ellipseField(x, y, 165, 527, 30, 19, 0.22f));  // head
  d = std::min(d, ellipseField(x, y, 138, 536, 19, 11, 0.30f));  // muzzle
  d = std::min(d, ellipseField(x, y, 180, 508, 7, 7));           // ear
  d = std::min(d, ellipseField(x, y, 248, 560, 17, 34, 0.05f));  // front legs
  d = std::min(d, ellipseField(x, y, 290, 562, 16, 31, -0.06f));
  d = std::min(d, ellipseField(x, y, 392, 556, 21, 38, 0.08f));  // hind legs
  d = std::min(d, ellipseField(x, y, 428, 560, 17, 33, -0.12f));
  for (float px : {244.0f, 288.0f, 394.0f, 428.0f}) d = std::min(d, ellipseField(x, y, px - 4, 590, 17, 7));  // paws
  return d;
}

// A snow-laden fir: distance to its outline, and whether the point lies on a snowy ledge.
float firField(float x, float y, bool& snowy) {
  float d = 1e9f;
  snowy = false;
  for (int i = 0; i < 5; ++i) {
    float top = 342 + i * 42.0f, bottom = top + 78, halfW = 34 + i * 18.0f;
    float yy = (y - top) / (bottom - top);
    float w = halfW * std::clamp(yy, 0.0f, 1.0f) + 4;
    float di = std::max(std::fabs(x - 760) - w, std::max(top - y, y - bottom));
    if (di < d) d = di;
    bool ledge = y > bottom - 13 + 4 * std::sin(x * 0.21f + i) && yy <= 1;  // snow along the drooping rim
    bool lit = x - 760 > w - 6 - 3 * std::sin(y * 0.2f) && yy > 0.1f;       // the moonlit right side
    bool crown = i == 0 && yy < 0.25f;
    if (di < 0 && (ledge || lit || crown)) snowy = true;
  }
  return d;
}

Image introImage() {
  constexpr int W = 1024, H = 768;
  constexpr float horizon = 470;
  Image img(W, H);
  Rng rng(1500);
  // Sky: night blue to a violet rim of light at the horizon.
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      float s = y / horizon;
      Rgba c = mix(rgba(0.01f, 0.02f, 0.07f), rgba(0.05f, 0.10f, 0.24f), s);
      c = mix(c, rgba(0.30f, 0.26f, 0.42f), smoothstep(0.75f, 1.0f, s) * 0.6f);
      img.at(x, y) = c;
    }
  // Stars.
  for (int i = 0; i < 700; ++i) {
    float sx = rng.range(0, W), sy = rng.range(0, horizon - 20);
    float b = std::pow(rng.uniform(), 3.0f) * 1.2f + 0.12f;
    float r = 0.6f + b * 1.4f;
    for (int y = int(sy - 4); y <= int(sy + 4); ++y)
      for (int x = int(sx - 4); x <= int(sx + 4); ++x) {
        float d2 = (x + 0.5f - sx) * (x + 0.5f - sx) + (y + 0.5f - sy) * (y + 0.5f - sy);
        img.addLight(x, y, rgba(0.85f, 0.9f, 1.0f), b * std::exp(-d2 / (r * r)));
      }
  }
  // Aurora: curtains along a wavy band, streaked vertically.
  for (int y = 0; y < int(horizon); ++y)
    for (int x = 0; x < W; ++x) {
      float fx = x / float(W);
      float band = 150 + 70 * std::sin(fx * 5.2f + 0.6f) + 30 * std::sin(fx * 13.0f + 2.0f) +
                   25 * fbmFree(fx * 3, 0.5f, 3, 0.5f, 1511);
      float dy = (y - band);
      float below = dy > 0 ? std::exp(-dy / 26.0f) : std::exp(-(dy * dy) / (2 * 90.0f * 90.0f));
      float streak = 0.6f + 0.5f * fbmFree(fx * 45, y * 0.003f, 3, 0.5f, 1523);
      float fade = 0.5f + 0.5f * fbmFree(fx * 4 + 8, 1.0f, 2, 0.5f, 1531);
      float k = below * streak * fade * 0.75f;
      Rgba green = rgba(0.2f, 0.95f, 0.55f), violet = rgba(0.6f, 0.3f, 0.8f);
      Rgba c = mix(green, violet, clamp01(-dy / 160.0f));
      img.addLight(x, y, c, k * 0.95f);
    }
  // Moon.
  for (int y = 0; y < 300; ++y)
    for (int x = 700; x < 1020; ++x) {
      float d = std::sqrt((x - 860.0f) * (x - 860.0f) + (y - 120.0f) * (y - 120.0f));
      float disc = 1 - smoothstep(30, 32, d);
      float glow = std::exp(-d * d / (2 * 45.0f * 45.0f)) * 0.22f;
      float mare = 0.08f * fbmFree(x * 0.05f, y * 0.05f, 3, 0.5f, 1541);
      img.addLight(x, y, rgba(0.95f, 0.95f, 0.88f), disc * (0.85f - mare) + glow);
    }
  // Distant icebergs on the horizon.
  for (int x = 0; x < W; ++x) {
    float berg = std::max(0.0f, 26 * std::sin(x * 0.011f + 1) + 14 * fbmFree(x * 0.02f, 0, 3, 0.5f, 1551) - 8);
    if (x < 120 || (x > 430 && x < 610) || x > 930)
      for (int y = int(horizon - berg); y < int(horizon); ++y)
        img.at(x, y) = mix(rgba(0.36f, 0.42f, 0.58f), rgba(0.22f, 0.26f, 0.40f), (horizon - y) / std::max(berg, 1.f));
  }
  // Sea with reflections of the aurora and the moon.
  for (int y = int(horizon); y < H; ++y)
    for (int x = 0; x < W; ++x) {
      float depth = (y - horizon) / (H - horizon);
      float ripple = fbmFree(x * 0.01f, y * 0.08f / (0.2f + depth), 4, 0.5f, 1561);
      int my = std::clamp(int(2 * horizon - y + ripple * 12), 0, int(horizon) - 1);
      Rgba mirror = img.at(std::clamp(x + int(ripple * 20), 0, W - 1), my);
      Rgba sea = mix(rgba(0.03f, 0.07f, 0.15f), rgba(0.01f, 0.03f, 0.08f), depth);
      Rgba c = mix(sea, mirror, 0.45f * (1 - depth * 0.6f));
      float moonPath = std::exp(-std::pow((x - 860.0f) / (18 + depth * 70), 2.0f)) * (0.5f + 0.5f * ripple);
      c.r += moonPath * 0.35f;
      c.g += moonPath * 0.35f;
      c.b += moonPath * 0.33f;
      img.at(x, y) = c;
    }
  // The floe: a pale slab with a bluish edge.
  for (int y = 540; y < 660; ++y)
    for (int x = 90; x < 900; ++x) {
      float top = 590 + 8 * std::sin(x * 0.02f) + 5 * fbmFree(x * 0.03f, 0, 2, 0.5f, 1571);
      float left = 120 + 20 * std::sin(y * 0.1f), right = 870 + 14 * std::sin(y * 0.13f);
      if (y < top || x < left || x > right || y > 640 + 6 * std::sin(x * 0.05f)) continue;
      float face = smoothstep(top, top + 10, float(y));
      Rgba snowTop = rgba(0.70f, 0.76f, 0.90f), side = rgba(0.25f, 0.42f, 0.58f);
      Rgba c = mix(snowTop, side, face);
      c.r += 0.05f * fbmFree(x * 0.1f, y * 0.1f, 2, 0.5f, 1579);
      img.at(x, y) = c;
    }
  // The bear, pale in the moonlight, and the fir beside him.
  for (int y = 300; y < 620; ++y)
    for (int x = 100; x < 900; ++x) {
      float px = x + 0.5f, py = y + 0.5f;
      float db = bearField(px, py);
      bool snowy = false;
      float dt = firField(px, py, snowy);
      Rgba& o = img.at(x, y);
      if (dt < 1.5f) {
        float k = 1 - smoothstep(-0.8f, 0.8f, dt);
        Rgba c = snowy ? rgba(0.66f, 0.74f, 0.90f) : rgba(0.03f, 0.10f, 0.08f);
        o = mix(o, c, k);
      }
      if (db < 1.5f) {
        float k = 1 - smoothstep(-0.8f, 0.8f, db);
        // Moonlight from the upper right: the back is bright, the belly in blue shadow.
        float gx = bearField(px + 2, py) - db, gy = bearField(px, py + 2) - db;
        float rim = clamp01((gx * 0.6f - gy * 0.8f) * 0.5f) * std::exp(db / 4.0f);
        float body = clamp01(0.55f + 0.35f * (560 - py) / 90.0f);
        Rgba c = mix(rgba(0.28f, 0.34f, 0.50f), rgba(0.84f, 0.87f, 0.93f), body);
        c = mix(c, rgba(0.97f, 0.97f, 1.0f), rim * 0.7f);
        if (ellipseField(px, py, 121, 538, 4.5f, 3.5f) < 0 || ellipseField(px, py, 158, 520, 2.5f, 2.5f) < 0)
          c = rgba(0.04f, 0.04f, 0.06f);  // nose and eye
        o = mix(o, c, k);
      }
    }
  // A star on the tree.
  for (int y = 300; y < 350; ++y)
    for (int x = 735; x < 785; ++x) {
      float dx = x - 760.0f, dy = y - 334.0f;
      float a = std::exp(-(dx * dx + dy * dy) / 8) + 0.5f * std::exp(-dy * dy / 1.5f) * std::exp(-std::fabs(dx) / 6) +
                0.5f * std::exp(-dx * dx / 1.5f) * std::exp(-std::fabs(dy) / 6);
      img.addLight(x, y, rgba(1.0f, 0.85f, 0.45f), a);
    }
  // Falling snow.
  for (int i = 0; i < 260; ++i) {
    float sx = rng.range(0, W), sy = rng.range(0, H), r = rng.range(0.8f, 2.6f);
    for (int y = int(sy - 5); y <= int(sy + 5); ++y)
      for (int x = int(sx - 5); x <= int(sx + 5); ++x) {
        if (x < 0 || y < 0 || x >= W || y >= H) continue;
        float d2 = (x - sx) * (x - sx) + (y - sy) * (y - sy);
        img.at(x, y) = mix(img.at(x, y), rgba(0.9f, 0.93f, 1.0f), 0.8f * std::exp(-d2 / (r * r)));
      }
  }
  // Title.
  FontFace face;
  if (face.open(dejaVuPath("DejaVuSans-Bold.ttf"), 76)) {
    std::u32string title = U"Floeplay";
    Image mask(W, H);
    int tw = face.measure(title);
    face.drawString(mask, title, (W - tw) / 2, 150);
    FontFace small;
    if (small.open(dejaVuPath("DejaVuSans.ttf"), 40)) {
      std::u32string sub = U"Screensaver";
      small.drawString(mask, sub, (W - small.measure(sub)) / 2, 205);
    }
    // Soft glow, then the letters in frosted white.
    Image glow(W, H);
    for (int y = 0; y < 260; ++y)
      for (int x = 0; x < W; ++x) {
        float s = 0;
        for (int k = -6; k <= 6; k += 2)
          for (int j = -6; j <= 6; j += 2) {
            int xx = std::clamp(x + j, 0, W - 1), yy = std::clamp(y + k, 0, H - 1);
            s += mask.at(xx, yy).a;
          }
        glow.at(x, y).a = s / 49.0f;
      }
    for (int y = 0; y < 260; ++y)
      for (int x = 0; x < W; ++x) {
        img.addLight(x, y, rgba(0.35f, 0.7f, 1.0f), glow.at(x, y).a * 0.6f);
        float a = mask.at(x, y).a;
        Rgba letter = mix(rgba(1.0f, 1.0f, 1.0f), rgba(0.72f, 0.86f, 1.0f), (y - 80) / 140.0f);
        img.at(x, y) = mix(img.at(x, y), letter, a);
      }
  }
  // A groove for the progress bar (virtual x 667..983, y 719..733 of 1000 × 750).
  const float sx = W / 1000.0f, sy = H / 750.0f;
  for (int y = int(715 * sy); y < int(737 * sy); ++y)
    for (int x = int(662 * sx); x < int(988 * sx); ++x) {
      float inside = (y >= 719 * sy && y < 733 * sy && x >= 667 * sx && x < 983 * sx) ? 1.0f : 0.0f;
      Rgba& o = img.at(x, y);
      o = mix(o, rgba(0.02f, 0.04f, 0.09f), 0.55f + 0.25f * inside);
      if (!inside) o = mix(o, rgba(0.35f, 0.5f, 0.7f), 0.25f);
    }
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) img.at(x, y).a = 1;
  return img;
}

Image loadLineImage() {
  Image img(512, 32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 512; ++x) {
      float s = x / 511.0f, v = (y + 0.5f) / 32.0f - 0.5f;
      Rgba c = mix(rgba(0.10f, 0.35f, 0.75f), rgba(0.55f, 0.92f, 1.0f), s);
      float core = std::exp(-v * v / 0.02f);
      c = mix(c, rgba(1, 1, 1), core * 0.55f);
      float ice = 0.06f * fbmFree(x * 0.06f, y * 0.2f, 3, 0.5f, 1601);
      c.r += ice;
      c.g += ice;
      c.b += ice;
      float edge = smoothstep(0.5f, 0.36f, std::fabs(v));
      c = mix(rgba(0.05f, 0.12f, 0.3f), c, edge);
      c.a = 1;
      img.at(x, y) = c;
    }
  return img;
}

Image snowPicture() {
  Image img(256, 256);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      float u, v;
      centred(img, x, y, u, v);
      float r = std::sqrt(u * u + v * v), ang = std::atan2(v, u);
      float sector = std::fmod(ang + kPi + kPi / 6, kPi / 3) - kPi / 6;  // fold into one arm
      float ax = r * std::cos(sector), ay = std::fabs(r * std::sin(sector));
      float arm = (ax < 0.8f) ? 1 - smoothstep(0.015f, 0.03f, ay) : 0;
      float branches = 0;
      for (float b : {0.3f, 0.5f, 0.66f}) {
        float bx = ax - b, by = ay;
        float along = bx * 0.5f + by * 0.866f, across = std::fabs(-bx * 0.866f + by * 0.5f);
        if (along > 0 && along < 0.22f * (1.1f - b))
          branches = std::max(branches, 1 - smoothstep(0.01f, 0.025f, across));
      }
      float hub = 1 - smoothstep(0.07f, 0.09f, r);
      float flake = std::max(std::max(arm, branches), hub);
      Rgba bg = mix(rgba(0.10f, 0.20f, 0.38f), rgba(0.02f, 0.05f, 0.14f), r);
      Rgba c = mix(bg, rgba(0.92f, 0.96f, 1.0f), flake);
      c.a = 1;
      img.at(x, y) = c;
    }
  return img;
}

}  // namespace

bool writeTextures(const std::filesystem::path& folder) {
  bool ok = true;
  constexpr int kBurstFrames = 21;
  for (int i = 0; i < kBurstFrames; ++i)
    ok = save(folder, "exp_" + std::to_string(i) + ".tga", burstFrame(i, kBurstFrames)) && ok;
  for (int i = 0; i < 7; ++i) ok = save(folder, "bengal_" + std::to_string(i) + ".tga", sparklerFrame(i)) && ok;
  for (int i = 0; i < 3; ++i) ok = save(folder, "tree_snow_" + std::to_string(i) + ".tga", puffFrame(i)) && ok;
  ok = save(folder, "star.tga", starImage()) && ok;
  ok = save(folder, "feather.tga", featherImage()) && ok;
  ok = save(folder, "shade.tga", shadeImage()) && ok;
  ok = save(folder, "snow.tga", flakeImage()) && ok;
  ok = save(folder, "clouds.tga", cloudsImage()) && ok;
  constexpr int kWaterFrames = 20;
  std::vector<Wave> waves = seaWaves();
  for (int i = 0; i < kWaterFrames; ++i)
    ok = save(folder, "water1_" + std::to_string(i) + ".tga", waterFrame(i, kWaterFrames, waves)) && ok;
  ok = save(folder, "intro.jpg", introImage()) && ok;
  ok = save(folder, "load_line.jpg", loadLineImage()) && ok;
  ok = save(folder, "snow.jpg", snowPicture()) && ok;
  return ok;
}

}  // namespace floeplay::mediagen
