// A host's switches (no sound, no music, brightness) hold for the run: every reload of options.dat keeps them,
// and they never reach the file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "app/options/Options.h"
#include "app/options/OptionsFile.h"

namespace floeplay {
namespace {

namespace fs = std::filesystem;

TEST(OptionsRunOverride, EveryLoadKeepsTheOverridesAndClearingRestoresTheFile) {
  std::string t = (fs::temp_directory_path() / "floeplay-override-XXXXXX").string();
  const fs::path dir = ::mkdtemp(t.data());
  const std::string path = (dir / "options.dat").string();
  Options stored;
  stored.brightness = 200;
  stored.screenWidth = 1024;
  ASSERT_TRUE(OptionsFile().write(path, stored));

  setRunOverride(&Options::soundOn, 0);
  setRunOverride(&Options::musicOn, 0);
  setRunOverride(&Options::brightness, 90);
  for (int load = 0; load < 2; ++load) {  // the entry's load and the reload at device creation
    loadOptions(path.c_str());
    EXPECT_EQ(options().soundOn, 0);
    EXPECT_EQ(options().musicOn, 0);
    EXPECT_EQ(options().brightness, 90);
    EXPECT_EQ(options().screenWidth, 1024);  // untouched fields come from the file
  }
  loadOptions((dir / "missing.dat").string().c_str());  // over the defaults as well
  EXPECT_EQ(options().soundOn, 0);
  EXPECT_EQ(options().screenWidth, 800);

  clearRunOverrides();
  loadOptions(path.c_str());
  EXPECT_EQ(options(), stored);
  options() = Options{};
  fs::remove_all(dir);
}

}  // namespace
}  // namespace floeplay
