// Kept objects: one made new again from a pool behaves exactly as a freshly constructed one, for every class the
// scene keeps. Each is played through a life twice from the same seed, first fresh, then recycled, and every frame's
// fields and drawing (through RecordingDevice) must match; on the generated meshes for the floes and the aircraft.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/Random.h"
#include "core/TrigTable.h"
#include "objects/Aircraft.h"
#include "objects/ObjectPool.h"
#include "objects/SceneTimers.h"
#include "particles/Fireworks.h"
#include "particles/SnowEffects.h"
#include "platform/gfx/RecordingDevice.h"
#include "render/ActiveDevice.h"
#include "render/Camera.h"
#include "render/MeshRecord.h"
#include "scene/IceFloe.h"

namespace floeplay {
namespace {

namespace fs = std::filesystem;

constexpr float kStep = 0.02f;
constexpr int kMaxFrames = 1500;  // thirty seconds, longer than any of these lives but the floe's

// Flattens values into a list of floats, so that the whole state of an object can be compared with
// one vector comparison.
void put(std::vector<float>& v, Vec3 p) {
  v.insert(v.end(), {p.x, p.y, p.z});
}
void put(std::vector<float>& v, const MotionFrame& f) {
  for (Vec3 p : {f.forward, f.up, f.right, f.position, f.moveDirection, f.spinAxis}) put(v, p);
  v.insert(v.end(), {f.moveDamping, f.moveSpeed, f.spinSpeed, f.spinDamping});
}

// Every field of the base an effect's behaviour reads, and its sprites in full.
std::vector<float> baseFields(const SceneObject& o) {
  std::vector<float> v;
  put(v, o.frame);
  v.insert(v.end(),
           {float(o.visible), float(o.active), float(o.meshes.size()), float(o.models.size()), float(o.timers.size())});
  // The sizes recorded above keep the layout unambiguous: two objects with different numbers of
  // timers or meshes cannot give equal lists.
  for (const RepeatTimer& t : o.timers) v.insert(v.end(), {t.period, t.remaining, float(t.repeats)});
  for (const MeshRecord& m : o.meshes) {
    put(v, m.frame);
    put(v, m.scale);
    // A mesh is recorded as present or absent, not by its address.
    v.insert(v.end(), {float(m.visible), m.opacity, float(m.addressMode), float(m.mesh() != nullptr)});
  }
  // Each list is preceded by its own size, so a sprite that ends up in another list changes the
  // record even if its fields are the same.
  for (const auto* list : {&o.sprites1, &o.sprites2, &o.sprites3}) {
    v.push_back(float(list->size()));
    for (const auto& s : *list) {
      put(v, s->frame);
      v.insert(v.end(), {s->colour.a, s->halfWidth, s->halfHeight, float(s->visible), float(s->currentFrame),
                         s->frameTimer, float(s->loopsLeft)});
    }
  }
  return v;
}

// The draws of one frame, as far as they can differ between two objects.
struct Drawn {
  std::vector<uint8_t> vertexBytes;
  std::vector<uint16_t> indices;
  uint32_t primitiveCount;
  Matrix4 world;
  const gfx::Texture* texture;
  gfx::Material material;
  std::vector<uint32_t> render;
  // Compares member by member and exactly. The texture is compared by address, so both lives have
  // to draw with the same texture object, not merely an equal one.
  bool operator==(const Drawn&) const = default;
};

// The recipe for one class: how a life begins and which fields the class adds to the base. The
// test machinery below needs nothing else, so another kept class is covered by writing one more of
// these.
template <class T>
struct Life {
  const char* name;
  std::function<void(T&)> start;
  std::function<std::vector<float>(const T&)> fields;  // the class's own
};

class RecycledObjectsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path media = fs::path(FLOEPLAY_BUILD_DIR) / "media";
    // Without the generated files the tests are skipped before anything has been changed.
    if (!fs::exists(media / "xfiles" / "ice_1.x")) GTEST_SKIP() << "the generated media are not in " << media;
    char tmpl[] = "/tmp/floeplay-recycle-XXXXXX";
    // mkdtemp replaces the X characters in the buffer itself, which is why the template is a
    // writable array.
    root_ = ::mkdtemp(tmpl);
    // The media are reached by paths relative to the working folder, so links to the two folders
    // are enough and no files are copied.
    for (const char* f : {"xfiles", "textures"}) fs::create_directory_symlink(media / f, root_ / f);
    old_ = fs::current_path();
    fs::current_path(root_);
    // The table, the device and the mesh store have to be ready before the first object is
    // started.
    trigTable().build();
    setActiveDevice(&device_);
    meshStore().rebuild(&device_);
  }
  void TearDown() override {
    // TearDown also runs after a skip. An empty root means SetUp stopped early and there is
    // nothing to undo.
    if (root_.empty()) return;
    meshStore().release();
    setActiveDevice(nullptr);
    // The working folder is restored before the temporary one is deleted. remove_all deletes the
    // links and leaves the media they point to alone.
    fs::current_path(old_);
    fs::remove_all(root_);
  }

