// Scratch shared by the pose (SkinnedModel.cpp) and the drawing (SkinnedModelDrawing.cpp). Single-threaded:
// one model at a time computes its pose and draws with it.
#pragma once

#include <cmath>
#include <cstdint>

#include "objects/ModelFormat.h"
#include "objects/ModelMath.h"
#include "objects/SkinnedModel.h"

namespace floeplay::skinned {

struct PoseScratch {
  BonePose blends[mdl::kMaxBlends];
  BoneMatrix bones[mdl::kMaxBones];
};

PoseScratch& poseScratch();

// trunc(x) limited to lo..hi; NaN gives lo.
inline int truncClamped(float x, int lo, int hi) {
  if (!(x >= static_cast<float>(lo))) return lo;
  if (x >= static_cast<float>(hi)) return hi;
  return static_cast<int>(x);
}

}  // namespace floeplay::skinned
