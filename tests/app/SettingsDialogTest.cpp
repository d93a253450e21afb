// The whole dialog path as the program runs it, on the real GTK dialog (the suite runs under Xvfb): options.dat
// in the current directory is read when the dialog opens and written on OK only.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "app/SettingsDialog.h"
#include "app/options/Options.h"
#include "app/options/OptionsFile.h"

namespace floeplay {
namespace {

namespace fs = std::filesystem;

// Gives each test an empty current directory of its own, because the dialog finds its options file
// by a relative name.
class InTempFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* d = std::getenv("DISPLAY");
    // The skip returns from SetUp with folder_ still empty. TearDown runs all the same and uses
    // that to tell that there is nothing to undo.
    if (!d || !d[0]) GTEST_SKIP() << "no display";
    std::string t = (fs::temp_directory_path() / "floeplay-dialog-XXXXXX").string();
    // mkdtemp writes the final name over the X characters, so it needs the string's own writable
    // buffer.
    folder_ = ::mkdtemp(t.data());
    old_ = fs::current_path();
    fs::current_path(folder_);
  }
  void TearDown() override {
    if (folder_.empty()) return;
    // Step out of the folder before it is deleted, so the process is not left in a directory that
    // no longer exists.
    fs::current_path(old_);
    fs::remove_all(folder_);
    // options() outlives the test, so values loaded by one dialog run are reset before the next
    // test.
    options() = Options{};
  }
  fs::path folder_, old_;
};

TEST_F(InTempFolder, Choosing1650x1280AndOkIsCheckedOnReopening) {
  // The callback drives the open dialog and has to close it. The result is 1 after OK and 0 after
  // Escape.
  EXPECT_EQ(runSettingsDialog({},
                              [](dialog::SettingsDialogDriver& d) {
                                d.checkResolution(4);
                                d.pressOk();
                              }),
            1);
  Options saved;
  ASSERT_EQ(OptionsFile().read(kOptionsFileName, saved), OptionsReadResult::Ok);
  EXPECT_EQ(saved.screenWidth, 1650);
  EXPECT_EQ(saved.screenHeight, 1280);

  dialog::SettingsDialogState reopened;
  EXPECT_EQ(runSettingsDialog({},
                              [&](dialog::SettingsDialogDriver& d) {
                                reopened = d.shownState();
                                d.pressEscape();
                              }),
            0);
  EXPECT_TRUE(reopened.resolutionChecked[4]);
  EXPECT_TRUE(reopened.soundOn);
  EXPECT_TRUE(reopened.musicOn);
}

TEST_F(InTempFolder, CancelWritesNothingAndAnUnlistedWidthSurvivesOk) {
  EXPECT_EQ(runSettingsDialog({},
                              [](dialog::SettingsDialogDriver& d) {
                                // Changing a button first gives the cancelled run a choice that
                                // could wrongly be saved.
                                d.checkResolution(0);
                                d.pressEscape();
                              }),
            0);
  EXPECT_FALSE(fs::exists(kOptionsFileName));

  // Neither this width nor the brightness can be entered in the dialog, so they survive only if OK
  // keeps what was read from the file.
  Options odd;
  odd.screenWidth = 1152;
  odd.screenHeight = 864;
  odd.brightness = 200;
  ASSERT_TRUE(OptionsFile().write(kOptionsFileName, odd));
  dialog::SettingsDialogState shown;
  runSettingsDialog({}, [&](dialog::SettingsDialogDriver& d) {
    shown = d.shownState();
    d.setSoundOn(false);
    d.pressOk();
  });
  for (bool b : shown.resolutionChecked) EXPECT_FALSE(b);
  Options saved;
  ASSERT_EQ(OptionsFile().read(kOptionsFileName, saved), OptionsReadResult::Ok);
  odd.soundOn = 0;
  // Comparing the whole struct shows that switching the sound off changed soundOn and no other
  // compared field.
  EXPECT_EQ(saved, odd);
}

}  // namespace
}  // namespace floeplay