  // Plays a life from the seed: started, then updated and drawn until it ends, or for `frames` frames. Every frame's
  // fields and draws, in order.
  template <class T>
  std::vector<std::vector<float>> play(T& o, const Life<T>& life, int frames, std::vector<Drawn>* drawn) {
    // Random numbers, timers and camera are all put back to the same state before the object
    // starts. Anything carried over from the previous life would make the two records differ even
    // with a perfect recycle.
    randomSeed(21);
    sceneTimers().setForScene();
    camera().reset();
    camera().position.set(0, -140, 100);
    std::vector<std::vector<float>> record;
    life.start(o);
    // An object that ends early gives a shorter record, so the number of entries also tells how
    // long it lived.
    for (int i = 0; i < frames && o.active; ++i) {
      sceneTimers().tick(kStep);
      o.update(kStep);
      // Clears the previous frame's draws, which would otherwise be copied into the list again.
      device_.clearRecord();
      o.drawMeshes(device_);
      o.drawSprites(camera(), device_);
      for (const gfx::DrawRecord& d : device_.draws())
        drawn->push_back({d.vertexBytes, d.indices, d.primitiveCount, d.state.world, d.state.texture[0],
                          d.state.material,
                          std::vector<uint32_t>(std::begin(d.state.render), std::end(d.state.render))});
      // The fields are taken after drawing, so a change made by a draw call is recorded too.
      std::vector<float> v = baseFields(o);
      const std::vector<float> own = life.fields(o);
      v.insert(v.end(), own.begin(), own.end());
      record.push_back(std::move(v));
    }
    return record;
  }

  // A fresh object's life, then the same object handed to a pool (after `firstFrames` of its first life, which may
  // leave it mid-flight) and taken back: it must start as a new one does and live the same life.
  template <class T>
  void expectRecycledLikeFresh(const Life<T>& life, int firstFrames) {
    SCOPED_TRACE(life.name);
    // Never started, so it supplies the field values that a recycled object must show before its
    // next life begins.
    const T untouched;
    const std::vector<float> freshFields = baseFields(untouched), freshOwn = life.fields(untouched);

    ObjectPool<T, 1> pool;
    std::unique_ptr<SceneObject> object = pool.take();  // the pool is empty: a new one
    T& first = static_cast<T&>(*object);
    std::vector<Drawn> firstDraws;
    // The reference life, played by the new object before it has been near a full pool.
    const auto firstLife = play(first, life, kMaxFrames, &firstDraws);
    // Two empty records would compare as equal, so the life must last a few frames and draw
    // something.
    ASSERT_GT(firstLife.size(), 2u);
    ASSERT_FALSE(firstDraws.empty());
    // For a short first life the used object is started once more and stopped after firstFrames,
    // so it reaches the pool with sprites or motion left over. With kMaxFrames the reference life
    // just played serves as the first one.
    if (firstFrames < kMaxFrames) {
      std::vector<Drawn> unused;
      play(first, life, firstFrames, &unused);
    }

    // The address is noted before ownership moves to the pool, since keep leaves the caller's
    // pointer null.
    const SceneObject* address = object.get();
    ASSERT_TRUE(pool.keep(object));
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(pool.size(), 1u);
    std::unique_ptr<SceneObject> again = pool.take();
    // The same address shows that this is the kept object. A new one would pass all the checks
    // below without testing the reset.
    ASSERT_EQ(again.get(), address) << "not the kept object";
    T& second = static_cast<T&>(*again);
    // Checked before the second start, because starting may overwrite a stale field and hide it.
    EXPECT_EQ(baseFields(second), freshFields);
    EXPECT_EQ(life.fields(second), freshOwn);
    EXPECT_TRUE(second.sprites1.empty() && second.sprites3.empty() && second.meshes.empty() && second.timers.empty());

    std::vector<Drawn> secondDraws;
    const auto secondLife = play(second, life, kMaxFrames, &secondDraws);
    // The lengths are compared first, since the loop indexes both records by the same number.
    ASSERT_EQ(secondLife.size(), firstLife.size());
    // Exact comparison with no tolerance: both lives do the same arithmetic from the same seed. It
    // stops at the first differing frame, which is the closest to the cause.
    for (size_t i = 0; i < firstLife.size(); ++i) ASSERT_EQ(secondLife[i], firstLife[i]) << "frame " << i;
    ASSERT_EQ(secondDraws.size(), firstDraws.size());
    // The draws can differ even when the fields match, for instance through a render state or a
    // material.
    for (size_t i = 0; i < firstDraws.size(); ++i) ASSERT_TRUE(secondDraws[i] == firstDraws[i]) << "draw " << i;
  }

