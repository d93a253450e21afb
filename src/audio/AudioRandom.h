// The audio layer's random choices (the buffer restarted when all ten play, the next track of the running order)
// go through the program's one generator, randomRange(lo, hi) with lo <= r < hi, so a seeded run replays the same
// choices. A test can put a stand-in of its own in its place.
#pragma once

namespace floeplay {

using RandomRangeFn = int (*)(int lo, int hi);

// nullptr puts the program's generator back.
void setAudioRandom(RandomRangeFn fn);
int audioRandomRange(int lo, int hi);

}  // namespace floeplay
