// The star burst: a rising spiral of shrinking radius, five stars a tick, drawn back to front. Also the base of the
// tree-snow puff, the firework and the launch trail, which use its centre and replace its update.
#pragma once

#include "objects/SceneObject.h"

namespace floeplay {

constexpr int kDepthKeys = 1000;  // one depth-sort key per sprite of sprites1

class ParticleSystem : public PlainObject {
 public:
  void update(float dt) override;
  // position; radius of new stars from the centre; rise of the centre, turning of the emission direction and
  // shrinking of the radius (per second, scaled by 0.2 a star); emission stops once the centre has risen height.
  virtual void start(Vec3 position, float radius, float riseRate, float spinRate, float shrinkRate, float height);

  Vec3 center;
  float radius = 0;
  float riseRate = 0;
  float spinRate = 0;
  float shrinkRate = 0;
  float height = 0;

 protected:
  // Sorts sprites1 back to front from the camera (farthest first).
  void depthSort();
  float depthKeys_[kDepthKeys] = {};
};

}  // namespace floeplay
