/*
 * Checks the camera through the calls it makes on a recording device, so no graphics hardware is
 * involved. The tests read back the recorded clear, scene, transform and state calls of a frame,
 * compare projection matrices for several back buffer sizes, and follow a moving target to see
 * that the camera keeps facing its look-at point. Matrices use row vectors, so translation sits in
 * row 3.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "platform/gfx/RecordingDevice.h"
#include "render/Camera.h"

namespace floeplay {
namespace {

using gfx::CallKind;

TEST(Camera, BeginFrameClearsSkyBlueThenSetsTheView) {
  gfx::RecordingDevice dev(800, 600);
  Camera cam;
  cam.position = {10, -140, -390};
  cam.beginFrame(dev);
  cam.endFrame(dev);
  const auto& calls = dev.calls();
  // The exact count makes the test fail on an extra call as well as a missing one, and the indices
  // below fix the order.
  ASSERT_EQ(calls.size(), 5u);
  EXPECT_EQ(calls[0].kind, CallKind::Clear);
  EXPECT_EQ(calls[0].a, gfx::kClearTarget | gfx::kClearZBuffer);
  EXPECT_EQ(calls[0].b, 0xFF0099FFu);
  EXPECT_EQ(calls[0].f, 1.0f);
  EXPECT_EQ(calls[0].c, 0u);
  EXPECT_EQ(calls[1].kind, CallKind::BeginScene);
  EXPECT_EQ(calls[2].kind, CallKind::SetTransform);
  EXPECT_EQ(calls[2].a, uint32_t(gfx::Transform::View));
  EXPECT_EQ(calls[3].kind, CallKind::SetRenderState);
  EXPECT_EQ(calls[3].a, uint32_t(gfx::RenderState::ZEnable));
  EXPECT_EQ(calls[3].b, 1u);
  EXPECT_EQ(calls[4].kind, CallKind::EndScene);
  // The view takes the eye to the origin: a fresh frame looking down +z only translates.
  const Matrix4& v = calls[2].matrix;
  EXPECT_NEAR(v.m[3][0], -10, 1e-4);
  EXPECT_NEAR(v.m[3][1], 140, 1e-4);
  EXPECT_NEAR(v.m[3][2], 390, 1e-3);
  EXPECT_NEAR(v.m[0][0], 1, 1e-6);
  EXPECT_NEAR(v.m[2][2], 1, 1e-6);
}

TEST(Camera, ProjectionFollowsTheBackBufferAspect) {
  struct Case {
    int w, h;
    float nearPlane, farPlane;  // 0: the restored device's planes, the default
  } cases[] = {{1024, 768, 0, 0}, {1920, 1080, 0, 0}, {640, 480, 0, 0}, {1024, 768, 10, 1200}};
  for (const auto& c : cases) {
    gfx::RecordingDevice dev(c.w, c.h);
    Camera cam;
    if (c.nearPlane > 0)
      cam.setProjection(dev, c.nearPlane, c.farPlane);
    else
      cam.setProjection(dev);
    // These repeat the default planes of setProjection, 20 and 10000, and must change along with
    // them.
    const float n = c.nearPlane > 0 ? c.nearPlane : 20, f = c.farPlane > 0 ? c.farPlane : 10000;
    auto sets = dev.callsOf(CallKind::SetTransform);
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0].a, uint32_t(gfx::Transform::Projection));
    EXPECT_EQ(sets[0].matrix, matrixPerspectiveFovLH(float(std::numbers::pi / 4), float(c.w) / float(c.h), n, f));
    // y scale = cot(fov / 2), x scale = y scale / aspect; the near plane maps to depth 0 and the far one to 1.
    const Matrix4& p = sets[0].matrix;
    EXPECT_NEAR(p.m[1][1], 1 / std::tan(std::numbers::pi / 8), 1e-5);
    // For 1024 x 768 the y scale is about 2.414 and the x scale 2.414 x 768 / 1024, about 1.811.
    EXPECT_NEAR(p.m[0][0] * c.w / c.h, p.m[1][1], 1e-5);
    // View depth becomes w in this projection, so dividing by n or f is the perspective divide.
    EXPECT_NEAR((n * p.m[2][2] + p.m[3][2]) / n, 0, 1e-5);
    EXPECT_NEAR((f * p.m[2][2] + p.m[3][2]) / f, 1, 1e-5);
  }
}

TEST(Camera, FollowStaysBehindTheBearAndFacesTheLookAtPoint) {
  Camera cam;
  cam.lookAtPoint = {50, -130, 300};
  cam.follow({50, 0, 300});
  // The camera takes the bear's x and stays 400 behind it in z: 300 - 400 = -100.
  EXPECT_EQ(cam.position, (Vec3{50, -140, -100}));
  Vec3 want = cam.lookAtPoint.minus(cam.position);
  want.normalize();
  EXPECT_NEAR(cam.forward.dot(want), 1, 1e-5);
  // The bear moves; the camera turns by the small difference and keeps facing it.
  cam.lookAtPoint = {80, -130, 320};
  cam.follow({80, 0, 320});
  want = cam.lookAtPoint.minus(cam.position);
  want.normalize();
  EXPECT_NEAR(cam.forward.dot(want), 1, 1e-5);
  // The turn may pitch the camera slightly but must not roll it, so up stays close to +y.
  EXPECT_GT(cam.up.y, 0.99);
}

TEST(Camera, ResetWorldTransformSetsIdentity) {
  gfx::RecordingDevice dev;
  resetWorldTransform(dev);
  auto sets = dev.callsOf(CallKind::SetTransform);
  ASSERT_EQ(sets.size(), 1u);
  EXPECT_EQ(sets[0].a, uint32_t(gfx::Transform::World));
  EXPECT_EQ(sets[0].matrix, Matrix4::identity());
}

}  // namespace
}  // namespace floeplay
