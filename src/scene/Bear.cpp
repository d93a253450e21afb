#include "scene/Bear.h"

#include <cstring>

namespace floeplay {

void Bear::load(const char*) {}
void Bear::update(float dt) {
  PlainObject::update(dt);
}
void Bear::chooseIdle() {}
void Bear::chooseFillIn() {}

void Bear::play(const char* name) {
  if (!models.empty() && models.front()) models.front()->play(name);
}
bool Bear::playing(const char* name) const {
  return !models.empty() && models.front() && std::strcmp(models.front()->animationName(), name) == 0;
}
float Bear::fraction() const {
  if (models.empty() || !models.front()) return 0;
  const float n = models.front()->frameCount();
  return n > 0 ? models.front()->currentFrame() / n : 0;
}
bool Bear::inWindow(float a, float b) const {
  if (models.empty() || !models.front()) return false;
  const float f = models.front()->currentFrame(), n = models.front()->frameCount();
  return a * n <= f && f <= b * n;
}

}  // namespace floeplay