  gfx::RecordingDevice device_;
  fs::path root_, old_;
};

// The fields shared by ParticleSystem and the effects derived from it. The firework and the snow
// puff add their own to this list.
std::vector<float> burstFields(const ParticleSystem& p) {
  std::vector<float> v;
  put(v, p.center);
  put(v, p.origin);
  v.insert(v.end(), {p.radius, p.riseRate, p.spinRate, p.shrinkRate, p.height});
  return v;
}

// Every effect goes through the same procedure, and for each one the start function makes the same
// calls with fixed arguments, so the seed is the sole source of variation.
TEST_F(RecycledObjectsTest, EveryKeptEffectStartsAndLivesAsANewOne) {
  // Whole lives (the scene keeps only finished objects) and lives cut short with sprites still in flight.
  for (int firstFrames : {kMaxFrames, 20}) {
    SCOPED_TRACE(firstFrames);
    // Both patterns are played, since the pattern is stored in the object and a recycled firework
    // has to give it up.
    for (int pattern : {kPatternRing, kPatternRays}) {
      expectRecycledLikeFresh<Firework>({"Firework",
                                         [pattern](Firework& f) {
                                           f.startFirework(Vec3{30, 150, 900}, pattern);
                                         },
                                         [](const Firework& f) {
                                           std::vector<float> v = burstFields(f);
                                           v.push_back(float(f.pattern));
                                           return v;
                                         }},
                                        firstFrames);
    }
    expectRecycledLikeFresh<LaunchTrail>({"LaunchTrail",
                                          [](LaunchTrail& t) {
                                            t.startTrail(Vec3{0, -100, 500});
                                          },
                                          burstFields},
                                         firstFrames);
    expectRecycledLikeFresh<ExplosionFlash>({"ExplosionFlash",
                                             [](ExplosionFlash& e) {
                                               // The flash has no start function of its own here,
                                               // so it is activated and given its one animated
                                               // sprite by hand.
                                               e.activate();
                                               SceneObject::appendSprite(e.sprites1)
                                                   .setup(0, -100, 500, 60, 60, "exp_", "tga", 5, 6, 4, 4, 255, 255,
                                                          255, 255, 0, 0, 0, -200, 8, 0.05f, 1, 0, 0, 0, 0, 0, 0);
                                             },
                                             [](const ExplosionFlash& e) {
                                               std::vector<float> v;
                                               put(v, e.origin);
                                               return v;
                                             }},
                                            firstFrames);
    expectRecycledLikeFresh<ParticleSystem>({"ParticleSystem",
                                             [](ParticleSystem& p) {
                                               p.activate();
                                               p.start(Vec3{90, -100, 530}, 40, 150, 50, 50, 60);
                                             },
                                             burstFields},
                                            firstFrames);
    expectRecycledLikeFresh<TreeSnowPuff>({"TreeSnowPuff",
                                           [](TreeSnowPuff& p) {
                                             p.startPuff(Vec3{0, -60, 520}, Vec3{1, 1, 0}, 1);
                                           },
                                           [](const TreeSnowPuff& p) {
                                             std::vector<float> v = burstFields(p);
                                             put(v, p.direction);
                                             return v;
                                           }},
                                          firstFrames);
  }
}

