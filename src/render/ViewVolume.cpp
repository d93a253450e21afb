#include "render/ViewVolume.h"

#include <cmath>

namespace floeplay {

namespace {

const ViewVolume* gCullingVolume = nullptr;

// Rounding room, relative to the size of a corner's clip coordinates: the device works them out in floats (a
// few parts in ten million), in its own order, and this test in doubles. Far off, the far plane lies within a
// part in ten thousand of w, so the room cannot be much wider.
constexpr double kRounding = 1e-5;
constexpr int kClipPlanes = 6;

}  // namespace

ViewVolume::ViewVolume(const Matrix4& view, const Matrix4& projection, int width, int height)
    : pixelX_(width > 0 ? 1.0f / static_cast<float>(width) : 1.0f),
      pixelY_(height > 0 ? 1.0f / static_cast<float>(height) : 1.0f) {
  // The product in floats, as the device forms it, held in doubles for the box tests.
  const Matrix4 viewProjection = matrixMultiply(view, projection);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) viewProjection_[r][c] = viewProjection.m[r][c];
}

bool ViewVolume::boxOutside(const Matrix4& world, const Vec3& lo, const Vec3& hi) const {
  double m[4][4];
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      double sum = 0;
      for (int k = 0; k < 4; ++k) sum += double{world.m[r][k]} * viewProjection_[k][c];
      m[r][c] = sum;
    }
  return clipBoxOutside(m, lo, hi);
}

bool ViewVolume::boxOutside(const Vec3& lo, const Vec3& hi) const {
  return clipBoxOutside(viewProjection_, lo, hi);
}

bool ViewVolume::clipBoxOutside(const double (&m)[4][4], const Vec3& lo, const Vec3& hi) const {
  // The device moves x and y by a pixel fraction of w and turns y over; its planes, as the clip coordinates
  // before that, are these.
  const double px = pixelX_, py = pixelY_;
  bool allOutside[kClipPlanes] = {true, true, true, true, true, true};
  for (int corner = 0; corner < 8; ++corner) {
    const double p[3] = {corner & 1 ? hi.x : lo.x, corner & 2 ? hi.y : lo.y, corner & 4 ? hi.z : lo.z};
    double clip[4];
    for (int c = 0; c < 4; ++c) clip[c] = p[0] * m[0][c] + p[1] * m[1][c] + p[2] * m[2][c] + m[3][c];
    const double x = clip[0], y = clip[1], z = clip[2], w = clip[3];
    const double room = kRounding * (std::fabs(x) + std::fabs(y) + std::fabs(z) + std::fabs(w));
    const double inside[kClipPlanes] = {
        x + (1 + px) * w, (1 - px) * w - x, (1 + py) * w - y, y + (1 - py) * w, z, w - z};
    for (int k = 0; k < kClipPlanes; ++k)
      if (!(inside[k] < -room)) allOutside[k] = false;
  }
  for (bool outside : allOutside)
    if (outside) return true;
  return false;
}

void setCullingVolume(const ViewVolume* volume) {
  gCullingVolume = volume;
}

bool outsideCullingVolume(const Matrix4& world, const Vec3& lo, const Vec3& hi) {
  return gCullingVolume && gCullingVolume->boxOutside(world, lo, hi);
}

bool outsideCullingVolume(const Vec3& lo, const Vec3& hi) {
  return gCullingVolume && gCullingVolume->boxOutside(lo, hi);
}

}  // namespace floeplay
