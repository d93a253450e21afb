// The camera: one process-wide motion frame that follows the bear, turns toward the shared look-at point, sets
// the view at the start of every frame and the projection whenever the device objects are restored.
#pragma once

#include <cstdint>

#include "core/Vec3.h"
#include "platform/gfx/GraphicsDevice.h"
#include "render/MotionFrame.h"
#include "render/ViewVolume.h"

namespace floeplay {

constexpr uint32_t kSkyClearColor = 0xFF0099FF;  // opaque sky blue behind everything
constexpr float kCameraHeight = -140;            // world y of the camera
constexpr float kCameraBehind = 400;             // distance behind the bear, toward -z
constexpr float kProjectionNear = 20;
constexpr float kProjectionFar = 10000;

class Camera : public MotionFrame {
 public:
  // Set by the scene assembly to (bear.x, -130, bear.z); scene actions move it (the rocket launch raises it).
  Vec3 lookAtPoint{0, 0, 0};

  // Each frame of the scene phase: 400 units behind the bear at height -140, turned by the small difference
  // toward the look-at point (the basis carries over from frame to frame).
  void follow(const Vec3& bearPosition);
  // Clears colour and depth to sky blue and 1.0, begins the scene, sets the view from the frame, enables depth.
  void beginFrame(gfx::GraphicsDevice& device) const;
  void endFrame(gfx::GraphicsDevice& device) const;
  // Perspective pi/4 at the back buffer's aspect: near 20 and far 10000 once the device objects are restored (the
  // device's first projection, while the loading screen is up, has near 10 and far 1200).
  void setProjection(gfx::GraphicsDevice& device, float nearPlane = kProjectionNear, float farPlane = kProjectionFar);
  // The view matrix beginFrame sets.
  Matrix4 viewMatrix() const;
  // Whether, between beginFrame and endFrame on this device, the view and the projection the device draws with
  // are the ones this camera set; only then may draws be tested against frameVolume.
  bool framesOn(const gfx::GraphicsDevice& device) const {
    return frameDevice_ == &device && projectionDevice_ == &device;
  }
  // The clip volume of the frame begun: the view beginFrame set, the projection setProjection set.
  ViewVolume frameVolume(const gfx::GraphicsDevice& device) const;

 private:
  Matrix4 projection_;
  const gfx::GraphicsDevice* projectionDevice_ = nullptr;
  // What beginFrame sent, until endFrame; kept by the const frame calls as a record of the device's state.
  mutable Matrix4 frameView_;
  mutable const gfx::GraphicsDevice* frameDevice_ = nullptr;
};

// The process-wide camera; a plain object (no work at static initialisation).
Camera& camera();

// Sets the world transform to the identity.
void resetWorldTransform(gfx::GraphicsDevice& device);

}  // namespace floeplay
