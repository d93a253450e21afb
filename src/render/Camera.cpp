/*
 * Keeps the shared camera and hands its view and projection to the device, remembering what was
 * sent. Each frame, follow places and turns the camera before beginFrame fixes the view;
 * setProjection must have run on the same device for framesOn to hold. frameVolume works from the
 * remembered matrices, so moving the camera mid-frame does not shift it.
 */
#include "render/Camera.h"

#include <numbers>

namespace floeplay {

namespace {
Camera gCamera;
}

Camera& camera() {
  return gCamera;
}

void Camera::follow(const Vec3& bearPosition) {
  // A bear at (10, 5, 1000) puts the camera at (10, -140, 600); the bear's height is ignored. The
  // position is set first because the turn below aims from it.
  position.set(bearPosition.x, kCameraHeight, bearPosition.z - kCameraBehind);
  turnToward(forward, lookAtPoint);
}

Matrix4 Camera::viewMatrix() const {
  const Vec3 at = position.plus(forward);
  const float eye[3] = {position.x, position.y, position.z};
  const float atv[3] = {at.x, at.y, at.z};
  const float upv[3] = {up.x, up.y, up.z};
  return matrixLookAtLH(eye, atv, upv);
}

void Camera::beginFrame(gfx::GraphicsDevice& device) const {
  device.clear(gfx::kClearTarget | gfx::kClearZBuffer, kSkyClearColor, 1.0f, 0);
  device.beginScene();
  frameView_ = viewMatrix();
  frameDevice_ = &device;
  device.setTransform(gfx::Transform::View, frameView_);
  device.setRenderState(gfx::RenderState::ZEnable, 1);
}

void Camera::endFrame(gfx::GraphicsDevice& device) const {
  frameDevice_ = nullptr;
  device.endScene();
}

ViewVolume Camera::frameVolume(const gfx::GraphicsDevice& device) const {
  return ViewVolume(frameView_, projection_, device.backBufferWidth(), device.backBufferHeight());
}

void Camera::setProjection(gfx::GraphicsDevice& device, float nearPlane, float farPlane) {
  // Converted before dividing, so 800 by 600 gives 1.33 and not 1.
  const float aspect = float(device.backBufferWidth()) / float(device.backBufferHeight());
  projection_ = matrixPerspectiveFovLH(float(std::numbers::pi / 4), aspect, nearPlane, farPlane);
  projectionDevice_ = &device;
  device.setTransform(gfx::Transform::Projection, projection_);
}

void resetWorldTransform(gfx::GraphicsDevice& device) {
  device.setTransform(gfx::Transform::World, Matrix4::identity());
}

}  // namespace floeplay
