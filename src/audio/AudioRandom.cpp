#include "audio/AudioRandom.h"

#include "core/Random.h"

namespace floeplay {

namespace {

// The program's one generator, so a seeded run replays the same choices.
int programRandomRange(int lo, int hi) {
  return randomRange(lo, hi);
}

RandomRangeFn gRandom = &programRandomRange;

}  // namespace

void setAudioRandom(RandomRangeFn fn) {
  gRandom = fn ? fn : &programRandomRange;
}

int audioRandomRange(int lo, int hi) {
  return gRandom(lo, hi);
}

}  // namespace floeplay
