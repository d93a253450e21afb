/*
 * Keeps one process-wide set of timers, gives each its period and repeat mode, and moves them all
 * by the same frame time.
 */
#include "objects/SceneTimers.h"

#include <initializer_list>

namespace floeplay {

namespace {
SceneTimers gSceneTimers;
constexpr float kOnce = 0;
}  // namespace

SceneTimers& sceneTimers() {
  return gSceneTimers;
}

void SceneTimers::setForScene() {
  playlistCheck.set(0.5f, kRepeatForever);
  rocketTick.set(0.5f, kRepeatForever);
  startGuard.set(10, kOnce);
  floeSpawn.set(2, kRepeatForever);
  animTick.set(0.04f, kRepeatForever);
  lightsBlink.set(0.3f, kRepeatForever);
  fireworkTick.set(0.1f, kRepeatForever);
  albatrossCheck.set(2, kRepeatForever);
  planeSpawn.set(40, kRepeatForever);
}

void SceneTimers::tick(float dt) {
  // The members are listed by hand: a timer added to the struct must be added here too, or this
  // call leaves it standing.
  for (RepeatTimer* t : {&playlistCheck, &rocketTick, &startGuard, &floeSpawn, &animTick, &lightsBlink, &fireworkTick,
                         &albatrossCheck, &planeSpawn})
    t->tick(dt);
}

}  // namespace floeplay
