#include "objects/Aircraft.h"

namespace floeplay {

void LightPlane::load(const char* fileName) {
  PlainObject::load(fileName);
}
void LightPlane::update(float dt) {
  PlainObject::update(dt);
}
void RescueHelicopter::load(const char* fileName) {
  PlainObject::load(fileName);
}
void RescueHelicopter::update(float dt) {
  PlainObject::update(dt);
}

}  // namespace floeplay
