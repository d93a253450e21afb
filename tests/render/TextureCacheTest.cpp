/*
 * Exercises the texture cache through a recording device, so that a repeated load shows up as a
 * count of creation calls. A name keeps the slot of its first load, and a failed load or a single
 * release leaves that slot empty but still counted; only releasing everything starts the numbering
 * again. The sprite preload depends on this, since its slots are fixed by load order. The last
 * tests cover the media folder scope and the file check, which work on the current folder.
 */
#include "render/TextureCache.h"

#include <gtest/gtest.h>

#include "platform/gfx/RecordingDevice.h"
#include "render/MediaFixture.h"
#include "render/MediaFolder.h"

namespace floeplay {
namespace {

class TextureCacheTest : public ::testing::Test {
 protected:
  testing::MediaFixture media;
  gfx::RecordingDevice device;
  // Declared last, so it is destroyed first, while the device that made its textures still exists.
  TextureCache cache{8};
};

TEST_F(TextureCacheTest, LoadsEachNameOnceAndKeepsSlotsInLoadOrder) {
  media.writeTga("a.tga", 2, 2, 255, 0, 0, 255);
  media.writeTga("A.tga", 2, 2, 0, 255, 0, 255);
  cache.loadDefault("a.tga", device);
  cache.loadDefault("a.tga", device);
  EXPECT_EQ(cache.count(), 1);
  EXPECT_EQ(device.callsOf(gfx::CallKind::CreateTexture).size(), 1u);
  // Letter case makes a different entry.
  cache.loadDefault("A.tga", device);
  EXPECT_EQ(cache.count(), 2);
  EXPECT_EQ(cache.find("A.tga"), 1);
  EXPECT_NE(cache.textureAt(0), cache.textureAt(1));
  // A complete mip chain for the default load: 2x2 and 1x1.
  EXPECT_EQ(cache.textureAt(0)->levels(), 2);
}

TEST_F(TextureCacheTest, MissingFileTakesASlotAndIsNotRetried) {
  cache.loadDefault("missing.tga", device);
  EXPECT_EQ(cache.count(), 1);
  EXPECT_EQ(cache.textureAt(0), nullptr);
  // The file now exists, so a second attempt would succeed; the null texture below shows that none
  // is made.
  media.writeTga("missing.tga", 1, 1, 1, 2, 3, 4);
  cache.loadDefault("missing.tga", device);
  EXPECT_EQ(cache.count(), 1);
  EXPECT_EQ(cache.textureAt(0), nullptr);
}

TEST_F(TextureCacheTest, ReleaseAllStartsAgainAtSlotZero) {
  media.writeTga("a.tga", 1, 1, 1, 2, 3, 4);
  media.writeTga("b.tga", 1, 1, 1, 2, 3, 4);
  cache.loadDefault("a.tga", device);
  cache.releaseAll();
  EXPECT_EQ(cache.count(), 0);
  // For an unknown name the result equals the count, so 0 here means not found. After the next
  // load 0 is a real slot, which only the texture check tells apart.
  EXPECT_EQ(cache.find("a.tga"), 0);
  cache.loadDefault("b.tga", device);
  EXPECT_EQ(cache.find("b.tga"), 0);
  EXPECT_NE(cache.textureAt(0), nullptr);
}

TEST_F(TextureCacheTest, ExplicitLoadKeepsTheAskedLevels) {
  // A full chain for 8x8 would have four levels (8, 4, 2, 1), so a result of 1 can only come from
  // the request.
  media.writeTga("big.tga", 8, 8, 1, 2, 3, 4);
  cache.loadExplicit("big.tga", device, 1, TextureFormat::R8G8B8);
  ASSERT_NE(cache.textureAt(0), nullptr);
  EXPECT_EQ(cache.textureAt(0)->levels(), 1);
}

TEST_F(TextureCacheTest, ReleasedTextureIsReadAgainIntoItsSlotWithItsLevels) {
  media.writeTga("pic.tga", 8, 8, 1, 2, 3, 4);
  media.writeTga("next.tga", 1, 1, 1, 2, 3, 4);
  cache.loadExplicit("pic.tga", device, 1, TextureFormat::R8G8B8);
  cache.loadDefault("next.tga", device);
  cache.releaseTexture("pic.tga");
  cache.releaseTexture("never-loaded.tga");  // nothing to let go
  EXPECT_EQ(cache.textureAt(0), nullptr);
  EXPECT_NE(cache.textureAt(1), nullptr);
  EXPECT_EQ(cache.count(), 2);
  // The next load of the name reads the file again, into the same slot with the levels it was asked for first,
  // and once only.
  cache.loadDefault("pic.tga", device);
  cache.loadDefault("pic.tga", device);
  // Three creations: pic, next, and pic once more after its release. The second load after the
  // release adds none.
  EXPECT_EQ(device.callsOf(gfx::CallKind::CreateTexture).size(), 3u);
  EXPECT_EQ(cache.find("pic.tga"), 0);
  ASSERT_NE(cache.textureAt(0), nullptr);
  EXPECT_EQ(cache.textureAt(0)->levels(), 1);
  EXPECT_EQ(cache.count(), 2);
}

TEST_F(TextureCacheTest, NothingIsLoadedPastTheCapacity) {
  TextureCache small(2);
  // The test writes none of these files: failed loads use up the capacity too.
  small.loadDefault("x0.tga", device);
  small.loadDefault("x1.tga", device);
  small.loadDefault("x2.tga", device);
  EXPECT_EQ(small.count(), 2);
  EXPECT_EQ(small.find("x2.tga"), 2);
  EXPECT_EQ(small.textureAt(2), nullptr);
}

TEST_F(TextureCacheTest, PreloadListFillsSlotsZeroToThirtyTwoInOrder) {
  // This cache is shared by the whole process, and entries left in it would shift every slot
  // number.
  spriteTextures().releaseAll();
  preloadSpriteTextures(device);
  TextureCache& sprites = spriteTextures();
  EXPECT_EQ(sprites.count(), 33);
  EXPECT_STREQ(sprites.nameAt(0), "exp_0.tga");
  EXPECT_STREQ(sprites.nameAt(20), "exp_20.tga");
  EXPECT_STREQ(sprites.nameAt(21), "bengal_0.tga");
  EXPECT_STREQ(sprites.nameAt(28), "tree_snow_0.tga");
  EXPECT_STREQ(sprites.nameAt(31), "star.tga");
  EXPECT_STREQ(sprites.nameAt(32), "feather.tga");
  // The shared cache outlives the fixture's device, so its textures must go first.
  sprites.releaseAll();
}

TEST(MediaFolderTest, ScopeEntersAndLeavesTheFolder) {
  testing::MediaFixture media;
  media.writeText("textures/probe.txt", "x");
  {
    MediaFolderScope folder("textures");
    EXPECT_TRUE(folder.entered());
    EXPECT_TRUE(checkFileExists("probe.txt", "Error", "missing", false));
  }
  EXPECT_FALSE(checkFileExists("probe.txt", "Error", "missing", false));
  {
    MediaFolderScope missing("nowhere");
    EXPECT_FALSE(missing.entered());
  }
  // Found only from the media root, so the failed scope has left the current folder unchanged.
  EXPECT_TRUE(checkFileExists("textures", "Error", "missing", false));
}

TEST(MediaFolderTest, MissingFileWithExitEndsWithCodeOne) {
  EXPECT_EXIT(checkFileExists("/nonexistent/lights1.txt", "Error", "lights file not found", true),
              ::testing::ExitedWithCode(1), "lights file not found");
}

}  // namespace
}  // namespace floeplay
