// The scene's shared timers, ticked once per frame with the frame time before the director runs. Effects below the
// scene read animTick and fireworkTick; the scene sets them all at assembly.
#pragma once

#include "core/RepeatTimer.h"

namespace floeplay {

struct SceneTimers {
  RepeatTimer playlistCheck;   // 0.5 s, for ever: the music running order
  RepeatTimer rocketTick;      // 0.5 s, for ever: fireworks of the rocket sequence
  RepeatTimer startGuard;      // 10 s, once: no exit in the first 2 s
  RepeatTimer floeSpawn;       // 2 s, for ever: new drifting floes
  RepeatTimer animTick;        // 0.04 s, for ever: emission and bird steps
  RepeatTimer lightsBlink;     // 0.3 s, for ever: the tree lights
  RepeatTimer fireworkTick;    // 0.1 s, for ever: firework sparks
  RepeatTimer albatrossCheck;  // 2 s, for ever: the albatross's fly-past
  RepeatTimer planeSpawn;      // 40 s, for ever: passing aircraft

  // The periods and repeats of the assembled scene.
  void setForScene();
  void tick(float dt);
};

SceneTimers& sceneTimers();

}  // namespace floeplay
