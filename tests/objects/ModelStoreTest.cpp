/*
 * Checks how the store turns a model name into a set of files, shares and refuses entries, loads
 * textures, and what the validator rejects. In the store tests a description becomes bytes through
 * writeModel, the bytes go into in-memory files, and attachModel reads them; a refusal arrives as
 * a ModelRefused exception because the fixture installs a throwing hook. The refusal table skips
 * the store: it writes a model, spoils one part of it and hands the set straight to
 * validateModelSet. The read counts are running totals within a test, so each expectation includes
 * the reads before it.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstring>
#include <functional>

#include "ModelFixtures.h"
#include "objects/ModelFormat.h"
#include "objects/ModelValidator.h"
#include "objects/SkinnedModel.h"

namespace floeplay {
namespace {

using namespace mdl;
using testing::ModelRefused;
using testing::ModelStoreTest;

// The three writers overwrite a field in place, in the machine's own byte order. They copy bytes
// because a field need not be aligned, and they check no bounds, so the offset must leave room for
// the whole value.
void put32(Image& img, int64_t at, int32_t v) {
  std::memcpy(img.data() + at, &v, 4);
}
void put16(Image& img, int64_t at, int16_t v) {
  std::memcpy(img.data() + at, &v, 2);
}
void putF(Image& img, int64_t at, float v) {
  std::memcpy(img.data() + at, &v, 4);
}

// The four characters ".mdl" are dropped and a suffix with its own extension is added: "T.mdl" for
// textures, or the group number in two digits, so group 1 gives "01.mdl".
TEST(ModelFileNames, CompanionFilesReplaceTheLastFourCharacters) {
  EXPECT_EQ(textureFileName("bear.mdl"), "bearT.mdl");
  EXPECT_EQ(groupFileName("bear.mdl", 1), "bear01.mdl");
  EXPECT_EQ(groupFileName("bear.mdl", 31), "bear31.mdl");
  EXPECT_EQ(textureFileName("gull1.mdl"), "gull1T.mdl");
}

// The first model costs one read; the second costs two, its main file and bearT.mdl, which makes
// three. The main file then has a texture count of 0, and textures() gives the image that holds
// the real count.
TEST_F(ModelStoreTest, ReadsTheTextureFileOnlyWhenTheMainFileHasNoTextures) {
  ModelDesc d = testing::basicModel();
  add(d, "own.mdl");
  d.separateTextureFile = true;
  add(d, "bear.mdl");
  const ModelEntry* own = modelStore().attachModel("own.mdl");
  ASSERT_NE(own, nullptr);
  EXPECT_FALSE(own->files.hasTextureFile());
  EXPECT_EQ(files.reads(), 1);
  const ModelEntry* bear = modelStore().attachModel("bear.mdl");
  ASSERT_NE(bear, nullptr);
  EXPECT_TRUE(bear->files.hasTextureFile());
  EXPECT_EQ(readI32(bear->files.main, kHdrTextureCount), 0);
  EXPECT_EQ(readI32(bear->files.textures(), kHdrTextureCount), 1);
  EXPECT_EQ(files.reads(), 3);
}

TEST_F(ModelStoreTest, ReadsOneGroupFileForEachGroupAfterTheFirst) {
  ModelDesc d = testing::basicModel();
  // The highest group in use sets the number of groups, so a file is read for group 1 even though
  // no sequence lives there.
  d.sequences[1].group = 2;  // groups 0, 1 (empty) and 2
  d.sequences[1].channel(0, 0, 0, 2).frames = {0, 5, 10};
  add(d, "bear.mdl");
  ASSERT_NE(modelStore().attachModel("bear.mdl"), nullptr);
  EXPECT_EQ(files.reads(), 3);  // bear.mdl, bear01.mdl, bear02.mdl

  ModelDesc one = testing::basicModel();
  add(one, "gull.mdl");
  files.add("gull01.mdl", Image(300));  // present but never read: group count 1
  ASSERT_NE(modelStore().attachModel("gull.mdl"), nullptr);
  EXPECT_EQ(files.reads(), 4);
}

// The second attach of the same name returns the same entry without another read. Names differing
// just in case are separate entries, even when the bytes are equal.
TEST_F(ModelStoreTest, SharesEntriesByExactName) {
  add(testing::basicModel(), "gull1.mdl");
  add(testing::basicModel(), "Gull1.mdl");
  const ModelEntry* a = modelStore().attachModel("gull1.mdl");
  const ModelEntry* b = modelStore().attachModel("gull1.mdl");
  EXPECT_EQ(a, b);
  EXPECT_EQ(modelStore().count(), 1);
  EXPECT_EQ(files.reads(), 1);
  EXPECT_NE(modelStore().attachModel("Gull1.mdl"), a);
  EXPECT_EQ(modelStore().count(), 2);
}

TEST_F(ModelStoreTest, AMissingFileOfTheSetIsReportedByName) {
  try {
    modelStore().attachModel("nope.mdl");
    FAIL();
  } catch (const ModelRefused& r) {
    EXPECT_EQ(r.line, "unable to open nope.mdl\n");
  }
  ModelDesc d = testing::basicModel();
  d.separateTextureFile = true;
  auto set = writeModel(d, "bear.mdl");
  // Only the main file is stored, so the attempt gets as far as the texture file and fails there.
  // Neither failed attempt leaves an entry behind, as the count at the end shows.
  files.add("bear.mdl", set[0].second);
  try {
    modelStore().attachModel("bear.mdl");
    FAIL();
  } catch (const ModelRefused& r) {
    EXPECT_EQ(r.line, "unable to open bearT.mdl\n");
  }
  EXPECT_EQ(modelStore().count(), 0);
}

// This is a plain test without the store fixture, whose hook would throw instead of ending the
// process. The death test runs the block in a child process, so the exit does not end the test
// run.
TEST(ModelStoreDefaultHook, AMissingFileEndsTheProcessWithCodeOne) {
  EXPECT_EXIT(
      {
        ModelStore store;
        store.create();
        FolderModelFiles none("/nonexistent-folder");
        store.setFiles(&none);
        store.attachModel("bear.mdl");
      },
      ::testing::ExitedWithCode(1), "");
}

TEST_F(ModelStoreTest, LoadsEachTextureNameOnceAndAgainAfterAReload) {
  ModelDesc d = testing::basicModel();
  d.textures.push_back({"shared.png", 0, 8, 8});
  add(d, "a.mdl");
  ModelDesc e = testing::basicModel();
  e.textures = {{"shared.png", 0, 8, 8}};
  add(e, "b.mdl");
  std::vector<std::string> loads;
  // The loader returns no texture, yet the name counts as loaded: shared.png is not asked for
  // again when the second model names it. The folder is joined in front, so skin.png is requested
  // as model/skin.png.
  SimpleModelTextureCache cache("model", [&](const std::string& path) {
    loads.push_back(path);
    return std::unique_ptr<gfx::Texture>();
  });
  modelStore().setTextures(&cache);
  modelStore().attachModel("a.mdl");
  modelStore().attachModel("b.mdl");
  EXPECT_EQ(loads, (std::vector<std::string>{"model/skin.png", "model/shared.png"}));
  cache.releaseAll();
  modelStore().reloadTextures();
  // Two loads from the first pass and two from the reload. The shared name is again loaded once,
  // although both models use it.
  EXPECT_EQ(loads.size(), 4u);
  EXPECT_EQ(cache.count(), 2);
}

TEST_F(ModelStoreTest, AcceptsAWriterBuiltModelWithEveryPart) {
  ModelDesc d = testing::basicModel();
  d.separateTextureFile = true;
  d.controllers = {{1, 16 | kCtlWrap, 0, 360, 0}, {1, 8, -30, 30, 4}};
  // The values are controller indices, so both controllers defined above are referred to from bone
  // 1.
  d.bones[1].controller[4] = 0;
  d.bones[1].controller[3] = 1;
  d.sequences[0].blendCount = 2;
  d.sequences[0].blendKind[0] = 8;
  d.sequences[0].blendStart[0] = -45;
  d.sequences[0].blendEnd[0] = 45;
  d.sequences[0].channel(1, 1, 5, 2).frames = {0, 100, 200};
  d.sequences[1].group = 1;
  d.sequences[1].motionFlags = 1;
  d.sequences[1].channel(0, 0, 0, 2).frames = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  d.bodyParts[0].submodels.push_back(d.bodyParts[0].submodels[0]);
  d.bodyParts[0].submodels[1].meshes[0].groups[0].fan = true;
  d.skinFamilies = {{0}, {0}};
  auto set = writeModel(d, "bear.mdl");
  // The order is main file, texture file, then group files; other tests rely on these positions
  // when they pick a file out of the set.
  ASSERT_EQ(set.size(), 3u);
  EXPECT_EQ(set[1].first, "bearT.mdl");
  EXPECT_EQ(set[2].first, "bear01.mdl");
  add(d, "bear.mdl");
  EXPECT_NE(modelStore().attachModel("bear.mdl"), nullptr);
}

TEST_F(ModelStoreTest, ANameLongerThanFiftyNineCharactersIsRefused) {
  // With the extension the name has 60 characters, one more than is accepted.
  std::string name(56, 'a');
  add(testing::basicModel(), name + ".mdl");
  EXPECT_THROW(modelStore().attachModel(name + ".mdl"), ModelRefused);
}

// Each kind of malformed file set, made by spoiling one field of a sound one.
struct Spoil {
  // Also becomes the test's name, so it must stay unique after other characters are replaced by
  // underscores.
  const char* what;
  // May be empty; the model is then the basic one. When patch is empty instead, this change alone
  // has to cause the refusal.
  std::function<void(ModelDesc&)> describe;               // changes to the description before writing
  std::function<void(Image& main, Image& group1)> patch;  // changes to the written bytes
  const char* message;                                    // part of the refusal line
};

// Found by the test library through the namespace of Spoil. Without it a failing case would be
// printed as raw bytes.
void PrintTo(const Spoil& s, std::ostream* os) {
  *os << s.what;
}

// These helpers follow the offsets stored in the image to one record and return its byte position.
// They trust the fields they read, so a patch has to call them before it spoils a count or an
// offset on the way. The index is widened to 64 bits before it is multiplied.
int64_t bone(const Image& m, int b) {
  return readI32(m, kHdrBoneOffset) + int64_t{b} * kBoneSize;
}
int64_t seq(const Image& m, int s) {
  return readI32(m, kHdrSequenceOffset) + int64_t{s} * kSequenceSize;
}
int64_t tex(const Image& m, int t) {
  return readI32(m, kHdrTextureOffset) + int64_t{t} * kTextureSize;
}
int64_t part(const Image& m, int p) {
  return readI32(m, kHdrBodyPartOffset) + int64_t{p} * kBodyPartSize;
}
// Finds the first submodel of body part 0, and mesh() goes on from there to its first mesh.
int64_t sub(const Image& m) {
  return readI32(m, part(m, 0) + kBodySubmodelOffset);
}
int64_t mesh(const Image& m) {
  return readI32(m, sub(m) + kSubMeshOffset);
}
// Adds the base of group 0 to the sequence's own offset, so the result holds just for sequences
// whose animation is in the main file.
int64_t records(const Image& m, int s) {
  return readI32(m, readI32(m, kHdrGroupOffset) + kGroupBase) + readI32(m, seq(m, s) + kSeqAnimOffset);
}

// The basic model stores no animation values, so the stream cases need this one: blend 0, bone 1,
// channel 5.
void animate(ModelDesc& d) {
  d.sequences[0].channel(0, 1, 5, 2).frames = {0, 10, 20};
}

// Many rows go just past a bound: 129 bones where 128 are allowed, or vertex 4 in a submodel with
// vertices 0..3. In the triangle commands a group starts with a 16-bit count, so +2 is the first
// vertex index and +4 its normal index. A count of -10001 is reported by its size, 10001.
const Spoil kSpoils[] = {
    {"short header", nullptr, [](Image& m, Image&) { m.resize(100); }, "shorter than a model header"},
    {"bone count", nullptr, [](Image& m, Image&) { put32(m, kHdrBoneCount, 129); }, "bone count 129"},
    {"negative bones", nullptr, [](Image& m, Image&) { put32(m, kHdrBoneCount, -1); }, "bone count -1"},
    {"controller count", nullptr, [](Image& m, Image&) { put32(m, kHdrControllerCount, 5); }, "controller count 5"},
    {"group count", nullptr, [](Image& m, Image&) { put32(m, kHdrGroupCount, 33); }, "group count 33"},
    {"bone table", nullptr, [](Image& m, Image&) { put32(m, kHdrBoneOffset, static_cast<int>(m.size()) - 8); },
     "bone table lies outside"},
    {"parent after child", nullptr, [](Image& m, Image&) { put32(m, bone(m, 0) + kBoneParent, 1); },
     "bone 0 has parent 1"},
    {"bone controller index", nullptr, [](Image& m, Image&) { put32(m, bone(m, 1) + kBoneController + 8, 0); },
     "names controller 0 of 0"},
    {"controller input",
     [](ModelDesc& d) {
       // The basic model has no controllers, so one is added to give the patch an input field to
       // spoil.
       d.controllers = {{0, 8, 0, 90, 0}};
     },
     [](Image& m, Image&) { put32(m, readI32(m, kHdrControllerOffset) + kCtlInput, -1); }, "has input -1"},
    {"blend count", nullptr, [](Image& m, Image&) { put32(m, seq(m, 0) + kSeqBlendCount, 3); }, "has 3 blends"},
    {"frames per second", nullptr, [](Image& m, Image&) { putF(m, seq(m, 0) + kSeqFps, NAN); }, "frames per second"},
    {"negative frames", nullptr, [](Image& m, Image&) { put32(m, seq(m, 0) + kSeqFrameCount, -4); }, "-4 frames"},
    {"sequence group", nullptr, [](Image& m, Image&) { put32(m, seq(m, 1) + kSeqGroup, 1); }, "group 1 of 1"},
    {"motion bone", nullptr,
     [](Image& m, Image&) {
       // The flags are made nonzero together with the bone number; bone 2 is one past the model's
       // bones 0 and 1.
       put32(m, seq(m, 0) + kSeqMotionFlags, 2);
       put32(m, seq(m, 0) + kSeqMotionBone, 2);
     },
     "moves bone 2 of 2"},
    {"animation records", nullptr, [](Image& m, Image&) { put32(m, seq(m, 0) + kSeqAnimOffset, 1 << 30); },
     "animation records lie outside"},
    {"records in a group file", [](ModelDesc& d) { d.sequences[1].group = 1; },
     [](Image&, Image& g) { g.resize(g.size() - 20); }, "outside the file of group 1"},
    {"value stream past the end", animate,
     [](Image& m, Image&) {
       // One record past the start is bone 1. Its channel offsets are 16 bits each and count from
       // the record itself, so channel 5 is at +10. The cut leaves three bytes of the stream: the
       // two count bytes of a run and half of its first value.
       int64_t rec = records(m, 0) + kAnimRecordSize;
       m.resize(static_cast<size_t>(rec + readU16(m, rec + 10) + 3));
     },
     "run past the end"},
    {"run with no valid value", animate,
     [](Image& m, Image&) {
       int64_t rec = records(m, 0) + kAnimRecordSize;
       // The first byte of a run is its number of valid values.
       m[rec + readU16(m, rec + 10)] = 0;
     },
     "0 valid values"},
    {"more valid values than frames", animate,
     [](Image& m, Image&) {
       int64_t rec = records(m, 0) + kAnimRecordSize;
       // The second byte is the number of frames the run covers. Lowering it to 1 leaves more
       // valid values than frames.
       m[rec + readU16(m, rec + 10) + 1] = 1;
     },
     "valid values of 1"},
    {"unterminated texture name", nullptr,
     [](Image& m, Image&) { std::memset(m.data() + tex(m, 0), 'a', kTexNameSize); }, "name longer than 51"},
    {"texture width", nullptr, [](Image& m, Image&) { put32(m, tex(m, 0) + kTexWidth, 0); }, "size 0x32"},
    {"skin table entry", nullptr, [](Image& m, Image&) { put16(m, readI32(m, kHdrSkinOffset), 1); },
     "names texture 1 of 1"},
    {"skin table outside", nullptr, [](Image& m, Image&) { put32(m, kHdrSkinFamilyCount, 1 << 28); },
     "skin table lies outside"},
    {"skin reference", nullptr, [](Image& m, Image&) { put32(m, mesh(m) + kMeshSkinRef, 1); }, "skin reference 1 of 1"},
    {"no submodels", nullptr, [](Image& m, Image&) { put32(m, part(m, 0) + kBodySubmodelCount, 0); }, "0 submodels"},
    {"body part base", nullptr, [](Image& m, Image&) { put32(m, part(m, 0) + kBodyBase, 0); }, "base 0"},
    {"vertex count", nullptr, [](Image& m, Image&) { put32(m, sub(m) + kSubVertexCount, 2049); }, "2049 vertices"},
    {"normal count", nullptr, [](Image& m, Image&) { put32(m, sub(m) + kSubNormalCount, 2049); }, "2049 normals"},
    {"vertices outside", nullptr, [](Image& m, Image&) { put32(m, sub(m) + kSubVertexOffset, -12); },
     "vertices lie outside"},
    {"vertex bone", nullptr, [](Image& m, Image&) { m[readI32(m, sub(m) + kSubVertexBoneOffset) + 2] = 2; },
     "vertex 2 names a bone"},
    {"normal bone", nullptr, [](Image& m, Image&) { m[readI32(m, sub(m) + kSubNormalBoneOffset)] = 200; },
     "normal 0 names a bone"},
    {"mesh normals", nullptr, [](Image& m, Image&) { put32(m, mesh(m) + kMeshNormalCount, 5); }, "take more normals"},
    {"command vertex index", nullptr,
     [](Image& m, Image&) { put16(m, readI32(m, mesh(m) + kMeshCommandOffset) + 2, 4); }, "vertex 4, normal 0"},
    {"command normal index", nullptr,
     [](Image& m, Image&) { put16(m, readI32(m, mesh(m) + kMeshCommandOffset) + 4, -1); }, "normal -1"},
    {"huge group", nullptr, [](Image& m, Image&) { put16(m, readI32(m, mesh(m) + kMeshCommandOffset), -10001); },
     "a group of 10001 vertices"},
    {"commands past the end", nullptr,
     [](Image& m, Image&) { put32(m, mesh(m) + kMeshCommandOffset, static_cast<int>(m.size()) - 1); },
     "triangle commands run past the end"},
    {"too many triangles",
     [](ModelDesc& d) {
       ModelDesc::Group g = d.bodyParts[0].submodels[0].meshes[0].groups[0];
       // A strip of 1002 vertices makes 1000 triangles. Three such groups give 3000, while two
       // would stop exactly at 2000.
       g.vertices.resize(1002, g.vertices[0]);
       d.bodyParts[0].submodels[0].meshes[0].groups = {g, g, g};
     },
     nullptr, "more than 2000 triangles"},
    {"missing group file", [](ModelDesc& d) { d.sequences[1].group = 1; }, [](Image&, Image& g) { g.clear(); },
     "group file 1 is missing"},
};

class ModelRefusal : public ::testing::TestWithParam<Spoil> {};

TEST_P(ModelRefusal, IsRefusedWithAClearMessage) {
  const Spoil& s = GetParam();
  ModelDesc d = testing::basicModel();
  if (s.describe) s.describe(d);
  auto files = writeModel(d, "bad.mdl");
  ModelFileSet set;
  set.main = files[0].second;
  // No row asks for a separate texture file, so a second file can only be that of group 1. A row
  // that did would put the texture file in this place.
  if (files.size() > 1) set.groups[0] = files[1].second;
  if (s.patch) {
    // Shows that the refusal below comes from the patch and not from the changed description. Rows
    // without a patch skip this, since their description is already at fault.
    ASSERT_EQ(validateModelSet(set), "") << "the unspoilt model must be accepted";
    s.patch(set.main, set.groups[0]);
  }
  std::string message = validateModelSet(set);
  EXPECT_NE(message.find(s.message), std::string::npos) << s.what << ": got \"" << message << "\"";
}

INSTANTIATE_TEST_SUITE_P(EveryKind, ModelRefusal, ::testing::ValuesIn(kSpoils),
                         [](const ::testing::TestParamInfo<Spoil>& info) {
                           std::string name;
                           // Test names may hold just letters, digits and underscores, so "bone
                           // count" becomes bone_count.
                           for (const char* c = info.param.what; *c; ++c) name += std::isalnum(*c) ? *c : '_';
                           return name;
                         });

TEST_F(ModelStoreTest, ARefusedFileGoesToTheHookWithTheModelName) {
  ModelDesc d = testing::basicModel();
  auto set = writeModel(d, "bad.mdl");
  // The bytes are spoilt before they are stored, which is why the set is added by hand and not
  // through add().
  put32(set[0].second, kHdrBoneCount, 500);
  files.add("bad.mdl", set[0].second);
  try {
    modelStore().attachModel("bad.mdl");
    FAIL();
  } catch (const ModelRefused& r) {
    // The store puts the file name in front of the validator's message and ends the line with a
    // newline.
    EXPECT_EQ(r.line, "bad model file bad.mdl: bone count 500 is outside 0..128\n");
  }
  EXPECT_EQ(modelStore().count(), 0);
}

}  // namespace
}  // namespace floeplay
