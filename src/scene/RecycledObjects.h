// The scene's kept objects: one pool for each class the show brings on and retires again and again (the rocket's
// bursts, trail and flashes, the star bursts, the tree's snow puffs, the drifting floes and the aircraft). Filled
// when the scene is assembled, so that none of them is allocated in the frame loop; when a pool has run dry an
// object comes from the heap as before, and one finished while its pool is full is deleted.
#pragma once

#include <cstddef>
#include <memory>
#include <tuple>
#include <type_traits>

#include "objects/ObjectPool.h"

namespace floeplay {

class Firework;
class LaunchTrail;
class ExplosionFlash;
class ParticleSystem;
class TreeSnowPuff;
class IceFloe;
class LightPlane;
class RescueHelicopter;

// Objects of each class kept at most, and made up front: at least as many as are ever alive at once.
constexpr size_t kFireworksKept = 8;    // one every half second, each lives under two
constexpr size_t kTrailsKept = 2;       // one a rocket
constexpr size_t kFlashesKept = 6;      // three an explosion, one explosion a rocket
constexpr size_t kStarBurstsKept = 12;  // three a spell or key press, each lives up to four seconds
constexpr size_t kSnowPuffsKept = 8;    // two for each of the tree's four stages
constexpr size_t kFloesKept = 32;       // ten to begin with, then about one in twenty seconds, each lives minutes
constexpr size_t kAircraftKept = 2;     // one every forty seconds, each crosses in ten

class RecycledObjects {
 public:
  RecycledObjects();
  ~RecycledObjects();
  RecycledObjects(const RecycledObjects&) = delete;
  RecycledObjects& operator=(const RecycledObjects&) = delete;

  // A new object of class T, from its pool when T is kept and the pool holds one.
  template <class T>
  std::unique_ptr<SceneObject> make() {
    if constexpr (indexOf<T>() < std::tuple_size_v<Pools>)
      return std::get<indexOf<T>()>(pools_).take();
    else
      return std::make_unique<T>();
  }
  // Takes a finished object into its pool (made new again) when its class is kept and there is room; otherwise o
  // is left to be deleted by its owner.
  bool keep(std::unique_ptr<SceneObject>& o);
  // Makes every pool's objects up front, each with room in its lists for the most it ever holds.
  void fill();
  void clear();
  // Objects waiting in all pools.
  size_t size() const;

 private:
  using Pools = std::tuple<ObjectPool<Firework, kFireworksKept>, ObjectPool<LaunchTrail, kTrailsKept>,
                           ObjectPool<ExplosionFlash, kFlashesKept>, ObjectPool<ParticleSystem, kStarBurstsKept>,
                           ObjectPool<TreeSnowPuff, kSnowPuffsKept>, ObjectPool<IceFloe, kFloesKept>,
                           ObjectPool<LightPlane, kAircraftKept>, ObjectPool<RescueHelicopter, kAircraftKept>>;

  // The index of T's pool, or the number of pools when T is not kept.
  template <class T, size_t I = 0>
  static constexpr size_t indexOf() {
    if constexpr (I == std::tuple_size_v<Pools>)
      return I;
    else if constexpr (std::is_same_v<typename std::tuple_element_t<I, Pools>::Object, T>)
      return I;
    else
      return indexOf<T, I + 1>();
  }

  Pools pools_;
};

}  // namespace floeplay
