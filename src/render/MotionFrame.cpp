/*
 * Turns and moves a placement in small steps. Both turn functions share one template that finds an
 * axis and an angle and, like integrateSpin, hands them to rotateAbout, which rotates all three
 * basis vectors by one matrix and rescales them to unit length. The linear motion touches only
 * position and speed.
 */
#include "render/MotionFrame.h"

#include <cmath>

#include "core/Matrix4d.h"
#include "core/TrigTable.h"

namespace floeplay {

namespace {
// Keeps the turn axis from vanishing when the reference and the target direction are parallel or opposite.
constexpr float kTurnEpsilon = 1e-8f;

template <bool Fast>
void turn(MotionFrame& f, const Vec3& a, const Vec3& target) {
  Vec3 d = target.minus(f.position);
  d.normalize();
  Vec3 axis = d.plus({kTurnEpsilon, kTurnEpsilon, kTurnEpsilon}).cross(a);
  axis.normalize();
  axis.add({kTurnEpsilon, kTurnEpsilon, kTurnEpsilon});
  float c = d.dot(a);
  // Rounding can put the dot product just outside -1..1, where std::acos returns NaN and would
  // spoil the whole basis.
  if (c < -1) c = -1;
  if (c > 1) c = 1;
  float angle = Fast ? fastAcos(c) : float(std::acos(double(c)));
  f.rotateAbout(axis, angle);
}
}  // namespace

void MotionFrame::rotateAbout(Vec3 axis, float angle) {
  const Matrix4d m = Matrix4d::rotationAboutAxis(axis, double(angle));
  forward = m.transformPoint(forward);
  up = m.transformPoint(up);
  right = m.transformPoint(right);
  renormalize();
}

void MotionFrame::turnToward(Vec3 reference, Vec3 target) {
  turn<false>(*this, reference, target);
}

void MotionFrame::turnTowardFast(Vec3 reference, Vec3 target) {
  turn<true>(*this, reference, target);
}

void MotionFrame::renormalize() {
  forward.normalize();
  up.normalize();
  right.normalize();
}

void MotionFrame::setMotion(Vec3 direction, float speed, float damping) {
  moveDirection = direction;
  moveDirection.normalize();
  moveSpeed = speed;
  moveDamping = damping;
}

void MotionFrame::integrateMotion(float dt) {
  if (moveSpeed < kMinMoveSpeed) moveSpeed = 0;
  // The step uses the speed before damping: at 100 units per second, damping 0.5 and dt 0.1,
  // position advances 10 units and the speed then falls to 95.
  position.add(moveDirection.scaled(moveSpeed).scaled(dt));
  moveSpeed = float(moveSpeed - double(dt) * moveDamping * moveSpeed);
}

void MotionFrame::integrateSpin(float dt) {
  if (spinSpeed > -kMinSpinSpeed && spinSpeed < kMinSpinSpeed) spinSpeed = 0;
  if (spinSpeed != 0) {
    rotateAbout(spinAxis, float(double(spinSpeed) * dt));
    spinSpeed = float(spinSpeed - double(dt) * spinDamping * spinSpeed);
  }
}

}  // namespace floeplay
