/*
 * Turns, moves and spins a MotionFrame by hand and compares the result with values that can be
 * worked out on paper. A fresh frame stands at the origin with right, up and forward along +x, +y
 * and +z. Turning and spinning must keep the axes orthonormal, while linear motion is checked
 * through position and speed alone.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/TrigTable.h"
#include "render/MotionFrame.h"

namespace floeplay {
namespace {

void expectNear(const Vec3& v, const Vec3& want, double tol = 1e-3) {
  EXPECT_NEAR(v.x, want.x, tol);
  EXPECT_NEAR(v.y, want.y, tol);
  EXPECT_NEAR(v.z, want.z, tol);
}

// The last check fixes the handedness: a mirrored set of axes would pass the length and dot
// product checks but give -forward here.
void expectOrthonormal(const MotionFrame& f) {
  EXPECT_NEAR(f.forward.length(), 1, 1e-5);
  EXPECT_NEAR(f.up.length(), 1, 1e-5);
  EXPECT_NEAR(f.right.length(), 1, 1e-5);
  EXPECT_NEAR(f.forward.dot(f.up), 0, 1e-4);
  EXPECT_NEAR(f.forward.dot(f.right), 0, 1e-4);
  EXPECT_NEAR(f.up.dot(f.right), 0, 1e-4);
  expectNear(f.right.cross(f.up), f.forward, 1e-4);
}

TEST(MotionFrame, TurnTowardCases) {
  trigTable().build();
  struct Case {
    Vec3 target, forward, up, right;
  } cases[] = {
      {{0, 0, 100}, {0, 0, 1}, {0, 1, 0}, {1, 0, 0}},
      {{100, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1}},
      {{0, 0, -100}, {0, 0, -1}, {-1, 0, 0}, {0, -1, 0}},
  };
  for (bool fast : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << "fast " << fast << " target " << c.target.x << "," << c.target.z);
      MotionFrame f;
      if (fast)
        f.turnTowardFast(f.forward, c.target);
      else
        f.turnToward(f.forward, c.target);
      // The fast turn is held to a tolerance ten times looser than the plain one.
      expectNear(f.forward, c.forward, fast ? 1e-2 : 1e-3);
      expectNear(f.up, c.up, fast ? 1e-2 : 1e-3);
      expectNear(f.right, c.right, fast ? 1e-2 : 1e-3);
      expectOrthonormal(f);
    }
  }
}

TEST(MotionFrame, TargetAtThePositionTurnsAQuarter) {
  MotionFrame f;
  f.position = {5, 5, 5};
  f.turnToward(f.forward, f.position);
  // A quarter turn about an axis in the xy plane: forward leaves the z axis entirely.
  EXPECT_NEAR(f.forward.z, 0, 1e-3);
  EXPECT_NEAR(f.forward.length(), 1, 1e-5);
}

TEST(MotionFrame, LinearMotion) {
  MotionFrame f;
  f.setMotion({0, 0, 2}, 4.9f, 0);
  // A speed of 4.9 is cut to 0 before it moves the frame, so the position can be compared exactly.
  f.integrateMotion(0.1f);
  EXPECT_EQ(f.position, (Vec3{0, 0, 0}));
  EXPECT_EQ(f.moveSpeed, 0);

  f.setMotion({3, 0, 0}, 100, 0.5f);
  EXPECT_EQ(f.moveDirection, (Vec3{1, 0, 0}));
  f.integrateMotion(0.1f);
  // The step uses the speed from before damping: 100 * 0.1 = 10, then 100 - 100 * 0.5 * 0.1 = 95.
  EXPECT_NEAR(f.position.x, 10, 1e-4);
  EXPECT_NEAR(f.moveSpeed, 95, 1e-4);
}

TEST(MotionFrame, Spin) {
  MotionFrame f;
  f.spinAxis = {0, 1, 0};
  f.spinSpeed = 0.005f;
  f.integrateSpin(1);
  EXPECT_EQ(f.spinSpeed, 0);
  EXPECT_EQ(f.forward, (Vec3{0, 0, 1}));

  f.spinSpeed = 1;
  f.spinDamping = 0.5f;
  f.integrateSpin(0.5f);
  // Damping gives 1 - 1 * 0.5 * 0.5 = 0.75, but the turn below still used the full speed, 1 * 0.5
  // = 0.5 rad.
  EXPECT_NEAR(f.spinSpeed, 0.75, 1e-6);
  // Half a radian about +y in the frame's rotation sense.
  expectNear(f.forward, {-std::sin(0.5f), 0, std::cos(0.5f)}, 1e-5);
  expectOrthonormal(f);
}

}  // namespace
}  // namespace floeplay
