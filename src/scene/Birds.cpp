#include "scene/Birds.h"

namespace floeplay {

void Gull::load(const char* fileName) {
  PlainObject::load(fileName);
}
void Gull::update(float dt) {
  PlainObject::update(dt);
}
void Albatross::load(const char* fileName) {
  PlainObject::load(fileName);
}
void Albatross::update(float dt) {
  PlainObject::update(dt);
}
void Albatross::startFlyPast() {}
void Albatross::rocketRole(float) {}
void Albatross::flyPast(float) {}
void steerToward(MotionFrame&, Vec3, Vec3, float, float, float) {}

}  // namespace floeplay
