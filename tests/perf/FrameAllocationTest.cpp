// No allocation in the frame loop: every operator new of the frame thread is counted over a thousand frames of the
// fireworks (the busiest part of the show), after the program has started and played for a while, and over a
// thousand frames after each of the bear's actions has begun (the tree's snow puffs, the wizard's star bursts, the
// sparklers, the champagne, the rocket from its start).
//
// FLOEPLAY_ALLOC_TRACE=1 prints the call stack of the first allocations counted, to find where they come from.
// The replacements pair malloc with free throughout; GCC cannot see that across inlining.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include <execinfo.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <functional>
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

// Counts the frame thread's allocations over frames frames of dt seconds; -1 when a frame failed.
long allocationsOver(
    ShowRun& run, int frames, double dt, const std::function<void()>& eachFrame = [] {}) {
  gAllocations = 0;
  tCounting = true;
  bool ok = true;
  for (int k = 0; k < frames && ok; ++k) {
    ok = run.step(dt);
    eachFrame();
  }
  tCounting = false;
  return ok ? gAllocations.load() : -1;
}

TEST(FrameAllocation, NoneInAThousandFramesOfFireworks) {
  const std::string folder = std::filesystem::temp_directory_path() / ("floeplay-perf-" + std::to_string(getpid()));
  const std::string previous = std::filesystem::current_path();
  {
    ShowRun run;
    ASSERT_TRUE(run.start(folder, 800, 600, true));
    ASSERT_TRUE(run.toFireworks(20, 1.0 / 30)) << "the fireworks never began";
    int fireworkFrames = 0;
    const long allocations =
        allocationsOver(run, kFrames, kStep, [&] { fireworkFrames += ShowRun::fireworksOn() ? 1 : 0; });
    EXPECT_EQ(allocations, kMaxAllocations) << "allocations in " << kFrames << " frames";
    EXPECT_GT(fireworkFrames, kFrames * 9 / 10);
  }
  std::filesystem::current_path(previous);
  std::filesystem::remove_all(folder);
}

TEST(FrameAllocation, NoneInAThousandFramesOfEachOfTheBearsActions) {
  struct Action {
    BearState state;
    const char* animation;
    bool effects;  // brings on passing effects (puffs, bursts, the rocket's trail, flashes and fireworks)
  };
  // In the order of the show's opening, then the others; the tree's puffs come only in its first performance.
  constexpr Action kActions[] = {
      {BearState::ClearTree, "clear_tree", true},
      {BearState::Harp, "play_harp", false},
      {BearState::DressHat, "dress_hat", true},
      {BearState::BengalDance, "bengal_dance", false},
      {BearState::FireworkDance, "firework_dance", false},
      {BearState::LightsOn, "lights_on_off", false},
      {BearState::SitDance, "sit_dance", false},
      {BearState::Champagne, "open_champagne", false},
      {BearState::GumTake, "gum_take", false},
      {BearState::BlowDudka, "blow_dudka", false},
      {BearState::Rocket, "start_wait_rocket", true},
  };
  constexpr double kShowStep = 1.0 / 30;
  const std::string folder = std::filesystem::temp_directory_path() / ("floeplay-perf-" + std::to_string(getpid()));
  const std::string previous = std::filesystem::current_path();
  {
    ShowRun run;
    ASSERT_TRUE(run.start(folder, 800, 600, true));
    ASSERT_EQ(allocationsOver(run, 300, kShowStep), 0) << "in the opening's first ten seconds";
    for (const Action& a : kActions) {
      SCOPED_TRACE(a.animation);
      ShowRun::startAction(a.state, a.animation);
      size_t passing = 0;
      const long allocations = allocationsOver(run, kFrames, kShowStep,
                                               [&] { passing = std::max(passing, scene().transientEffects.size()); });
      EXPECT_EQ(allocations, kMaxAllocations) << "allocations in " << kFrames << " frames";
      if (a.effects) {
        EXPECT_GT(passing, 0u) << "the action brought on no effects";
      }
    }
  }
  std::filesystem::current_path(previous);
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace floeplay::perf
