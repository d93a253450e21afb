// The audio layer's random choices (the buffer restarted when all ten play, the next track of the running order)
// go through the program's one generator, randomRange(lo, hi) with lo <= r < hi. The generator lives above this
// layer's dependencies, so the application hands it in once at start-up with setAudioRandom.
#pragma once

namespace floeplay {

using RandomRangeFn = int (*)(int lo, int hi);

// Until one is set, a stand-in on the C library's rand() with the same formula, lo + rand() % (hi - lo).
void setAudioRandom(RandomRangeFn fn);
int audioRandomRange(int lo, int hi);

}  // namespace floeplay
