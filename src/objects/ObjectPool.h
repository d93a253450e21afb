// Finished scene objects of one class, kept for reuse instead of deleted: the objects the show brings on and retires
// many times over (bursts, flashes, drifting floes, aircraft) would otherwise cost the frame loop an allocation for
// the object and more for its attachment lists every time one comes.
//
// An object handed back is made new again at once: its attachments are released as its destructor releases them,
// then it is destroyed and constructed afresh in the same storage, so it is in precisely the state of a freshly
// constructed one. Only the storage of its attachment lists is carried over (empty), so the next life of the object
// fills them without allocating.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "objects/SceneObject.h"

namespace floeplay {

// How much room each attachment list of an object is given when it is first made.
struct AttachmentReserve {
  size_t sprites1 = 0;
  size_t sprites3 = 0;
  size_t meshes = 0;
  size_t timers = 0;
};

template <class T, size_t Capacity>
class ObjectPool {
 public:
  using Object = T;
  static constexpr size_t kCapacity = Capacity;

  ObjectPool() = default;
  ObjectPool(const ObjectPool&) = delete;
  ObjectPool& operator=(const ObjectPool&) = delete;
  ~ObjectPool() { clear(); }

  // A new object of class T: a kept one when there is one, else one from the heap.
  std::unique_ptr<SceneObject> take() {
    if (count_ == 0) return std::make_unique<T>();
    T* o = free_[--count_];
    free_[count_] = nullptr;
    return std::unique_ptr<SceneObject>(o);
  }

  // Keeps a finished object when it is exactly of class T and there is room: o is then empty and the object is
  // already made new. Otherwise o is left as it was, for its owner to delete.
  bool keep(std::unique_ptr<SceneObject>& o) {
    if (!o || count_ == Capacity) return false;
    const SceneObject& object = *o;
    if (typeid(object) != typeid(T)) return false;
    free_[count_++] = renew(static_cast<T*>(o.release()));
    return true;
  }

  // Makes objects up front, until count are kept (at most the capacity), each with room reserved in its lists.
  void fill(size_t count, const AttachmentReserve& reserve) {
    while (count_ < count && count_ < Capacity) {
      T* o = new T();
      o->sprites1.reserve(reserve.sprites1);
      o->sprites3.reserve(reserve.sprites3);
      o->meshes.reserve(reserve.meshes);
      o->timers.reserve(reserve.timers);
      free_[count_++] = o;
    }
  }

  void clear() {
    while (count_ > 0) {
      delete free_[--count_];
      free_[count_] = nullptr;
    }
  }

  size_t size() const { return count_; }

 private:
  // The lists of a finished object, emptied, whose storage the object's next life takes over.
  struct Storage {
    std::vector<MeshRecord> meshes;
    std::vector<std::unique_ptr<Sprite>> sprites1, sprites2, sprites3;
    std::vector<std::unique_ptr<SkinnedModel>> models;
    std::vector<RepeatTimer> timers;
  };

  static T* renew(T* o) {
    // Made new in place: nothing may fail between the old object's end and the new one's construction.
    static_assert(std::is_nothrow_default_constructible_v<T>);
    // What the destructor does first, while the lists are still the object's own.
    o->SceneObject::releaseModels();
    o->SceneObject::clearAttachments();
    o->timers.clear();
    Storage kept{std::move(o->meshes),   std::move(o->sprites1), std::move(o->sprites2),
                 std::move(o->sprites3), std::move(o->models),   std::move(o->timers)};
    o->~T();
    T* fresh = ::new (static_cast<void*>(o)) T();
    fresh->meshes = std::move(kept.meshes);
    fresh->sprites1 = std::move(kept.sprites1);
    fresh->sprites2 = std::move(kept.sprites2);
    fresh->sprites3 = std::move(kept.sprites3);
    fresh->models = std::move(kept.models);
    fresh->timers = std::move(kept.timers);
    return fresh;
  }

  std::array<T*, Capacity> free_{};
  size_t count_ = 0;
};

}  // namespace floeplay
