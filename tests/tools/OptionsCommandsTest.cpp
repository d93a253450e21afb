// Runs the built floeplay-tool on files made by the test.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/options/OptionsFile.h"

namespace floeplay {
namespace {

namespace fs = std::filesystem;

struct ToolRun {
  int code;
  std::string out;
  std::string err;
};

// Each test has its own folder, which also serves as the tool's configuration home. What one run
// stores is there for the next run of the same test, but does not reach other tests or the user's
// own settings.
class ToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string t = (fs::temp_directory_path() / "floeplay-tool-XXXXXX").string();
    dir_ = ::mkdtemp(t.data());
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Arguments are passed through the shell, so the test quotes them itself.
  ToolRun tool(const std::string& args) const {
    const fs::path out = dir_ / "stdout", err = dir_ / "stderr";
    const std::string cmd = "XDG_CONFIG_HOME='" + (dir_ / "config").string() +
                            "' '" FLOEPLAY_BUILD_DIR "/floeplay-tool' " + args + " >'" + out.string() + "' 2>'" +
                            err.string() + "'";
    const int status = std::system(cmd.c_str());
    // Evaluated from left to right once the shell has returned, so both files are complete when
    // they are read. A run that did not exit normally gives -1.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text(out), text(err)};
  }
  static std::string text(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  std::string file(const char* name) const { return "'" + (dir_ / name).string() + "'"; }

  fs::path dir_;
};

TEST_F(ToolTest, ShowPrintsTheElevenFieldsInFileOrder) {
  Options v;
  v.brightness = -5;
  v.screenWidth = 1152;
  // Written through OptionsFile rather than the tool, so this test does not depend on "options
  // set". Only two fields are changed; the other nine lines show the defaults.
  ASSERT_TRUE(OptionsFile().write((dir_ / "o.dat").string(), v));
  const ToolRun r = tool("options show " + file("o.dat"));
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out,
            "brightness=-5\nreserved2=1\nreserved3=1\nsoundVolume=100\nsoundOn=1\nmusicVolume=100\nmusicOn=1\n"
            "screenWidth=1152\nscreenHeight=600\nreserved10=1\nreserved11=3\n");
  EXPECT_EQ(r.err, "");
}

TEST_F(ToolTest, SetStartsFromDefaultsChangesAndSaves) {
  ToolRun r = tool("options set " + file("new.dat") + " screenWidth=1650 screenHeight=1280 musicOn=0");
  ASSERT_EQ(r.code, 0) << r.err;
  Options back;
  ASSERT_EQ(OptionsFile().read((dir_ / "new.dat").string(), back), OptionsReadResult::Ok);
  Options expected;
  expected.screenWidth = 1650;
  expected.screenHeight = 1280;
  expected.musicOn = 0;
  // Comparing the whole struct also catches a field that changed without being named on the
  // command line.
  EXPECT_EQ(back, expected);

  // A second set keeps what the first stored.
  ASSERT_EQ(tool("options set " + file("new.dat") + " brightness=-2147483648").code, 0);
  ASSERT_EQ(OptionsFile().read((dir_ / "new.dat").string(), back), OptionsReadResult::Ok);
  // Written as a subtraction because 2147483648 does not fit an int, so its negation would not
  // have type int. This is the lowest value a 32-bit field can hold.
  expected.brightness = -2147483647 - 1;
  EXPECT_EQ(back, expected);
}

TEST_F(ToolTest, BadInputEndsWithOneLineAndCode1) {
  std::ofstream(dir_ / "junk.dat") << "not an options file at all";
  // Covers unreadable files, an unknown field, a missing, empty or malformed value, a number one
  // above the 32-bit maximum, a folder that does not exist, and missing or unknown commands.
  const std::string cases[] = {
      "options show " + file("missing.dat"),
      "options show " + file("junk.dat"),
      "options set " + file("x.dat") + " nosuchfield=1",
      "options set " + file("x.dat") + " soundOn",
      "options set " + file("x.dat") + " soundOn=",
      "options set " + file("x.dat") + " soundOn=1x",
      "options set " + file("x.dat") + " soundOn=2147483648",
      "options set " + file("nodir/x.dat") + " soundOn=1",
      "options",
      "nosuchcommand",
  };
  for (const std::string& c : cases) {
    SCOPED_TRACE(c);
    const ToolRun r = tool(c);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    // Must come before the newline check: for empty text, find() returns npos and size() - 1 wraps
    // to the same value, so that check would pass.
    ASSERT_FALSE(r.err.empty());
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1);
  }
  // Five of the cases name x.dat with a bad assignment, and none of them may leave a file behind.
  EXPECT_FALSE(fs::exists(dir_ / "x.dat"));
}

TEST_F(ToolTest, InstallFolderShowsNothingUntilStored) {
  ToolRun r = tool("install-folder");
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, "nothing\n");
  // The space in the path shows that the folder is stored and printed whole. The query above has
  // to run first, while nothing is stored.
  ASSERT_EQ(tool("install-folder '/opt/Floe Play/media'").code, 0);
  r = tool("install-folder");
  EXPECT_EQ(r.out, "/opt/Floe Play/media\n");
  EXPECT_TRUE(fs::exists(dir_ / "config" / "floeplay" / "store.ini"));
}

}  // namespace
}  // namespace floeplay
