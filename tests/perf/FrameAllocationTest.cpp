// No allocation in the frame loop: every operator new of the frame thread is counted over a thousand frames of the
// fireworks (the busiest part of the show), after the program has started and played for a while.
//
// FLOEPLAY_ALLOC_TRACE=1 prints the call stack of the first allocations counted, to find where they come from.
// The replacements pair malloc with free throughout; GCC cannot see that across inlining.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include <execinfo.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <new>

#include "perf/ShowRun.h"

namespace {

thread_local bool tCounting = false;  // only the frame thread, only while the frames run
std::atomic<long> gAllocations{0};
int gTraced = 0;
const int kMaxTraced = getenv("FLOEPLAY_ALLOC_TRACE") ? atoi(getenv("FLOEPLAY_ALLOC_TRACE")) : 0;

void counted() {
  if (!tCounting) return;
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (gTraced < kMaxTraced) {
    tCounting = false;  // backtrace() may allocate itself
    ++gTraced;
    void* frames[24];
    int n = backtrace(frames, 24);
    std::fprintf(stderr, "-- allocation %d\n", gTraced);
    backtrace_symbols_fd(frames, n, 2);
    tCounting = true;
  }
}

}  // namespace

void* operator new(size_t n) {
  counted();
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](size_t n) {
  counted();
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new(size_t n, const std::nothrow_t&) noexcept {
  counted();
  return std::malloc(n ? n : 1);
}
void* operator new[](size_t n, const std::nothrow_t&) noexcept {
  counted();
  return std::malloc(n ? n : 1);
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, size_t) noexcept {
  std::free(p);
}

namespace floeplay::perf {
namespace {

constexpr int kFrames = 1000;
// None: every sprite comes from fixed storage, and the bursts, trails, flashes, floes and aircraft are kept objects
// made at assembly with room in their lists for the most they hold.
constexpr long kMaxAllocations = 0;
constexpr double kStep = 1.0 / 200;  // a thousand frames in the fireworks' five seconds

TEST(FrameAllocation, NoneInAThousandFramesOfFireworks) {
  const std::string folder = std::filesystem::temp_directory_path() / ("floeplay-perf-" + std::to_string(getpid()));
  const std::string previous = std::filesystem::current_path();
  {
    ShowRun run;
    ASSERT_TRUE(run.start(folder, 800, 600, true));
    ASSERT_TRUE(run.toFireworks(20, 1.0 / 30)) << "the fireworks never began";
    int fireworkFrames = 0;
    gAllocations = 0;
    tCounting = true;
    for (int k = 0; k < kFrames; ++k) {
      bool ok = run.step(kStep);
      fireworkFrames += ShowRun::fireworksOn() ? 1 : 0;
      if (!ok) break;
    }
    tCounting = false;
    EXPECT_LE(gAllocations.load(), kMaxAllocations) << "allocations in " << kFrames << " frames";
    EXPECT_GT(fireworkFrames, kFrames * 9 / 10);
  }
  std::filesystem::current_path(previous);
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace floeplay::perf
