// Where the GTK module is looked for, and the module this build loads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gtk/GtkModule.h"

namespace floeplay::gtkmodule {
namespace {

// Pins the search list as pure path text: the program's own folder comes first, then the installed
// folder, which is resolved relative to the program's folder. The vectors are compared whole, so
// order, count and duplicates all matter.
TEST(GtkModule, IsLookedForBesideTheProgramThenInTheInstalledFolderOnly) {
  struct Case {
    const char* executable;
    const char* installedFromBin;
    std::vector<std::string> expected;
  };
  // The ".." is folded away in the expected paths: /opt/fp/lib/floeplay joined with
  // ../lib/floeplay drops the last folder and gives /opt/fp/lib/lib/floeplay. An empty or "."
  // installed folder leaves a single candidate.
  const Case cases[] = {
      {"/usr/bin/floeplay", "../lib/floeplay", {"/usr/bin/floeplay-gtk.so", "/usr/lib/floeplay/floeplay-gtk.so"}},
      {"/home/u/src/build/floeplay",
       "../lib/floeplay",
       {"/home/u/src/build/floeplay-gtk.so", "/home/u/src/lib/floeplay/floeplay-gtk.so"}},
      {"/opt/fp/lib/floeplay/floeplay-capture",
       "../lib/floeplay",
       {"/opt/fp/lib/floeplay/floeplay-gtk.so", "/opt/fp/lib/lib/floeplay/floeplay-gtk.so"}},
      {"/usr/bin/floeplay", "", {"/usr/bin/floeplay-gtk.so"}},
      {"/usr/bin/floeplay", ".", {"/usr/bin/floeplay-gtk.so"}},  // the same place once
      // No absolute program path: nothing, never the current directory.
      {"floeplay", "../lib/floeplay", {}},
      {"./build/floeplay", "../lib/floeplay", {}},
      {"", "../lib/floeplay", {}},
  };
  for (const Case& c : cases) {
    // Names the failing row, since every case shares the one expectation below.
    SCOPED_TRACE(std::string(c.executable) + " with " + c.installedFromBin);
    EXPECT_EQ(candidatesFor(c.executable, c.installedFromBin), c.expected);
  }
}

TEST(GtkModule, TheBuildsModuleLoadsWithEveryEntryOfItsTable) {
  const Table* gtk = table();
  // Fatal on purpose, because the lines below dereference the table; the loader's message is
  // printed as the reason.
  ASSERT_NE(gtk, nullptr) << loadError();
  EXPECT_STREQ(loadError(), "");
  EXPECT_EQ(gtk->version, kTableVersion);
  // The entries are cast to one pointer type so that functions of different signatures fit in a
  // single array. The list is kept by hand, so an entry added to the table is checked only once it
  // is added here too.
  const void* entries[] = {reinterpret_cast<const void*>(gtk->messageBox),
                           reinterpret_cast<const void*>(gtk->openUri),
                           reinterpret_cast<const void*>(gtk->runDialog),
                           reinterpret_cast<const void*>(gtk->dialogCheckResolution),
                           reinterpret_cast<const void*>(gtk->dialogSetSoundOn),
                           reinterpret_cast<const void*>(gtk->dialogSetMusicOn),
                           reinterpret_cast<const void*>(gtk->dialogPressVisitSite),
                           reinterpret_cast<const void*>(gtk->dialogPressOk),
                           reinterpret_cast<const void*>(gtk->dialogPressEscape),
                           reinterpret_cast<const void*>(gtk->dialogShownState),
                           reinterpret_cast<const void*>(gtk->dialogOwnerWindowId),
                           reinterpret_cast<const void*>(gtk->dialogVisitSiteShown)};
  for (const void* entry : entries) EXPECT_NE(entry, nullptr);
}

}  // namespace
}  // namespace floeplay::gtkmodule
