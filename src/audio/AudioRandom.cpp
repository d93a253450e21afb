#include "audio/AudioRandom.h"

#include <cstdlib>

namespace floeplay {

namespace {

int libraryRandomRange(int lo, int hi) {
  return lo + std::rand() % (hi - lo);
}

RandomRangeFn gRandom = &libraryRandomRange;

}  // namespace

void setAudioRandom(RandomRangeFn fn) {
  gRandom = fn ? fn : &libraryRandomRange;
}

int audioRandomRange(int lo, int hi) {
  return gRandom(lo, hi);
}

}  // namespace floeplay
