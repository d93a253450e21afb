#include "platform/memory/Heap.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace floeplay::memory {

void tuneHeap() {
#if defined(__GLIBC__)
  // A fixed threshold: left to itself glibc raises it to the largest block freed so far, so every later image of
  // that size would stay in the heap after it is freed.
  mallopt(M_MMAP_THRESHOLD, kSeparateBlockBytes);
  mallopt(M_ARENA_MAX, kHeapArenas);
#endif
}

long returnFreePages() {
#if defined(__GLIBC__)
  const struct mallinfo2 info = mallinfo2();
  malloc_trim(0);
  return static_cast<long>(info.fordblks);
#else
  return 0;
#endif
}

}  // namespace floeplay::memory
