#include "audio/AudioRandom.h"

#include "render/Random.h"

namespace floeplay {

namespace {

// The program's one generator, so a seeded run replays the same choices.
int libraryRandomRange(int lo, int hi) { return randomRange(lo, hi); }

RandomRangeFn gRandom = &libraryRandomRange;

}  // namespace

void setAudioRandom(RandomRangeFn fn) {
  gRandom = fn ? fn : &libraryRandomRange;
}

int audioRandomRange(int lo, int hi) {
  return gRandom(lo, hi);
}

}  // namespace floeplay
