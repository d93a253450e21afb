/*
 * Checks the settings dialog's logic without opening a window. An Options object goes in,
 * initialState() turns it into button and switch states, and accept() writes a dialog state back
 * into the same object. The model stays bound to the Options it was built with, so the tests look
 * at that object afterwards. The last test also sends the result through OptionsFile and builds a
 * second model from what was read.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "app/SettingsDialogModel.h"
#include "app/options/OptionsFile.h"

namespace floeplay {
namespace {

// An index of -1 leaves no button checked. There is no upper check, so the index must lie within
// resolutionChecked.
dialog::SettingsDialogState checkedAt(int index, bool sound, bool music) {
  dialog::SettingsDialogState s;
  if (index >= 0) s.resolutionChecked[index] = true;
  s.soundOn = sound;
  s.musicOn = music;
  return s;
}

TEST(SettingsDialogModel, InitialStateFollowsTheOptions) {
  struct Case {
    int32_t width, height, soundOn, musicOn;
    int expectedButton;  // -1: none
  };
  // Flags of 5 and -1 count as on because only zero means off. Widths 1152 and 1600 match no
  // button.
  const Case cases[] = {
      {640, 480, 1, 1, 0},    {800, 600, 0, 1, 1},   {1024, 1, 1, 0, 2},  // only the width is compared
      {1280, 1024, 5, -1, 3}, {1650, 1280, 0, 0, 4}, {1152, 864, 1, 1, -1}, {1600, 1200, 1, 1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    Options o;
    o.screenWidth = c.width;
    o.screenHeight = c.height;
    o.soundOn = c.soundOn;
    o.musicOn = c.musicOn;
    const dialog::SettingsDialogState s = SettingsDialogModel(o).initialState();
    // Only the button array is compared here, so the two false arguments have no effect.
    EXPECT_EQ(s.resolutionChecked, checkedAt(c.expectedButton, false, false).resolutionChecked);
    EXPECT_EQ(s.soundOn, c.soundOn != 0);
    EXPECT_EQ(s.musicOn, c.musicOn != 0);
  }
}

TEST(SettingsDialogModel, OkStoresSizesFromTheTableAndFlagsAsOneOrZero) {
  for (size_t i = 0; i < kResolutionChoices.size(); ++i) {
    SCOPED_TRACE(kResolutionChoices[i].text);
    Options o;
    // Starting at 7 shows that accept() writes a plain 1 and does not keep an old nonzero value.
    o.soundOn = 7;
    o.brightness = 3;
    SettingsDialogModel(o).accept(checkedAt(static_cast<int>(i), true, false));
    EXPECT_EQ(o.screenWidth, kResolutionChoices[i].screenWidth);
    EXPECT_EQ(o.screenHeight, kResolutionChoices[i].screenHeight);
    EXPECT_EQ(o.soundOn, 1);
    EXPECT_EQ(o.musicOn, 0);
    EXPECT_EQ(o.brightness, 3);  // no control touches it
  }
  // The loop compares against the table itself and would pass with other sizes in it, so the fifth
  // entry is pinned with literals.
  EXPECT_EQ(kResolutionChoices[4].screenWidth, 1650);
  EXPECT_EQ(kResolutionChoices[4].screenHeight, 1280);
  EXPECT_EQ(kResolutionChoices[4].text, "1650x1280");
}

TEST(SettingsDialogModel, UnlistedWidthOpensWithNoButtonAndOkKeepsIt) {
  Options o;
  o.screenWidth = 1152;
  o.screenHeight = 864;
  SettingsDialogModel model(o);
  const dialog::SettingsDialogState s = model.initialState();
  for (bool b : s.resolutionChecked) EXPECT_FALSE(b);
  // No button is checked in this state, so accept() has no size to store and must leave both
  // fields alone.
  model.accept(s);
  EXPECT_EQ(o.screenWidth, 1152);
  EXPECT_EQ(o.screenHeight, 864);
}

TEST(SettingsDialogModel, Choosing1650x1280SurvivesTheFileAndIsCheckedOnReopening) {
  // The process id in the name keeps test processes running at the same time from sharing a file.
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("floeplay-dialog-" + std::to_string(::getpid()) + ".dat");
  Options first;
  SettingsDialogModel(first).accept(checkedAt(4, true, true));
  ASSERT_TRUE(OptionsFile().write(path.string(), first));

  // A second object, so the sizes come from the file and not from the one accept() filled.
  Options reopened;
  ASSERT_EQ(OptionsFile().read(path.string(), reopened), OptionsReadResult::Ok);
  std::filesystem::remove(path);
  EXPECT_EQ(reopened.screenWidth, 1650);
  EXPECT_EQ(reopened.screenHeight, 1280);
  EXPECT_EQ(SettingsDialogModel(reopened).initialState().resolutionChecked, checkedAt(4, true, true).resolutionChecked);
}

}  // namespace
}  // namespace floeplay
