// Runs the built floeplay-tool's model commands on writer-built models.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "objects/ModelFormat.h"
#include "objects/ModelWriter.h"
#include "platform/image/Image.h"

namespace floeplay {
namespace {

namespace fs = std::filesystem;

// Each test gets a fresh temporary folder that holds its models, its pictures and the captured
// output of the last tool run. Tests put files there, run the built program through tool(), then
// check the exit code, the text or the pictures.
class ModelToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the six X characters in place, so it needs this writable string rather
    // than a literal. dir_ takes its copy before t goes out of scope.
    std::string t = (fs::temp_directory_path() / "floeplay-mdl-XXXXXX").string();
    dir_ = ::mkdtemp(t.data());
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Standard output into *out, standard error into *err (when given).
  int tool(const std::string& args, std::string* out, std::string* err = nullptr) const {
    const fs::path o = dir_ / "stdout", e = dir_ / "stderr";
    // args reach the shell as they are, so file names in them must already be quoted, which path()
    // does. Both redirects truncate their file, so a second run in the same test never sees the
    // output of the first.
    const std::string cmd = "SDL_VIDEODRIVER=offscreen '" FLOEPLAY_BUILD_DIR "/floeplay-tool' " + args + " >'" +
                            o.string() + "' 2>'" + e.string() + "'";
    const int status = std::system(cmd.c_str());
    *out = text(o);
    if (err) *err = text(e);
    // std::system returns a wait status, not an exit code. The -1 for an abnormal end cannot be
    // mistaken for the 0 or 1 the tests expect.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  static std::string text(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  std::string path(const char* name) const { return "'" + (dir_ / name).string() + "'"; }

  // A box on one bone, two sequences (one in group file 1), two textures in a texture file, two skin families.
  static ModelDesc model() {
    ModelDesc d;
    d.bones.resize(1);
    ModelDesc::Sequence idle;
    idle.name = "idle";
    idle.fps = 12.5f;
    idle.frames = 9;
    // One value for each of the nine frames, rising to 1200 at the fifth and falling back, so the
    // last frame equals the first.
    idle.channel(0, 0, 5, 1).frames = {0, 300, 600, 900, 1200, 900, 600, 300, 0};
    d.bones[0].scale[5] = 0.001f;
    // Copied only after the channel is filled, so wave has the same motion and differs just in
    // name, group and blend count.
    ModelDesc::Sequence wave = idle;
    wave.name = "wave";
    wave.group = 1;
    wave.blendCount = 2;
    d.sequences = {idle, wave};
    d.textures = {{"m_a.png", 0, 16, 16}, {"m_b.png", 1, 8, 4}};
    // Each family holds one reference, the first to texture 0 and the second to texture 1. That is
    // why info reports 2 families and 1 skin reference.
    d.skinFamilies = {{0}, {1}};
    d.separateTextureFile = true;
    ModelDesc::Submodel s;
    for (int i = 0; i < 4; ++i) {
      // The integer divisions give the corners (-20,-20), (20,-20), (-20,20) and (20,20) for i = 0
      // to 3.
      s.vertices.push_back({0, 0, float(i % 2) * 40 - 20, float(i / 2) * 40 - 20});
      s.normals.push_back({0, 1, 0, 0});
    }
    ModelDesc::Group g;
    for (int i = 0; i < 4; ++i) g.vertices.push_back({i, i, 0, 0});
    s.meshes = {{0, 4, {g}}};
    d.bodyParts = {{"body", 1, {s, s}}, {"hat", 2, {s}}};
    return d;
  }

  fs::path dir_;
};

TEST_F(ModelToolTest, InfoPrintsTheModelAsOneJsonObject) {
  ASSERT_TRUE(writeModelFiles(model(), dir_.string(), "m.mdl"));
  std::string out;
  ASSERT_EQ(tool("mdl info " + path("m.mdl"), &out), 0);
  // Both sides are parsed first, so key order and spacing do not matter. 12.5 is exact in binary,
  // so comparing it for equality holds.
  EXPECT_EQ(nlohmann::json::parse(out), nlohmann::json::parse(R"({"bones": 1, "controllers": 0,
      "sequences": [{"name": "idle", "fps": 12.5, "frames": 9, "blends": 1, "group": 0},
                    {"name": "wave", "fps": 12.5, "frames": 9, "blends": 2, "group": 1}],
      "bodyparts": [{"name": "body", "base": 1, "submodels": 2}, {"name": "hat", "base": 2, "submodels": 1}],
      "textures": [{"name": "m_a.png", "width": 16, "height": 16, "flags": 0},
                   {"name": "m_b.png", "width": 8, "height": 4, "flags": 1}],
      "skinFamilies": 2, "skinRefs": 1})"));
  EXPECT_EQ(out.find('\n'), out.size() - 1);  // one line
}

TEST_F(ModelToolTest, ARefusedOrIncompleteModelExitsOneWithItsMessage) {
  // The files are built in memory so that the header of the first, the main file, can be damaged
  // before anything is written to the folder.
  auto files = writeModel(model(), "m.mdl");
  int32_t bones = 300;
  std::memcpy(files[0].second.data() + mdl::kHdrBoneCount, &bones, 4);
  for (auto& [name, bytes] : files) {
    // The unnamed stream closes at the end of the statement, so the bytes are on disk before the
    // tool opens them.
    std::ofstream((dir_ / name).string(), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  // One line on standard error, nothing on standard output (where a script expects the JSON).
  std::string out, err;
  EXPECT_EQ(tool("mdl info " + path("m.mdl"), &out, &err), 1);
  // The message gives the bare file name, so it does not depend on the temporary folder.
  EXPECT_EQ(err, "bad model file m.mdl: bone count 300 is outside 0..128\n");
  EXPECT_EQ(out, "");
  EXPECT_EQ(tool("render " + path("m.mdl") + " --out " + path("x.png"), &out, &err), 1);
  EXPECT_EQ(err, "bad model file m.mdl: bone count 300 is outside 0..128\n");
  EXPECT_EQ(out, "");
  // A sound main file whose texture file is missing.
  ASSERT_TRUE(writeModelFiles(model(), dir_.string(), "m.mdl"));
  // The model asks for a separate texture file, which the writer names mT.mdl. The call above has
  // also replaced the damaged m.mdl, so the missing file is the only thing wrong.
  fs::remove(dir_ / "mT.mdl");
  EXPECT_EQ(tool("mdl info " + path("m.mdl"), &out, &err), 1);
  EXPECT_EQ(err, "unable to open mT.mdl\n");
  EXPECT_EQ(out, "");
}

TEST_F(ModelToolTest, AFolderOrNoNameIsAFileThatCannotBeOpened) {
  // Makes a folder whose name looks like a model file, and its parent for the second case. The
  // message shows what follows the last slash, hence the empty name for "model/" and for no name
  // at all.
  fs::create_directories(dir_ / "model" / "gull1.mdl");
  struct Case {
    std::string args, line;
  } cases[] = {
      {"mdl info " + path("model/gull1.mdl"), "unable to open gull1.mdl\n"},
      {"mdl info " + path("model/"), "unable to open \n"},
      {"mdl info ''", "unable to open \n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    std::string out, err;
    EXPECT_EQ(tool(c.args, &out, &err), 1);
    EXPECT_EQ(err, c.line);
    EXPECT_EQ(out, "");
  }
}

TEST_F(ModelToolTest, RenderDrawsTheModelAndASheetOfItsFrames) {
  ASSERT_TRUE(writeModelFiles(model(), dir_.string(), "m.mdl"));
  std::string out;
  ASSERT_EQ(tool("render " + path("m.mdl") + " --out " + path("one.png") + " --size 64x48 --frame 2", &out), 0);
  image::Image one;
  ASSERT_TRUE(image::loadImage((dir_ / "one.png").string(), &one));
  EXPECT_EQ(one.width, 64);
  EXPECT_EQ(one.height, 48);
  // Row 24, column 32 of a picture 64 wide with four bytes a pixel: (24 * 64 + 32) * 4 = byte
  // 6272.
  const uint8_t* centre = &one.pixels[(24 * 64 + 32) * 4];
  EXPECT_FALSE(centre[0] == 0x00 && centre[1] == 0x99 && centre[2] == 0xFF) << "the model covers the centre";
  ASSERT_EQ(tool("render " + path("m.mdl") + " --out " + path("sheet.png") + " --size 32x32 --sheet --anim wave", &out),
            0);
  image::Image sheet;
  ASSERT_TRUE(image::loadImage((dir_ / "sheet.png").string(), &sheet));
  // --size sets one cell of the sheet, so three cells of 32 make 96 pixels each way, with one of
  // the nine cells left over.
  EXPECT_EQ(sheet.width, 3 * 32);  // eight frames in a grid of three by three
  EXPECT_EQ(sheet.height, 3 * 32);
  EXPECT_EQ(tool("render " + path("m.mdl") + " --out " + path("x.png") + " --anim nope", &out), 1);
}

}  // namespace
}  // namespace floeplay
