// A drifting ice floe: enters beyond the right edge of the view and leaves on the left.
#pragma once

#include "objects/SceneObject.h"

namespace floeplay {

class IceFloe : public PlainObject {
 public:
  void load(const char* fileName) override;
  void update(float dt) override;

  Vec3 velocity;  // units per second
};

}  // namespace floeplay
