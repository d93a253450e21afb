/*
 * Checks how the music's soundfont is chosen from an environment value and the files present, and
 * what the message says when none can be used. The file check is passed in as a function, so the
 * choice is tested against made-up sets of files and does not depend on what the machine has
 * installed.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "audio/Soundfont.h"

namespace floeplay {
namespace {

// What each installation of a General MIDI soundfont package leaves on disk, and which file the music takes.
TEST(Soundfont, TheChoiceFollowsTheEnvironmentThenTheSystemsSoundfonts) {
  const std::string sf2 = "/usr/share/sounds/sf2/default-GM.sf2", sf3 = "/usr/share/sounds/sf3/default-GM.sf3";
  struct Case {
    const char* name;
    const char* env;
    std::set<std::string> files;
    std::string want;
    // Tells an explicit choice from a found one. It is true for a path that does not exist as
    // well, because a set variable is taken without looking at the files.
    bool fromEnvironment;
  } cases[] = {
      {"fluid-soundfont-gm or timgm6mb-soundfont", nullptr, {sf2}, sf2, false},
      {"musescore-general-soundfont alone", nullptr, {sf3}, sf3, false},
      {"both: the SoundFont 2 one first", nullptr, {sf2, sf3}, sf2, false},
      {"none", nullptr, {}, "", false},
      {"an empty variable counts as unset", "", {sf3}, sf3, false},
      {"the variable wins, even when it names nothing", "/nonexistent/none.sf2", {sf2}, "/nonexistent/none.sf2", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SoundfontChoice got = chooseSoundfont(c.env, [&](const std::string& p) { return c.files.count(p) > 0; });
    EXPECT_EQ(got.path, c.want);
    EXPECT_EQ(got.fromEnvironment, c.fromEnvironment);
  }
}

TEST(Soundfont, TheMessageNamesWhatWasTriedAndThatTheMusicIsOff) {
  // The pair is the path and whether it came from the environment; with true, the message must
  // name the variable beside the path.
  const std::string env = noSoundfontMessage({"/tmp/wrong.sf2", true});
  EXPECT_NE(env.find("/tmp/wrong.sf2 (FLOEPLAY_SOUNDFONT)"), std::string::npos) << env;
  EXPECT_NE(env.find("the music is off"), std::string::npos) << env;
  // With no path chosen there is nothing to quote, so the message lists both system locations in
  // the order they are tried.
  const std::string none = noSoundfontMessage({"", false});
  EXPECT_NE(none.find("/usr/share/sounds/sf2/default-GM.sf2 or /usr/share/sounds/sf3/default-GM.sf3"),
            std::string::npos)
      << none;
  EXPECT_NE(none.find("the music is off"), std::string::npos) << none;
  EXPECT_EQ(none.find('\n'), std::string::npos);  // one line
}

}  // namespace
}  // namespace floeplay
