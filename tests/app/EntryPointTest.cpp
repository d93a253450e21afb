// Runs the built program with each kind of switch and no display, so nothing can be shown.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace floeplay {
namespace {

namespace fs = std::filesystem;

TEST(EntryPoint, SwitchesEndAsTheirModeSays) {
  std::string t = (fs::temp_directory_path() / "floeplay-entry-XXXXXX").string();
  const fs::path dir = ::mkdtemp(t.data());
  struct Case {
    const char* args;
    int code;
    const char* err;  // expected in standard error, "" for none
  };
  const Case cases[] = {
      {"/p 1234", 0, ""},
      {"/l", 0, ""},
      {"/a:1", 0, ""},
      {"/x", 0, ""},
      {"/", 0, ""},
      // Without a display the framework cannot start: a fatal error on standard error, exit code 1.
      {"-S", 1, "Floeplay Screensaver: Could not"},
      {"/Screen", 1, "Floeplay Screensaver: Could not"},
      {"", 0, "Floeplay: no display for the settings dialog"},
      {"/c:1234", 0, "Floeplay: no display for the settings dialog"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const fs::path err = dir / "stderr";
    const std::string cmd = "cd '" + dir.string() + "' && env -u DISPLAY -u WAYLAND_DISPLAY XDG_CONFIG_HOME='" +
                            (dir / "config").string() + "' '" FLOEPLAY_BUILD_DIR "/floeplay' " + c.args + " 2>'" +
                            err.string() + "'";
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), c.code);
    std::ifstream in(err);
    std::stringstream text;
    text << in.rdbuf();
    if (c.err[0]) {
      // Video drivers may print their own complaints first.
      EXPECT_NE(text.str().find(c.err), std::string::npos) << text.str();
    } else {
      EXPECT_EQ(text.str(), "");
    }
    EXPECT_FALSE(fs::exists(dir / "options.dat"));  // nothing is saved without OK
  }
  // The store was opened (and its key created) on the way in.
  EXPECT_TRUE(fs::exists(dir / "config" / "floeplay" / "store.ini"));
  fs::remove_all(dir);
}

}  // namespace
}  // namespace floeplay
