// The base of everything that lives in the scene: a placement plus the attachments the base class owns, updates
// and draws (static meshes, skeletal models, three sprite lists, repeating timers). Subclasses add behaviour by
// overriding a few virtual operations, declared here in a fixed order.
#pragma once

#include <memory>
#include <vector>

#include "core/RepeatTimer.h"
#include "objects/SkinnedModel.h"
#include "platform/gfx/GraphicsDevice.h"
#include "render/Camera.h"
#include "render/MeshRecord.h"
#include "render/MotionFrame.h"
#include "render/Sprite.h"

namespace floeplay {

// Where a mesh attached by load waits, far out of sight, until its object's next update places it.
constexpr float kParkedMeshPosition = 10000.0f;

class SceneObject {
 public:
  SceneObject() = default;
  virtual ~SceneObject();
  SceneObject(const SceneObject&) = delete;
  SceneObject& operator=(const SceneObject&) = delete;

  virtual void init() {}
  virtual void activate();
  // Reloads every sprite's images, then re-attaches every mesh by its stored name.
  virtual void restore();
  // Ticks the timers, updates and purges the sprites, advances the models. dt in seconds.
  virtual void update(float dt);
  virtual void drawMeshes(gfx::GraphicsDevice& device);
  virtual void drawSprites(const Camera& camera, gfx::GraphicsDevice& device);
  virtual void clearAttachments();
  virtual void releaseModels();

  MotionFrame frame;
  bool visible = false;
  bool active = true;
  std::vector<MeshRecord> meshes;
  std::vector<std::unique_ptr<Sprite>> sprites1;  // the particles of every particle effect
  std::vector<std::unique_ptr<Sprite>> sprites2;  // updated and drawn like the others; nothing fills it
  std::vector<std::unique_ptr<Sprite>> sprites3;  // the bear's shade, the fireworks' sparks
  std::vector<std::unique_ptr<SkinnedModel>> models;
  std::vector<RepeatTimer> timers;

  // Appends a sprite to a list and returns it for setup.
  static Sprite& appendSprite(std::vector<std::unique_ptr<Sprite>>& list);
};

class PlainObject : public SceneObject {
 public:
  void update(float dt) override;
  // A name ending in 'x' or 'X' attaches an X-file mesh; anything else creates a skeletal model.
  virtual void load(const char* fileName);

  Vec3 origin;  // an anchor whose meaning each subclass gives
};

// The textures the skinned models draw with: the model textures cache, filled from the "model" folder.
ModelTextureCache& sceneModelTextures();

}  // namespace floeplay
