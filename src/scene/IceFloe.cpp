#include "scene/IceFloe.h"

namespace floeplay {

void IceFloe::load(const char* fileName) {
  PlainObject::load(fileName);
}
void IceFloe::update(float dt) {
  PlainObject::update(dt);
}

}  // namespace floeplay
