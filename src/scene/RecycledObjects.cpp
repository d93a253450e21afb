#include "scene/RecycledObjects.h"

#include "objects/Aircraft.h"
#include "particles/Fireworks.h"
#include "particles/SnowEffects.h"
#include "scene/IceFloe.h"

namespace floeplay {

namespace {
// The most sprites an object of each class holds at once: a spark or star lives under a second, and a burst adds
// its sprites at most once a scene tick (25 a second).
constexpr size_t kFireworkStars = 30;    // the ring's; the rays have 14
constexpr size_t kFireworkSparks = 336;  // fourteen rays' sparks a tick for 24 ticks (the ring: thirty, ten a second)
constexpr size_t kTrailSparks = 120;     // five a tick
constexpr size_t kBurstStars = 120;      // five a tick, and the faint first star
constexpr size_t kAircraftMeshes = 2;    // the body and its propeller or rotor

template <class Pool>
void fillPool(Pool& pool, const AttachmentReserve& reserve) {
  pool.fill(Pool::kCapacity, reserve);
}
}  // namespace

RecycledObjects::RecycledObjects() = default;
RecycledObjects::~RecycledObjects() = default;

bool RecycledObjects::keep(std::unique_ptr<SceneObject>& o) {
  return std::apply([&](auto&... pool) { return (pool.keep(o) || ...); }, pools_);
}

void RecycledObjects::fill() {
  auto& [fireworks, trails, flashes, bursts, puffs, floes, planes, helicopters] = pools_;
  fillPool(fireworks, {.sprites1 = kFireworkStars, .sprites3 = kFireworkSparks});
  fillPool(trails, {.sprites1 = kTrailSparks, .timers = 1});
  fillPool(flashes, {.sprites1 = 1});
  fillPool(bursts, {.sprites1 = kBurstStars});
  fillPool(puffs, {.sprites1 = 1});
  fillPool(floes, {.meshes = 1});
  fillPool(planes, {.meshes = kAircraftMeshes});
  fillPool(helicopters, {.meshes = kAircraftMeshes});
}

void RecycledObjects::clear() {
  std::apply([](auto&... pool) { (pool.clear(), ...); }, pools_);
}

size_t RecycledObjects::size() const {
  return std::apply([](const auto&... pool) { return (pool.size() + ...); }, pools_);
}

}  // namespace floeplay
