// The part of the world a frame can show, for skipping draws that cannot put a pixel on the screen. The scene
// sets it from the camera for its mesh pass; while none is set nothing is skipped, so tools and tests that draw
// without a camera draw everything.
#pragma once

#include "core/Vec3.h"
#include "platform/gfx/Matrix4.h"

namespace floeplay {

// The clip volume of one view and projection on a back buffer of a given size. A box is outside it only when
// every one of its corners lies beyond the same clip plane, as the device places the planes (the pixel-centre
// shift included), with room for rounding; any triangle within the box is then clipped away whole.
class ViewVolume {
 public:
  ViewVolume(const Matrix4& view, const Matrix4& projection, int width, int height);

  // lo..hi: a box in the space world maps to the world (model space, for the object's world matrix).
  bool boxOutside(const Matrix4& world, const Vec3& lo, const Vec3& hi) const;
  // The same for a box given in the world itself (the world matrix the identity), with no product to form.
  bool boxOutside(const Vec3& lo, const Vec3& hi) const;

 private:
  bool clipBoxOutside(const double (&worldToClip)[4][4], const Vec3& lo, const Vec3& hi) const;

  double viewProjection_[4][4];
  float pixelX_;  // the device's half-pixel shift, in clip units per unit of w
  float pixelY_;
};

// The volume draws are tested against; nullptr: none (nothing is skipped). The caller keeps it alive while set.
void setCullingVolume(const ViewVolume* volume);
// True when a volume is set and the box, placed by world, lies wholly outside it.
bool outsideCullingVolume(const Matrix4& world, const Vec3& lo, const Vec3& hi);
// The same for a box given in the world itself.
bool outsideCullingVolume(const Vec3& lo, const Vec3& hi);

// Sets the volume for its lifetime and clears it after.
class CullingScope {
 public:
  // nullptr: nothing is skipped in the scope.
  explicit CullingScope(const ViewVolume* volume) { setCullingVolume(volume); }
  ~CullingScope() { setCullingVolume(nullptr); }
  CullingScope(const CullingScope&) = delete;
  CullingScope& operator=(const CullingScope&) = delete;
};

}  // namespace floeplay
