/*
 * Plays one skeletal model instance: small setters store the sequence, frame position and
 * byte-sized controller, mouth and blend settings, and computePose turns them into one matrix per
 * bone. The model data stay in the store's shared images and are decoded in place at every pose,
 * so an instance holds only its settings. All instances pose into one shared scratch, so a model's
 * matrices must be used before another model is posed. When the store gave no entry, the sequence
 * count reads as 0 and the setters and computePose do nothing.
 */
#include "objects/SkinnedModel.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "objects/SkinnedModel_local.h"
#include "platform/trace/Trace.h"

namespace floeplay {

using namespace mdl;

namespace skinned {
namespace {
PoseScratch gScratch;
}
PoseScratch& poseScratch() {
  return gScratch;
}
}  // namespace skinned

using skinned::truncClamped;

namespace {

constexpr float kDegreesToRadians = 0.017453292519943295f;
// After a stall of 0.5 s, a 30 fps sequence moves on 3 frames instead of 15.
constexpr float kMaxStep = 0.1f;       // seconds an advance may move at most
// This is 360 / 256, so the byte settings divide a full circle evenly: setting 64 is 90 degrees.
constexpr float kWrapStep = 1.40625f;  // degrees per setting step of a wrapping controller
constexpr float kSameAngle = 0.001f;   // radians: closer angles are not interpolated

// The half-turn correction of a rotational setting about the middle of its range.
float wrapRotation(float v, float a, float b, bool allowFullTurns) {
  if (b < a) v = -v;
  // For a range narrower than a full turn, v moves by one turn when it lies over 180 degrees from
  // the middle. With 0 to 90 the middle is 45, so 300 becomes -60 and the caller's clamp picks the
  // near end, 0, rather than 90.
  if (a + 359 >= b) {
    float m = (a + b) / 2;
    if (v > m + 180) v -= 360;
    if (v < m - 180) v += 360;
  } else if (allowFullTurns) {
    // Full-circle ranges bring v back into one turn instead: 400 becomes 40 and -30 becomes 330.
    if (v > 360)
      v -= std::trunc(v / 360) * 360;
    else if (v < 0)
      v += std::trunc(v / -360 + 1) * 360;
  }
  return v;
}

// Where reading frame k of a value stream lands: the run that holds frame k and k counted within it.
struct RunAt {
  int64_t pos;  // the run's header
  int k;        // frame within the run
  // The run stores valid values but covers total frames; frames after the stored ones repeat the
  // last of them.
  int valid, total;
};

// Walks the runs, taking each one's frame count off k. With k = 7 and a first run of 2 values
// covering 5 frames, it skips 2 header bytes and 4 value bytes and looks for frame 2 of the next
// run. Nothing here bounds the walk, so the stream must cover frame k.
RunAt findRun(const Image& img, int64_t pos, int k) {
  for (;;) {
    int total = img[pos + 1];
    if (total > k) return {pos, k, img[pos], total};
    k -= total;
    pos += 2 + 2 * img[pos];
  }
}

float runValue(const Image& img, const RunAt& r, int i) {
  return readI16(img, r.pos + 2 + 2 * i);
}
// The next run's header follows this run's stored values, and the last 2 steps over that header.
// Another run must follow.
float nextRunFirst(const Image& img, const RunAt& r) {
  return readI16(img, r.pos + 2 + 2 * r.valid + 2);
}

}  // namespace

// Leaves the mix in p, so results can be chained: t = 0 keeps p, t = 1 gives q. Both poses must
// hold boneCount bones.
void blendPoses(BonePose& p, const BonePose& q, float t, int boneCount) {
  t = std::clamp(t, 0.0f, 1.0f);
  for (int b = 0; b < boneCount; ++b) {
    p.rotation[b] = slerp(p.rotation[b], q.rotation[b], t);
    for (int i = 0; i < 3; ++i) p.position[b][i] = p.position[b][i] * (1 - t) + q.position[b][i] * t;
  }
}

// The entry comes first because the calls after it read the model's data. Setting 0 is not the
// same as a zero byte: in a controller range of -30 to 30 it is stored near 127, the middle.
// Without an "idle" sequence, play changes nothing.
SkinnedModel::SkinnedModel(const std::string& fileName, Vec3 position, gfx::GraphicsDevice* device) {
  entry_ = modelStore().attachModel(fileName);
  name_ = fileName.substr(0, kMaxModelName);
  frame.position = position;
  for (int i = 0; i < kControllerInputs; ++i) setBoneControl(i, 0);
  setMouthControl(0);
  play("idle");
  scale = {1, 1, 1};
  if (device) createVertexBuffer(*device);
}

namespace {

// The instances' one vertex buffer, while any instance holds it, and the device it was made on.
struct SharedVertexBuffer {
  const gfx::GraphicsDevice* device = nullptr;
  // Held weakly, so the buffer goes away with the last instance that uses it.
  std::weak_ptr<gfx::VertexBuffer> buffer;
};
SharedVertexBuffer gSharedBuffer;

}  // namespace

void SkinnedModel::createVertexBuffer(gfx::GraphicsDevice& device) {
  // A buffer made on another device is not reused; instances still holding that one keep it alive
  // themselves.
  std::shared_ptr<gfx::VertexBuffer> shared = gSharedBuffer.device == &device ? gSharedBuffer.buffer.lock() : nullptr;
  if (!shared) {
    shared = device.createVertexBuffer(kVertexBufferBytes, gfx::kFvfWorldQuad);
    gSharedBuffer = {&device, shared};
  }
  vertexBuffer_ = std::move(shared);
}

int SkinnedModel::sequenceCount() const {
  return entry_ ? readI32(main(), kHdrSequenceCount) : 0;
}

// Needs an entry; callers compare s with sequenceCount first, which is 0 without one.
int64_t SkinnedModel::sequenceAt(int s) const {
  return readI32(main(), kHdrSequenceOffset) + int64_t{s} * kSequenceSize;
}

float SkinnedModel::frameCount() const {
  if (sequence_ >= sequenceCount()) return 0;
  return static_cast<float>(readI32(main(), sequenceAt(sequence_) + kSeqFrameCount));
}

// Restarts at frame 0 even when the sequence is already playing. The match is exact and
// case-sensitive, and the first of equal names wins; an unknown name leaves the current animation
// running.
void SkinnedModel::play(const char* name) {
  size_t len = std::strlen(name);
  int count = sequenceCount();
  for (int s = 0; s < count; ++s) {
    const char* seqName = reinterpret_cast<const char*>(main().data() + sequenceAt(s) + kSeqName);
    // The length is bounded because a name may fill its whole 32-byte field without a terminating
    // zero.
    if (strnlen(seqName, kSeqNameSize) == len && std::memcmp(seqName, name, len) == 0) {
      sequence_ = s;
      std::memset(animationName_, 0, sizeof animationName_);
      std::memcpy(animationName_, name, std::min<size_t>(len, kMaxAnimationName));
      animFrame_ = 0;
      finished = false;
      if (TraceSink* trace = traceSink()) trace->anim(name_.c_str(), name);
      return;
    }
  }
}

void SkinnedModel::advance(float dt) {
  previousFrame_ = animFrame_;
  if (dt > kMaxStep) dt = kMaxStep;
  float fps = 0;
  int n = 0;
  if (sequence_ < sequenceCount()) {
    fps = readF32(main(), sequenceAt(sequence_) + kSeqFps);
    n = readI32(main(), sequenceAt(sequence_) + kSeqFrameCount);
  }
  animFrame_ += dt * fps;
  if (n <= 1) {
    animFrame_ = 0;
  } else {
    // The loop is n - 1 frames long, the last frame serving only as the end of the final
    // interpolation. With 11 frames, position 10.5 wraps to 0.5.
    float span = static_cast<float>(n - 1);
    animFrame_ -= std::trunc(animFrame_ / span) * span;
  }
  // A drop in position is how a wrap is noticed, so the flag lasts only until the next advance.
  finished = previousFrame_ > animFrame_;
}

// Anything outside [0, frames - 1), NaN included, goes to frame 0; so does the last frame itself.
void SkinnedModel::setCurrentFrame(float f) {
  float span = frameCount() - 1;
  animFrame_ = span > 0 && f >= 0 && f < span ? f : 0;
}

// Moves the placement only; the animation moves in advance. Blend inputs the sequence uses are set
// back to 0 here, so other blend values must be set after this call.
void SkinnedModel::update(float dt) {
  frame.integrateMotion(dt);
  frame.integrateSpin(dt);
  setBlendControl(0, 0);
  setBlendControl(1, 0);
}

void SkinnedModel::setBoneControl(int input, float v) {
  if (!entry_ || input < 0 || input >= kControllerInputs) return;
  int count = readI32(main(), kHdrControllerCount);
  int64_t base = readI32(main(), kHdrControllerOffset);
  for (int j = 0; j < count; ++j) {
    int64_t at = base + int64_t{j} * kControllerSize;
    if (readI32(main(), at + kCtlInput) != input) continue;
    float a = readF32(main(), at + kCtlStart), b = readF32(main(), at + kCtlEnd);
    if (readI32(main(), at + kCtlKind) & kCtlRotations) v = wrapRotation(v, a, b, true);
    // The range maps onto 0 to 255: 45 in -90 to 90 gives 191.25, stored as 191. Only the first
    // controller on this input decides the mapping; others on it read the same byte through their
    // own ranges.
    controller_[input] = static_cast<uint8_t>(truncClamped(255 * (v - a) / (b - a), 0, 255));
    return;
  }
}

void SkinnedModel::setMouthControl(float v) {
  if (!entry_) return;
  int count = readI32(main(), kHdrControllerCount);
  int64_t base = readI32(main(), kHdrControllerOffset);
  for (int j = 0; j < count; ++j) {
    int64_t at = base + int64_t{j} * kControllerSize;
    if (readI32(main(), at + kCtlInput) != kMouthInput) continue;
    float a = readF32(main(), at + kCtlStart), b = readF32(main(), at + kCtlEnd);
    if (readI32(main(), at + kCtlKind) & kCtlRotations) v = wrapRotation(v, a, b, true);
    // The mouth has 64 steps: 5 in a range of 0 to 20 is stored as 16, and computeAdjustments
    // turns it back into 5.
    mouth_ = static_cast<uint8_t>(truncClamped(64 * (v - a) / (b - a), 0, 64));
    return;
  }
}

void SkinnedModel::setBlendControl(int input, float v) {
  if (input < 0 || input >= kBlendInputs || sequence_ >= sequenceCount()) return;
  int64_t seq = sequenceAt(sequence_);
  int kind = readI32(main(), seq + kSeqBlendKind + 4 * input);
  // Kind 0 means the sequence does not use this input; the stored byte stays as it was.
  if (kind == 0) return;
  float start = readF32(main(), seq + kSeqBlendStart + 4 * input);
  float end = readF32(main(), seq + kSeqBlendEnd + 4 * input);
  if (kind & kCtlRotations) v = wrapRotation(v, start, end, false);
  blend_[input] = static_cast<uint8_t>(truncClamped(255 * (v - start) / (end - start), 0, 255));
}

// The body number packs one choice per part, like digits with different bases. With part 0 holding
// 2 submodels at base 1 and part 1 holding 3 at base 2, body number 5 shows submodel 1 of part 0
// and 2 of part 1.
int SkinnedModel::shownSubmodel(int p) const {
  int64_t at = readI32(main(), kHdrBodyPartOffset) + int64_t{p} * kBodyPartSize;
  int n = readI32(main(), at + kBodySubmodelCount);
  int base = readI32(main(), at + kBodyBase);
  int r = (bodyNumber_ / base) % n;
  return r < 0 ? r + n : r;  // only a body number driven negative by odd bases gets here
}

// Returns the submodel shown afterwards, or -1 without a model or such a part. Only this part's
// digit changes: with base 2, going from submodel 2 to 0 takes body number 5 to 1.
int SkinnedModel::selectSubmodel(int p, int value) {
  if (!entry_ || p < 0 || p >= readI32(main(), kHdrBodyPartCount)) return -1;
  int64_t at = readI32(main(), kHdrBodyPartOffset) + int64_t{p} * kBodyPartSize;
  int n = readI32(main(), at + kBodySubmodelCount);
  int base = readI32(main(), at + kBodyBase);
  int current = shownSubmodel(p);
  if (value < 0 || value >= n) return current;
  // Computed in 64 bits, since the product may exceed an int; a result that does not fit leaves
  // the choice unchanged.
  int64_t body = bodyNumber_ + int64_t{value - current} * base;
  if (body < INT32_MIN || body > INT32_MAX) return current;
  bodyNumber_ = static_cast<int>(body);
  return value;
}

int SkinnedModel::selectSkinFamily(int f) {
  if (!entry_ || f > readI32(textures(), kHdrSkinFamilyCount)) return skin_;
  skin_ = f;
  return f;
}

// Fills one slot per controller, in table order, because the bones name their controllers by that
// index.
void SkinnedModel::computeAdjustments() {
  int count = readI32(main(), kHdrControllerCount);
  int64_t base = readI32(main(), kHdrControllerOffset);
  for (int j = 0; j < count; ++j) {
    int64_t at = base + int64_t{j} * kControllerSize;
    int kind = readI32(main(), at + kCtlKind);
    int input = readI32(main(), at + kCtlInput);
    float a = readF32(main(), at + kCtlStart), b = readF32(main(), at + kCtlEnd);
    float value;
    if (input <= 3) {
      float v = controller_[input];
      if (kind & kCtlWrap) {
        value = v * kWrapStep + a;
      } else {
        float t = std::clamp(v / 255.0f, 0.0f, 1.0f);
        value = (1 - t) * a + t * b;
      }
    } else {
      float t = std::min(mouth_ / 64.0f, 1.0f);
      value = (1 - t) * a + t * b;
    }
    switch (kind & kCtlKindMask) {
      case 1:
      case 2:
      case 4:
        adjustment_[j] = value;
        break;
      case 8:
      case 16:
      case 32:
        // Rotation ranges are in degrees in the file, while bone angles are in radians.
        adjustment_[j] = value * kDegreesToRadians;
        break;
      default:
        break;
    }
  }
}

// Decodes one blend at frame position f. Bones and sequence fields come from the main image, the
// value streams from img, which may be a group file; a null img leaves the default values plus the
// controllers.
void SkinnedModel::poseForBlend(BonePose& pose, const Image* img, int64_t records, float f, int64_t seq) {
  const Image& m = main();
  int bones = readI32(m, kHdrBoneCount);
  int frames = seq >= 0 ? readI32(m, seq + kSeqFrameCount) : 0;
  // The frame position stays in [0, frames - 1); anything else (a negative step) reads the nearest frame.
  int lastK = std::max(frames - 2, 0);
  int k = truncClamped(f, 0, lastK);
  float s = f - static_cast<float>(k);
  // A NaN or infinite weight would otherwise spread into the bones and all their children.
  if (!std::isfinite(s)) s = 0;
  int64_t bonesAt = readI32(m, kHdrBoneOffset);
  for (int b = 0; b < bones; ++b) {
    int64_t bone = bonesAt + int64_t{b} * kBoneSize;
    int64_t rec = records + int64_t{b} * kAnimRecordSize;
    float angle1[3], angle2[3];
    for (int axis = 0; axis < 3; ++axis) {
      int c = 3 + axis;
      float def = readF32(m, bone + kBoneValue + 4 * c);
      float scale = readF32(m, bone + kBoneScale + 4 * c);
      uint16_t off = img ? readU16(*img, rec + 2 * c) : 0;
      angle1[axis] = angle2[axis] = def;
      // Offset 0 marks a channel without animation; a real stream cannot start there, as the
      // record itself does.
      if (off != 0) {
        RunAt r = findRun(*img, rec + off, k);
        float x1, x2;
        // Picks the values at frames k and k + 1. In a run of 3 values covering 6 frames, frame 1
        // gives the second and third values, frame 3 the third twice, and frame 5 the third and
        // the next run's first.
        if (r.valid > r.k) {
          x1 = runValue(*img, r, r.k);
          x2 = r.valid > r.k + 1 ? runValue(*img, r, r.k + 1) : r.total > r.k + 1 ? x1 : nextRunFirst(*img, r);
        } else {
          x1 = runValue(*img, r, r.valid - 1);
          x2 = r.total > r.k + 1 ? x1 : nextRunFirst(*img, r);
        }
        angle1[axis] = def + x1 * scale;
        angle2[axis] = def + x2 * scale;
      }
      int ctl = readI32(m, bone + kBoneController + 4 * c);
      // The controller shifts both ends alike, so it takes effect in full whatever the fraction s.
      if (ctl != -1) {
        angle1[axis] += adjustment_[ctl];
        angle2[axis] += adjustment_[ctl];
      }
    }
    // When the two frames barely differ, the second conversion and the slerp are skipped.
    bool same = true;
    for (int axis = 0; axis < 3; ++axis) same = same && std::fabs(angle1[axis] - angle2[axis]) <= kSameAngle;
    Quaternion q1 = eulerToQuaternion(angle1[0], angle1[1], angle1[2]);
    pose.rotation[b] = same ? q1 : slerp(q1, eulerToQuaternion(angle2[0], angle2[1], angle2[2]), s);

    for (int c = 0; c < 3; ++c) {
      float value = readF32(m, bone + kBoneValue + 4 * c);
      float scale = readF32(m, bone + kBoneScale + 4 * c);
      uint16_t off = img ? readU16(*img, rec + 2 * c) : 0;
      if (off != 0) {
        RunAt r = findRun(*img, rec + off, k);
        if (r.valid > r.k) {
          if (r.valid > r.k + 1)
            value += (runValue(*img, r, r.k) * (1 - s) + runValue(*img, r, r.k + 1) * s) * scale;
          else
            value += runValue(*img, r, r.k) * scale;
        } else {
          float last = runValue(*img, r, r.valid - 1);
          if (r.total <= r.k + 1)
            value += (last * (1 - s) + nextRunFirst(*img, r) * s) * scale;
          else
            value += last * scale;
        }
      }
      int ctl = readI32(m, bone + kBoneController + 4 * c);
      if (ctl != -1) value += adjustment_[ctl];
      pose.position[b][c] = value;
    }
  }
  if (seq >= 0) {
    int flags = readI32(m, seq + kSeqMotionFlags);
    int motionBone = readI32(m, seq + kSeqMotionBone);
    // Clearing comes last, so it also drops the default position and any controller shift on that
    // axis. Flags of 3 clear x and y.
    for (int c = 0; c < 3; ++c) {
      if (flags & (1 << c)) pose.position[motionBone][c] = 0;
    }
  }
}

void SkinnedModel::computePose() {
  if (!entry_) return;
  skinned::PoseScratch& scratch = skinned::poseScratch();
  const Image& m = main();
  int bones = readI32(m, kHdrBoneCount);
  if (sequence_ >= sequenceCount()) sequence_ = 0;
  // Must run before poseForBlend, which adds these values to the channels.
  computeAdjustments();
  if (sequenceCount() == 0) {
    // No animation at all: every bone stands at its defaults.
    poseForBlend(scratch.blends[0], nullptr, 0, 0, -1);
  } else {
    int64_t seq = sequenceAt(sequence_);
    int group = readI32(m, seq + kSeqGroup);
    const Image& img = group == 0 ? m : entry_->files.groups[group - 1];
    int64_t records = readI32(m, seq + kSeqAnimOffset);
    // Offsets of group 0 count from the group's base in the main file; in a group file they count
    // from the start of that file.
    if (group == 0) records += readI32(m, readI32(m, kHdrGroupOffset) + kGroupBase);
    int blends = readI32(m, seq + kSeqBlendCount);
    // Each blend has its own block of records, one per bone: with 10 bones the next blend starts
    // 120 bytes on.
    int64_t blendStride = int64_t{bones} * kAnimRecordSize;
    poseForBlend(scratch.blends[0], &img, records, animFrame_, seq);
    if (blends > 1) {
      poseForBlend(scratch.blends[1], &img, records + blendStride, animFrame_, seq);
      blendPoses(scratch.blends[0], scratch.blends[1], blend_[0] / 255.0f, bones);
    }
    // Four blends form a 2 x 2 grid: the first input mixes within each pair, the second mixes the
    // two pairs, and the result ends in blends[0].
    if (blends == 4) {
      poseForBlend(scratch.blends[2], &img, records + 2 * blendStride, animFrame_, seq);
      poseForBlend(scratch.blends[3], &img, records + 3 * blendStride, animFrame_, seq);
      blendPoses(scratch.blends[2], scratch.blends[3], blend_[0] / 255.0f, bones);
      blendPoses(scratch.blends[0], scratch.blends[2], blend_[1] / 255.0f, bones);
    }
  }
  const BonePose& pose = scratch.blends[0];
  int64_t bonesAt = readI32(m, kHdrBoneOffset);
  for (int b = 0; b < bones; ++b) {
    BoneMatrix local = quaternionToMatrix(pose.rotation[b]);
    for (int i = 0; i < 3; ++i) local.m[i][3] = pose.position[b][i];
    int parent = readI32(m, bonesAt + int64_t{b} * kBoneSize + kBoneParent);
    // A parent's matrix must already be finished, so parents have to precede their children in the
    // bone table.
    scratch.bones[b] = parent == -1 ? local : concatBones(scratch.bones[parent], local);
  }
}

// The index is not checked, and the reference shows new values after the next computePose of any
// instance.
const BoneMatrix& SkinnedModel::boneMatrix(int i) {
  return skinned::poseScratch().bones[i];
}

}  // namespace floeplay
