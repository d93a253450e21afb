/*
 * Checks how a command line is turned into a run mode and a dialog owner, and how the text is
 * first rebuilt from argv. The first table gives whole command lines, program name included,
 * straight to parseCommandLine(). The second passes argument lists through commandText() and then
 * the parser, so the quoting of one must suit the other.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/CommandLine.h"

namespace floeplay {
namespace {

using dialog::OwnerKind;

// The first letter after at most one switch character decides the mode, in either case, and the
// rest of the word is ignored. For the c switch, colons and spaces are skipped before the number
// is read: "/C::: 77x" gives 77, stopping at the x. Text that is no number still means a window
// id, 0 in "/c:abc", while nothing at all after the switch means the foreground window.
TEST(CommandLine, SwitchTable) {
  struct Case {
    const char* text;
    RunMode mode;
    OwnerKind owner;
    // A value of -1 marks a number too large to store, for which just a lower bound is checked.
    int64_t windowId;
  };
  const Case cases[] = {
      {"floeplay", RunMode::Configure, OwnerKind::Centred, 0},
      {"floeplay   ", RunMode::Configure, OwnerKind::Centred, 0},
      {"", RunMode::Configure, OwnerKind::Centred, 0},
      {"floeplay /c:1234", RunMode::Configure, OwnerKind::WindowId, 1234},
      {"floeplay /c 1234", RunMode::Configure, OwnerKind::WindowId, 1234},
      {"floeplay /C::: 77x", RunMode::Configure, OwnerKind::WindowId, 77},
      {"floeplay /c:abc", RunMode::Configure, OwnerKind::WindowId, 0},
      {"floeplay /c", RunMode::Configure, OwnerKind::Foreground, 0},
      {"floeplay /c: ", RunMode::Configure, OwnerKind::Foreground, 0},
      {"floeplay -c:99999999999999999999999", RunMode::Configure, OwnerKind::WindowId, -1},  // saturates, checked below
      {"floeplay -S", RunMode::Screensaver, OwnerKind::Centred, 0},
      {"floeplay /s", RunMode::Screensaver, OwnerKind::Centred, 0},
      {"floeplay /Sxyz", RunMode::Screensaver, OwnerKind::Centred, 0},
      {"floeplay /Screen", RunMode::Screensaver, OwnerKind::Centred, 0},
      {"floeplay s", RunMode::Screensaver, OwnerKind::Centred, 0},
      {"floeplay /p 1234", RunMode::Preview, OwnerKind::Centred, 0},
      {"floeplay /l", RunMode::Preview, OwnerKind::Centred, 0},
      {"floeplay /a", RunMode::Password, OwnerKind::Centred, 0},
      {"floeplay /a:55", RunMode::Password, OwnerKind::Centred, 0},
      {"floeplay /x", RunMode::None, OwnerKind::Centred, 0},
      {"floeplay /", RunMode::None, OwnerKind::Centred, 0},
      {"floeplay -", RunMode::None, OwnerKind::Centred, 0},
      {"floeplay //s", RunMode::None, OwnerKind::Centred, 0},  // only one switch character is skipped
      {"\"/opt/Floe Play/floeplay\" /s", RunMode::Screensaver, OwnerKind::Centred, 0},
      {"\"/opt/Floe Play/floeplay\"", RunMode::Configure, OwnerKind::Centred, 0},
      {"\"/opt/Floe Play/floeplay", RunMode::Configure, OwnerKind::Centred, 0},  // unclosed quote
      {"/opt/Floe Play/floeplay /s", RunMode::Preview, OwnerKind::Centred, 0},   // unquoted: "Play/..." is the switch
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const CommandLine line = parseCommandLine(c.text);
    EXPECT_EQ(line.mode, c.mode);
    EXPECT_EQ(line.owner.kind, c.owner);
    if (c.windowId >= 0) {
      EXPECT_EQ(line.owner.windowId, c.windowId);
    } else {
      // The result must lie beyond the 32-bit range, which shows that a huge number neither wraps
      // round nor gets cut to 32 bits.
      EXPECT_GT(line.owner.windowId, int64_t{0xFFFFFFFF});
    }
  }
}

// The program name is quoted when it contains a space. An empty argument still brings its
// separating space, so {"floeplay", ""} becomes "floeplay " and parses as if no switch were given.
TEST(CommandLine, TextIsRebuiltFromArgvAsTheHostWouldPassIt) {
  struct Case {
    std::vector<const char*> argv;
    const char* text;
    RunMode mode;
  };
  const Case cases[] = {
      {{"floeplay"}, "floeplay", RunMode::Configure},
      {{"./build/floeplay", "/s"}, "./build/floeplay /s", RunMode::Screensaver},
      {{"/opt/Floe Play/floeplay", "/c", "1234"}, "\"/opt/Floe Play/floeplay\" /c 1234", RunMode::Configure},
      {{"floeplay", "/p", "42"}, "floeplay /p 42", RunMode::Preview},
      {{"floeplay", ""}, "floeplay ", RunMode::Configure},
      {{"", "/s"}, " /s", RunMode::Screensaver},
      {{}, "", RunMode::Configure},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The empty list passes a count of 0, so its data pointer must not be read.
    const std::string text = commandText(static_cast<int>(c.argv.size()), c.argv.data());
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(parseCommandLine(text).mode, c.mode);
  }
  // Unquoted, the "play" after the space would be taken for the switch and its p would select the
  // preview.
  const char* withOwner[] = {"/usr/games/floe play", "/c:1234"};
  const CommandLine line = parseCommandLine(commandText(2, withOwner));
  EXPECT_EQ(line.owner.kind, OwnerKind::WindowId);
  EXPECT_EQ(line.owner.windowId, 1234);
}

}  // namespace
}  // namespace floeplay