TEST_F(RecycledObjectsTest, KeptFloesAndAircraftStartAndFlyAsNewOnes) {
  // All three classes begin in the same way: activated, placed, then loaded from their file.
  const auto placed = [](PlainObject& o, const char* file, Vec3 at) {
    o.activate();
    o.frame.position = at;
    o.load(file);
  };
  for (int firstFrames : {kMaxFrames, 20}) {
    SCOPED_TRACE(firstFrames);
    expectRecycledLikeFresh<IceFloe>({"IceFloe",
                                      [&](IceFloe& f) {
                                        // The floe has 2175 units to go to its limit at x = -2375.
                                        // At 30 to 49 a second that takes at least 44 seconds,
                                        // more than the 30 that are played, so it is still active
                                        // when it goes to the pool.
                                        placed(f, "ice_2.x", Vec3{-200, -70, 2500});
                                      },
                                      [](const IceFloe& f) {
                                        std::vector<float> v;
                                        put(v, f.velocity);
                                        put(v, f.origin);
                                        return v;
                                      }},
                                     firstFrames);
    expectRecycledLikeFresh<LightPlane>({"LightPlane",
                                         [&](LightPlane& p) {
                                           // At 400 units a second the plane reaches z = 0 after
                                           // about ten seconds, well within the frames played, so
                                           // its long life includes retiring.
                                           placed(p, "cessna.x", Vec3{1000, 50, 4000});
                                         },
                                         [](const LightPlane& p) { return std::vector<float>{p.flightSpeed}; }},
                                        firstFrames);
    expectRecycledLikeFresh<RescueHelicopter>(
        {"RescueHelicopter",
         [&](RescueHelicopter& h) {
           placed(h, "resque.x", Vec3{-1000, 50, 4000});
         },
         [](const RescueHelicopter& h) { return std::vector<float>{h.flightSpeed}; }},
        firstFrames);
  }
}

TEST(ObjectPool, KeepsOnlyItsOwnClassUpToItsCapacityAndFillsWithRoomReserved) {
  ObjectPool<ParticleSystem, 2> pool;
  // The pool looks at the exact class. A Firework taken in here would later be handed out as a
  // plain ParticleSystem.
  std::unique_ptr<SceneObject> firework = std::make_unique<Firework>();  // derived from ParticleSystem: not kept
  EXPECT_FALSE(pool.keep(firework));
  EXPECT_NE(firework, nullptr);
  std::unique_ptr<SceneObject> none;
  // A null pointer is refused, so it does not take up a place.
  EXPECT_FALSE(pool.keep(none));

  std::unique_ptr<SceneObject> a = std::make_unique<ParticleSystem>(), b = std::make_unique<ParticleSystem>(),
                               c = std::make_unique<ParticleSystem>();
  EXPECT_TRUE(pool.keep(a));
  EXPECT_TRUE(pool.keep(b));
  EXPECT_FALSE(pool.keep(c));  // full: left to its owner
  EXPECT_NE(c, nullptr);
  EXPECT_EQ(pool.size(), 2u);
  // The returned object is not stored, so it is destroyed at once and the call just empties a
  // place.
  pool.take();
  pool.take();
  EXPECT_EQ(pool.size(), 0u);
  EXPECT_NE(pool.take(), nullptr);  // empty: a new one

  // Five are asked for and two are made. The numbers are capacities to reserve in each object's
  // lists, not sizes, so the lists stay empty.
  pool.fill(5, {.sprites1 = 40, .sprites3 = 7, .meshes = 1, .timers = 2});
  ASSERT_EQ(pool.size(), 2u);  // never past the capacity
  std::unique_ptr<SceneObject> made = pool.take();
  EXPECT_GE(made->sprites1.capacity(), 40u);
  EXPECT_GE(made->sprites3.capacity(), 7u);
  EXPECT_GE(made->meshes.capacity(), 1u);
  EXPECT_GE(made->timers.capacity(), 2u);
  EXPECT_TRUE(made->sprites1.empty());
  // The room stays with the object through its next lives.
  for (int i = 0; i < 40; ++i) SceneObject::appendSprite(made->sprites1);
  const void* storage = made->sprites1.data();
  ASSERT_TRUE(pool.keep(made));
  // One filled object is still in the pool at this point. Getting back the one just kept shows
  // that the latest kept is handed out first.
  std::unique_ptr<SceneObject> back = pool.take();
  EXPECT_TRUE(back->sprites1.empty());
  // The same storage address means that emptying the list did not free its memory, so the next
  // life can append without allocating the list again.
  EXPECT_EQ(back->sprites1.data(), storage);
  // One object is left in the pool here, so clear has something to drop.
  pool.clear();
  EXPECT_EQ(pool.size(), 0u);
}

}  // namespace
}  // namespace floeplay
