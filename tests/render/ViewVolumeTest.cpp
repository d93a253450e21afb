/*
 * Checks the culling test that decides whether a box lies wholly outside the view, first on a
 * volume directly and then through the volume set for the current scope. The answer leans towards
 * drawing: a box counts as outside only when all its corners are beyond one and the same plane,
 * and nothing is outside while no volume is set.
 */
#include "render/ViewVolume.h"

#include <gtest/gtest.h>

#include <numbers>

namespace floeplay {
namespace {

// An eye at the origin looking along +z on an 800 x 600 back buffer, near 20 and far 10 000: at z = 1000 the view
// reaches about 552 to each side and 414 up and down.
ViewVolume originView() {
  const float eye[3] = {0, 0, 0}, at[3] = {0, 0, 1}, up[3] = {0, 1, 0};
  return ViewVolume(matrixLookAtLH(eye, at, up),
                    matrixPerspectiveFovLH(float(std::numbers::pi / 4), 800.0f / 600.0f, 20, 10000), 800, 600);
}

TEST(ViewVolume, BoxesWhollyBeyondOnePlaneAreOutsideAndAnyOtherIsNot) {
  struct Case {
    const char* what;
    Vec3 lo, hi;
    bool outside;
  };
  // The half width at depth z is about 0.552 z, so at 990 it is 547: a box from x = 500 is still
  // partly in view, one from 1000 is not. The last case has corners behind the eye, where dividing
  // by the negative depth would flip their side.
  const Case cases[] = {
      {"ahead", {-10, -10, 990}, {10, 10, 1010}, false},
      {"around the eye", {-100, -100, -100}, {100, 100, 100}, false},
      {"across the whole view, its corners beyond different planes", {-2000, -2000, 990}, {2000, 2000, 1010}, false},
      {"over the right edge", {500, -10, 990}, {700, 10, 1010}, false},
      {"over the top edge", {-10, 400, 990}, {10, 500, 1010}, false},
      {"over the near plane", {-1, -1, 5}, {1, 1, 30}, false},
      {"over the far plane", {-10, -10, 9900}, {10, 10, 10100}, false},
      {"behind the eye", {-10, -10, -1010}, {10, 10, -990}, true},
      {"nearer than the near plane", {-1, -1, 5}, {1, 1, 15}, true},
      {"beyond the far plane", {-10, -10, 10500}, {10, 10, 11000}, true},
      {"left", {-2000, -10, 990}, {-1000, 10, 1010}, true},
      {"right", {1000, -10, 990}, {2000, 10, 1010}, true},
      {"above", {-10, 1000, 990}, {10, 2000, 1010}, true},
      {"below", {-10, -2000, 990}, {10, -1000, 1010}, true},
      {"beside the eye, reaching behind it", {1000, -10, -500}, {1100, 10, 500}, true},
  };
  const ViewVolume volume = originView();
  for (const Case& c : cases) {
    EXPECT_EQ(volume.boxOutside(Matrix4::identity(), c.lo, c.hi), c.outside) << c.what;
    EXPECT_EQ(volume.boxOutside(c.lo, c.hi), c.outside) << c.what << ", given in the world";
  }
}

// Scaling comes first in the product: z runs from -1000 to 1000, then from -1500 to 500 after the
// move, past the near plane at 20. In the other order the move would be scaled as well and the box
// would end up far behind the eye.
TEST(ViewVolume, TheWorldMatrixPlacesTheBox) {
  const ViewVolume volume = originView();
  const Vec3 lo{-10, -10, -10}, hi{10, 10, 10};
  EXPECT_FALSE(volume.boxOutside(matrixTranslation(0, 0, 1000), lo, hi));
  EXPECT_TRUE(volume.boxOutside(matrixTranslation(0, 0, -1000), lo, hi));
  // Scaled up a hundred times about the origin the box reaches past the near plane.
  EXPECT_FALSE(volume.boxOutside(matrixMultiply(matrixScaling(100, 100, 100), matrixTranslation(0, 0, -500)), lo, hi));
}

TEST(ViewVolume, NothingIsOutsideWhileNoVolumeIsSet) {
  const Vec3 lo{-10, -10, -1010}, hi{10, 10, -990};  // behind the eye
  EXPECT_FALSE(outsideCullingVolume(Matrix4::identity(), lo, hi));
  {
    const ViewVolume volume = originView();
    // The scope is given a pointer, so the volume is declared before it and outlives it.
    CullingScope scope(&volume);
    EXPECT_TRUE(outsideCullingVolume(Matrix4::identity(), lo, hi));
  }
  EXPECT_FALSE(outsideCullingVolume(Matrix4::identity(), lo, hi));
}

}  // namespace
}  // namespace floeplay
