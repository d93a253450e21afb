// One animated instance of a skeletal model: the shared file set from the model store plus what makes this
// instance move (the current sequence and the position in it, the submodel of every body part, the skin family,
// the controller, mouth and blend settings). Animations always loop; `finished` reports the advance in which the
// position wrapped to the start.
//
// The pose and the drawing work in process-wide scratch (single-threaded): computing one model's pose and drawing
// with it must not interleave with another model.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "objects/ModelFormat.h"
#include "objects/ModelMath.h"
#include "objects/ModelStore.h"
#include "objects/ModelTextureCache.h"
#include "platform/gfx/GraphicsDevice.h"
#include "render/MotionFrame.h"

namespace floeplay {

// The positions and rotations of every bone for one blend of a sequence.
struct BonePose {
  float position[mdl::kMaxBones][3];
  Quaternion rotation[mdl::kMaxBones];
};

// t is limited to 0..1; every bone of p moves toward q by t (slerp for rotations, linear for positions).
void blendPoses(BonePose& p, const BonePose& q, float t, int boneCount);

// Called with the image name of every texture the drawing binds (the last bound texture name of the mesh
// drawing). nullptr: nobody is told.
using BoundTextureHook = void (*)(const char* name);
void setBoundTextureHook(BoundTextureHook hook);

class SkinnedModel {
 public:
  static constexpr int kMaxAnimationName = 19;  // characters kept of the name given to play
  static constexpr int kVertexCapacity = 6000;  // 2000 triangles
  static constexpr uint32_t kVertexBufferBytes = kVertexCapacity * sizeof(gfx::WorldVertex);  // 144 000
  static constexpr int kBlendInputs = 2;
  static constexpr int kControllerInputs = 4;

  // Attaches the named model through the model store, places it at position and plays "idle". With a device,
  // the instance's vertex buffer is created too (see createVertexBuffer).
  SkinnedModel(const std::string& fileName, Vec3 position, gfx::GraphicsDevice* device = nullptr);

  void play(const char* name);
  // dt in seconds, limited to 0.1.
  void advance(float dt);
  // Integrates the frame's motions and resets both blend settings to value 0.
  void update(float dt);
  float currentFrame() const { return animFrame_; }
  // Puts the position at frame f of the current sequence, kept in [0, frame count - 1); for tools that pose a
  // model at a chosen frame.
  void setCurrentFrame(float f);
  float frameCount() const;
  int selectSubmodel(int bodyPart, int submodel);
  int selectSkinFamily(int family);
  // Degrees for rotations, model units for translations.
  void setBoneControl(int input, float value);
  void setMouthControl(float value);
  void setBlendControl(int input, float value);
  // Fills the bone matrices of the process-wide scratch with this instance's current pose.
  void computePose();

  // The vertex buffer drawing fills: 144 000 bytes of format 0x142, one for every instance on the same device (each
  // mesh's lock starts a fresh store, so no draw waits for or reads another's vertices).
  void createVertexBuffer(gfx::GraphicsDevice& device);
  void releaseVertexBuffer() { vertexBuffer_.reset(); }
  // Draws every body part's chosen submodel with the textures of the cache (see SkinnedModelDrawing.cpp).
  void draw(gfx::GraphicsDevice& device, const ModelTextureCache& textures);

  // The world matrix draw sets: scale, the two quarter turns (1.57 rad) that stand the model upright, the frame.
  Matrix4 worldMatrix() const;

  MotionFrame frame;
  Vec3 scale{1, 1, 1};
  bool finished = false;

  const std::string& name() const { return name_; }
  bool loaded() const { return entry_ != nullptr; }
  const char* animationName() const { return animationName_; }
  int sequence() const { return sequence_; }
  float previousFrame() const { return previousFrame_; }
  int bodyNumber() const { return bodyNumber_; }
  int skin() const { return skin_; }
  uint8_t controllerSetting(int i) const { return controller_[i]; }
  uint8_t blendSetting(int i) const { return blend_[i]; }
  uint8_t mouthSetting() const { return mouth_; }
  float adjustment(int i) const { return adjustment_[i]; }
  // The submodel body part p shows: (bodyNumber / base) mod count.
  int shownSubmodel(int bodyPart) const;
  // Bone i of the last computed pose (any instance's; the scratch is shared).
  static const BoneMatrix& boneMatrix(int i);

 private:
  const mdl::Image& main() const { return entry_->files.main; }
  const mdl::Image& textures() const { return entry_->files.textures(); }
  int sequenceCount() const;
  int64_t sequenceAt(int s) const;
  void computeAdjustments();
  void poseForBlend(BonePose& pose, const mdl::Image* img, int64_t records, float f, int64_t seq);
  void drawSubmodel(gfx::GraphicsDevice& device, const ModelTextureCache& cache, int64_t submodel,
                    const Matrix4& world);

  std::string name_;
  const ModelEntry* entry_ = nullptr;
  int sequence_ = 0;
  char animationName_[kMaxAnimationName + 1] = {};
  float animFrame_ = 0;      // frames
  float previousFrame_ = 0;  // frames
  int bodyNumber_ = 0;
  int skin_ = 0;
  uint8_t controller_[kControllerInputs] = {};
  uint8_t blend_[kBlendInputs] = {};
  uint8_t mouth_ = 0;  // 0..64
  float adjustment_[mdl::kMaxControllers] = {};
  std::shared_ptr<gfx::VertexBuffer> vertexBuffer_;
};

}  // namespace floeplay
