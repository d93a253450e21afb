/*
 * Checks the numeric core: vectors, rotation matrices, table-based sine and arc cosine, the random
 * generator, colour packing and the repeat timer. Many expected values fix exact edge behaviour,
 * such as truncation, clamping and the last table entry, so a more accurate formula could fail
 * here. The tables and the random generator are shared state: the tables are built before the
 * tests that read them, and each random test sets its own seed first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>

#include "core/Color4.h"
#include "core/Matrix4d.h"
#include "core/Random.h"
#include "core/RepeatTimer.h"
#include "core/TrigTable.h"
#include "core/Vec3.h"

namespace floeplay {
namespace {

constexpr double kPi = std::numbers::pi;

// The length is divided by no less than 0.0001. So 0.00005 becomes 0.00005 / 0.0001 = 0.5 instead
// of 1, and the zero vector stays zero instead of turning into NaN.
TEST(Vec3, NormalizeUsesTheFloor) {
  struct Case {
    Vec3 in, out;
  } cases[] = {
      {{0, 0, 0}, {0, 0, 0}},
      {{0.00005f, 0, 0}, {0.5f, 0, 0}},
      {{3, 0, 4}, {0.6f, 0, 0.8f}},
      {{0, -0.0001f, 0}, {0, -1, 0}},
  };
  for (const auto& c : cases) {
    Vec3 v = c.in;
    v.normalize();
    EXPECT_NEAR(v.x, c.out.x, 1e-6) << c.in.x;
    EXPECT_NEAR(v.y, c.out.y, 1e-6);
    EXPECT_NEAR(v.z, c.out.z, 1e-6);
  }
}

// The inputs need not have unit length: (1, 0, 0) and (-2, 0, 0) still give half a turn. A dot
// product even slightly outside -1 to 1 would make the arc cosine NaN.
TEST(Vec3, AngleBetweenStaysInsideTheArcCosineDomain) {
  struct Case {
    Vec3 a, b;
    double angle;
  } cases[] = {
      {{1, 2, 3}, {1, 2, 3}, 0},
      {{0.3f, 0.3f, 0.3f}, {0.3f, 0.3f, 0.3f}, 0},  // rounding pushes the dot product above 1
      {{1, 0, 0}, {-2, 0, 0}, kPi},
      {{0, 0, 5}, {0, 3, 0}, kPi / 2},
  };
  for (const auto& c : cases) {
    float got = angleBetween(c.a, c.b);
    EXPECT_FALSE(std::isnan(got));
    EXPECT_NEAR(got, c.angle, 1e-3);
  }
}

TEST(Vec3, CrossDotAndDistances) {
  Vec3 a{1, 0, 0}, b{0, 1, 0};
  EXPECT_EQ(a.cross(b), (Vec3{0, 0, 1}));
  EXPECT_EQ(b.cross(a), (Vec3{0, 0, -1}));
  EXPECT_FLOAT_EQ((Vec3{1, 2, 3}).dot({4, -5, 6}), 12);
  EXPECT_FLOAT_EQ(distance({1, 1, 1}, {4, 5, 1}), 5);
  EXPECT_FLOAT_EQ(distanceSquared({1, 1, 1}, {4, 5, 1}), 25);
}

TEST(Matrix4d, RotationSenseIsOppositeToTheDevices) {
  // A positive quarter turn about z takes +x to -y, where the usual counter-clockwise sense would
  // give +y.
  const Matrix4d m = Matrix4d::rotationAboutAxis({0, 0, 1}, kPi / 2);
  const Vec3 p = m.transformPoint({1, 0, 0});
  EXPECT_NEAR(p.x, 0, 1e-6);
  EXPECT_NEAR(p.y, -1, 1e-6);
  EXPECT_NEAR(p.z, 0, 1e-6);
  // The axis is normalised by the builder, and the fourth row translates.
  Matrix4d n = Matrix4d::rotationAboutAxis({0, 0, 7}, 0.3);
  const Vec3 q = n.transformPoint({1, 0, 0});
  EXPECT_NEAR(q.x, std::cos(0.3), 1e-6);
  EXPECT_NEAR(q.y, -std::sin(0.3), 1e-6);
  // Indices start at 1, so this is the first entry of the fourth row, the x translation.
  n(4, 1) = 10;
  EXPECT_NEAR(n.transformPoint({0, 0, 0}).x, 10, 1e-6);
  // A default matrix is not the identity: even its last diagonal entry is 0.
  EXPECT_EQ(Matrix4d{}(4, 4), 0);
}

class Trig : public ::testing::Test {
 protected:
  // Runs once before the first test of the group, because the lookups need filled tables.
  static void SetUpTestSuite() { trigTable().build(); }
};

TEST_F(Trig, TableSizesAndEnds) {
  const TrigTable& t = trigTable();
  EXPECT_EQ(t.sineTable()[kSineSteps], 0);
  // Entry 2500 of 10000 steps is a quarter of a full turn, so this is the sine's peak.
  EXPECT_EQ(t.sineTable()[2500], float(std::sin(2500 * (2 * kPi / 10000))));
  // The entry past the last step repeats its neighbour instead of holding the arc cosine of 1.
  EXPECT_EQ(t.acosTable()[kAcosSteps], t.acosTable()[kAcosSteps - 1]);
  EXPECT_EQ(t.acosTable()[0], float(kPi));
}

TEST_F(Trig, FastSinAndAcosEdges) {
  struct Case {
    float x;
    double want;
  } sines[] = {
      {0, 0},
      {float(2 * kPi), 0},
      {float(-kPi / 2), -1},
      {float(kPi / 2), 1},
      {float(5 * kPi / 2), 1},
      {-1000, std::sin(-1000.0)},
      {1e6f, std::sin(1e6)},
  };
  for (const auto& c : sines) EXPECT_NEAR(fastSin(c.x), c.want, 1e-3) << c.x;
  EXPECT_EQ(fastSin(0), 0);
  // An input of 1 reads entry 99999, whose cosine is about -1 + 99999 * 0.00002 = 0.99998. The
  // result is therefore about 0.006 and not 0, and code that compares the angle of two equal
  // directions with zero will not match.
  EXPECT_EQ(fastAcos(1), float(std::acos(-1.0 + 99999 * double(0.00002f))));
  EXPECT_GT(fastAcos(1), 0);
  EXPECT_EQ(fastAcos(-1), float(kPi));
  EXPECT_NEAR(fastAcos(0), kPi / 2, 1e-4);
  // Out-of-contract input stays inside the tables.
  EXPECT_EQ(fastSin(NAN), 0);
  EXPECT_EQ(fastAcos(2), fastAcos(1));
  EXPECT_EQ(fastAcos(-5), fastAcos(-1));
}

TEST(Random, RecurrenceAndOutputBits) {
  randomSeed(1);
  // The first values of the generator seeded with 1.
  const int32_t want[] = {41, 18467, 6334, 26500, 19169};
  for (int32_t w : want) EXPECT_EQ(randomNext(), w);
  randomSeed(12345);
  const int32_t first = randomNext();
  randomSeed(12345);
  EXPECT_EQ(randomNext(), first);
}

// The upper bound is left out: -20 to 20 gives the 40 values from -20 to 19. A span wider than the
// generator's output does not stretch it, so results stop at kRandomMax, and an empty or reversed
// range returns the lower bound.
TEST(Random, RangeBounds) {
  randomSeed(7);
  std::set<int32_t> seen;
  for (int i = 0; i < 5000; ++i) {
    int32_t r = randomRange(-20, 20);
    ASSERT_GE(r, -20);
    ASSERT_LT(r, 20);
    seen.insert(r);
    ASSERT_EQ(randomRange(5, 6), 5);
    ASSERT_LE(randomRange(0, 100000), kRandomMax);
  }
  EXPECT_EQ(seen.size(), 40u);
  EXPECT_EQ(randomRange(3, 3), 3);
  EXPECT_EQ(randomRange(3, -3), 3);
}

TEST(Color4, AddClampedAndPacking) {
  Color4 c{250, 0, 0, 10};
  c.addClamped(10, -5, 0, -20);
  EXPECT_EQ(c, (Color4{255, 0, 0, 0}));
  // Fractions are cut off, not rounded, and each part keeps its low byte without clamping: 10.9
  // becomes 0x0A, while 300 is 0x12C and becomes 0x2C. Values above 255 must be clamped before
  // packing.
  struct Case {
    Color4 c;
    uint32_t argb;
  } cases[] = {
      {{255, 153, 0, 255}, 0xFFFF9900u},
      {{10.9f, 20.99f, 30.5f, 40.1f}, 0x280A141Eu},
      {{256, 0, 0, 0}, 0x00000000u},  // only the low byte is kept
      {{0, 0, 0, 300}, 0x2C000000u},
  };
  for (const auto& k : cases) EXPECT_EQ(k.c.toDeviceColor(), k.argb);
}

TEST(RepeatTimer, FiniteRepeatsThenStops) {
  RepeatTimer t;
  t.set(0.5f, 2);
  // A timer counts as fired straight after set(), before any tick.
  EXPECT_TRUE(t.fired());
  struct Step {
    float remaining;
    int32_t repeats;
  } steps[] = {{0.2f, 2}, {0.5f, 1}, {0.2f, 1}, {0.5f, 0}, {0.2f, 0}, {0, 0}, {0, 0}};
  for (const auto& s : steps) {
    t.tick(0.3f);
    EXPECT_NEAR(t.remaining, s.remaining, 1e-6);
    EXPECT_EQ(t.repeats, s.repeats);
  }
}

TEST(RepeatTimer, ForeverAndTruncation) {
  RepeatTimer t;
  t.set(1, kRepeatForever);
  for (int i = 0; i < 50; ++i) t.tick(1.5f);
  EXPECT_EQ(t.remaining, 1);
  // Fifty periods have run out and the count has not gone down, unlike a finite one.
  EXPECT_EQ(t.repeats, 10000);
  // The repeat count is given as a float and cut to a whole number, so 2.9 means 2.
  t.set(1, 2.9f);
  EXPECT_EQ(t.repeats, 2);
  t.set(1, 9999);
  t.tick(2);
  EXPECT_TRUE(t.fired());
  t.set(1, 0);
  t.tick(2);
  EXPECT_EQ(t.remaining, 0);
  t.clear();
  EXPECT_EQ(t.period, 0);
}

}  // namespace
}  // namespace floeplay
