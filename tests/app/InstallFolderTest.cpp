// Where the program runs from and where options.dat lives: the stored folder, else the installed one; the options
// beside the media when that folder is writable, else in the user's config folder (made on the first save).
#include "app/InstallFolder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "app/options/Options.h"
#include "app/options/OptionsFile.h"
#include "platform/store/KeyStore.h"

namespace floeplay {
namespace {

namespace fs = std::filesystem;

fs::path makeTempFolder() {
  std::string t = (fs::temp_directory_path() / "floeplay-install-XXXXXX").string();
  return fs::path(::mkdtemp(t.data()));
}

TEST(InstallFolder, InstalledFolderIsBesideTheProgramElseTheBuildsDataFolder) {
  const fs::path root = makeTempFolder();
  fs::create_directories(root / "prefix" / "bin");
  fs::create_directories(root / "data" / "floeplay");
  const std::string exe = (root / "prefix" / "bin" / "floeplay").string();
  const std::string data = (root / "data").string();

  // Only the build's data folder is there.
  EXPECT_EQ(installedFolderFor(exe, data), (root / "data" / "floeplay").string());
  // <prefix>/bin/../share/floeplay wins once it exists.
  fs::create_directories(root / "prefix" / "share" / "floeplay");
  EXPECT_EQ(installedFolderFor(exe, data), (root / "prefix" / "share" / "floeplay").string());
  // Neither: no folder to enter.
  EXPECT_EQ(installedFolderFor((root / "elsewhere" / "floeplay").string(), (root / "none").string()), "");
  EXPECT_EQ(installedFolderFor("", ""), "");
  fs::remove_all(root);
}

TEST(InstallFolder, StoredValueWinsAndNothingFallsBackToTheInstalledFolder) {
  EXPECT_EQ(programFolderFor("/home/u/floeplay", "/usr/share/floeplay"), "/home/u/floeplay");
  EXPECT_EQ(programFolderFor(kNoInstallFolder, "/usr/share/floeplay"), "/usr/share/floeplay");
  EXPECT_EQ(programFolderFor(kNoInstallFolder, ""), "");
  EXPECT_EQ(optionsPathFor(true, "/home/u/.config/floeplay"), "options.dat");
  EXPECT_EQ(optionsPathFor(false, "/home/u/.config/floeplay"), "/home/u/.config/floeplay/options.dat");
}

TEST(InstallFolder, SystemFoldersAreThoseUnderUsr) {
  EXPECT_TRUE(isSystemFolder("/usr"));
  EXPECT_TRUE(isSystemFolder("/usr/share/floeplay"));
  EXPECT_TRUE(isSystemFolder("/usr/local/share/floeplay"));
  EXPECT_TRUE(isSystemFolder("/usr/share/../share/floeplay"));
  EXPECT_FALSE(isSystemFolder("/usrx/share/floeplay"));
  EXPECT_FALSE(isSystemFolder("/home/u/floeplay"));
  EXPECT_FALSE(isSystemFolder("/"));
  // A link into /usr is the folder it leads to.
  const fs::path root = makeTempFolder();
  fs::create_directory_symlink("/usr/share", root / "share");
  EXPECT_TRUE(isSystemFolder((root / "share").string()));
  EXPECT_FALSE(isSystemFolder(root.string()));
  fs::remove_all(root);
}

// The whole rule in the process, with the store and the config folder in a temporary home.
class ProgramFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = makeTempFolder();
    old_ = fs::current_path();
    const char* x = std::getenv("XDG_CONFIG_HOME");
    hadConfig_ = x != nullptr;
    if (x) oldConfig_ = x;
    ::setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
    store::keyStore().close();  // reopened under the temporary config folder
  }
  void TearDown() override {
    fs::current_path(old_);
    store::keyStore().close();
    if (hadConfig_)
      ::setenv("XDG_CONFIG_HOME", oldConfig_.c_str(), 1);
    else
      ::unsetenv("XDG_CONFIG_HOME");
    std::error_code ec;
    fs::permissions(root_ / "prefix" / "share" / "floeplay", fs::perms::owner_all, ec);
    fs::remove_all(root_);
    options() = Options{};
  }
  // Saves options with a distinctive width through the program's own path, then loads them back.
  int saveAndReload() {
    options().screenWidth = 1024;
    options().screenHeight = 768;
    EXPECT_TRUE(prepareOptionsFolder());
    saveOptions(optionsPath());
    loadOptions(optionsPath());
    return options().screenWidth;
  }
  fs::path root_, old_;
  bool hadConfig_ = false;
  std::string oldConfig_;
};

TEST_F(ProgramFolder, WritableStoredFolderKeepsOptionsBesideTheMedia) {
  const fs::path media = root_ / "media";
  fs::create_directories(media);
  ASSERT_TRUE(setInstallFolder(media.string()));
  enterProgramFolder((root_ / "bin" / "floeplay").string(), "");
  EXPECT_EQ(fs::current_path(), media);
  EXPECT_STREQ(optionsPath(), "options.dat");
  EXPECT_EQ(saveAndReload(), 1024);
  EXPECT_TRUE(fs::exists(media / "options.dat"));
  EXPECT_FALSE(fs::exists(root_ / "config" / "floeplay" / "options.dat"));
}

TEST_F(ProgramFolder, MissingStoredValueEntersTheInstalledFolder) {
  const fs::path installed = root_ / "prefix" / "share" / "floeplay";
  fs::create_directories(installed);
  fs::create_directories(root_ / "prefix" / "bin");
  enterProgramFolder((root_ / "prefix" / "bin" / "floeplay").string(), "");
  EXPECT_EQ(fs::current_path(), installed);
  // A per-user installation (writable): the options stay in it.
  EXPECT_STREQ(optionsPath(), "options.dat");
}

TEST_F(ProgramFolder, ASystemFolderIsNeverWrittenEvenWhenWritable) {
  // /usr/share is there on every system; as root it is writable, and still the options go to the config folder.
  ASSERT_TRUE(setInstallFolder("/usr/share"));
  enterProgramFolder((root_ / "bin" / "floeplay").string(), "");
  EXPECT_EQ(fs::current_path(), fs::path("/usr/share"));
  EXPECT_EQ(fs::path(optionsPath()), root_ / "config" / "floeplay" / "options.dat");
}

TEST_F(ProgramFolder, ReadOnlyInstalledFolderKeepsOptionsInTheConfigFolder) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  const fs::path installed = root_ / "prefix" / "share" / "floeplay";
  fs::create_directories(installed);
  fs::permissions(installed, fs::perms::owner_read | fs::perms::owner_exec);
  enterProgramFolder((root_ / "prefix" / "bin" / "floeplay").string(), "");
  EXPECT_EQ(fs::current_path(), installed);
  const fs::path config = root_ / "config" / "floeplay";
  EXPECT_EQ(fs::path(optionsPath()), config / "options.dat");
  fs::remove_all(config);  // the store made it; the first save makes it again
  EXPECT_EQ(saveAndReload(), 1024);
  Options saved;
  EXPECT_EQ(OptionsFile().read((config / "options.dat").string(), saved), OptionsReadResult::Ok);
  EXPECT_EQ(saved.screenWidth, 1024);
  EXPECT_FALSE(fs::exists(installed / "options.dat"));
}

}  // namespace
}  // namespace floeplay
