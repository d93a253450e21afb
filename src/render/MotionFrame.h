// The placement of anything in the world: a position, an orthonormal basis (forward, up, right) and two damped
// motions, one linear and one angular. A plain value: owners embed it and copy it freely.
//
// Orientation only ever changes incrementally (rotating the basis), and the basis is renormalised after each
// turn, not re-orthogonalised.
#pragma once

#include "core/Vec3.h"

namespace floeplay {

// Speeds below these stop dead in integrateMotion / integrateSpin.
constexpr float kMinMoveSpeed = 5;      // units per second
constexpr float kMinSpinSpeed = 0.01f;  // radians per second

struct MotionFrame {
  Vec3 forward{0, 0, 1};
  Vec3 up{0, 1, 0};
  Vec3 right{1, 0, 0};
  Vec3 position{0, 0, 0};
  float moveDamping = 0;  // fraction of the linear speed lost per second
  float moveSpeed = 0;    // units per second
  Vec3 moveDirection{0, 0, 0};
  float spinSpeed = 0;     // radians per second
  float spinDamping = 0;   // fraction of the angular speed lost per second
  Vec3 spinAxis{0, 0, 0};  // not normalised by the frame

  void reset() { *this = MotionFrame{}; }
  // Rotates the basis about axis (any length) by angle radians.
  void rotateAbout(Vec3 axis, float angle);
  // Turns the frame so that its direction `reference` points at the point `target` (the shortest turn; the roll
  // is whatever that gives). Usually reference is the frame's own forward.
  void turnToward(Vec3 reference, Vec3 target);
  // The same with the table arc cosine; used for billboards.
  void turnTowardFast(Vec3 reference, Vec3 target);
  void renormalize();
  void setMotion(Vec3 direction, float speed, float damping);
  void integrateMotion(float dt);  // seconds
  void integrateSpin(float dt);    // seconds
};

}  // namespace floeplay
