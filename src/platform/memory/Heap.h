// The process heap. Loading makes many large blocks that live a moment (a file read whole, a decoded image and its
// mip levels, a sound before its conversion); left to itself the C library keeps such blocks in its heap once
// freed, and the run's resident memory stays at its loading peak. These two calls keep it down.
#pragma once

namespace floeplay::memory {

// Blocks of kSeparateBlockBytes or more get mappings of their own, which go back to the system when freed; the
// threads' allocations share kHeapArenas arenas. Call once at start, before anything large is allocated.
constexpr int kSeparateBlockBytes = 128 * 1024;
constexpr int kHeapArenas = 2;
void tuneHeap();

// Gives the free pages inside the heap back to the system: after loading, when the loading's temporary blocks are
// gone. Returns the bytes that were free in the heap before (0 where the C library cannot tell).
long returnFreePages();

}  // namespace floeplay::memory
