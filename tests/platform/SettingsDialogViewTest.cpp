// Opens the real GTK dialog (needs a display: the test suite runs under Xvfb) and drives it through the test hook.
#include <gtest/gtest.h>
// After gtest: Xlib defines None and friends as macros.
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <cstdlib>

#include "platform/dialog/SettingsDialogView.h"

namespace floeplay::dialog {
namespace {

const std::array<std::string_view, kResolutionButtonCount> kLabels{"640x480", "800x600", "1024x768", "1280x1024",
                                                                   "1650x1280"};

bool haveDisplay() {
  const char* d = std::getenv("DISPLAY");
  return d && d[0];
}

SettingsDialogState stateWith(int index, bool sound, bool music) {
  SettingsDialogState s;
  if (index >= 0) s.resolutionChecked[index] = true;
  s.soundOn = sound;
  s.musicOn = music;
  return s;
}

TEST(SettingsDialogView, ShowsTheGivenStatesAndReturnsTheChosenOnesOnOk) {
  if (!haveDisplay()) GTEST_SKIP() << "no display";
  SettingsDialogState shown;
  uint64_t owner = 1;
  const SettingsDialogResult r =
      runSettingsDialog(stateWith(1, true, false), kLabels, {}, [&](SettingsDialogDriver& d) {
        shown = d.shownState();
        owner = d.ownerWindowId();
        d.checkResolution(4);
        d.setMusicOn(true);
        d.setSoundOn(false);
        d.pressOk();
      });
  EXPECT_EQ(shown.resolutionChecked, stateWith(1, true, false).resolutionChecked);
  EXPECT_TRUE(shown.soundOn);
  EXPECT_FALSE(shown.musicOn);
  EXPECT_EQ(owner, 0u);
  EXPECT_TRUE(r.accepted);
  EXPECT_EQ(r.state.resolutionChecked, stateWith(4, false, true).resolutionChecked);
  EXPECT_FALSE(r.state.soundOn);
  EXPECT_TRUE(r.state.musicOn);
}

TEST(SettingsDialogView, NoMatchingSizeShowsNoButtonVisitSiteStaysAndEscapeCancels) {
  if (!haveDisplay()) GTEST_SKIP() << "no display";
  SettingsDialogState shown = stateWith(0, true, true);
  const SettingsDialogResult r =
      runSettingsDialog(stateWith(-1, false, true), kLabels, {}, [&](SettingsDialogDriver& d) {
        shown = d.shownState();
        d.checkResolution(2);
        EXPECT_EQ(d.visitSiteShown(), !siteAddress().empty());  // hidden when the build names no site
        d.pressVisitSite();  // no browser here: a warning at most, and the dialog stays open
        d.pressEscape();
      });
  EXPECT_EQ(shown.resolutionChecked, stateWith(-1, false, false).resolutionChecked);
  EXPECT_FALSE(r.accepted);
}

TEST(SettingsDialogView, BecomesTransientForALiveWindowAndIgnoresBadOwners) {
  if (!haveDisplay()) GTEST_SKIP() << "no display";
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
  GtkWidget* host = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_widget_realize(host);
  const uint64_t hostId = gdk_x11_window_get_xid(gtk_widget_get_window(host));

  struct Case {
    DialogOwner owner;
    uint64_t expected;
  };
  const Case cases[] = {
      {{OwnerKind::WindowId, static_cast<int64_t>(hostId)}, hostId},
      {{OwnerKind::WindowId, 0x7ffffff0}, 0},  // no such window
      {{OwnerKind::WindowId, 0}, 0},
      {{OwnerKind::WindowId, -1234}, 0},
      {{OwnerKind::WindowId, int64_t{1} << 40}, 0},  // wider than an X id
      {{OwnerKind::Foreground, 0}, 0},               // no window manager under Xvfb names an active window
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.owner.windowId);
    uint64_t owner = 1;
    const SettingsDialogResult r =
        runSettingsDialog(stateWith(0, true, true), kLabels, c.owner, [&](SettingsDialogDriver& d) {
          owner = d.ownerWindowId();
          d.pressEscape();
        });
    EXPECT_EQ(owner, c.expected);
    EXPECT_FALSE(r.accepted);
  }
  gtk_widget_destroy(host);
}

}  // namespace
}  // namespace floeplay::dialog
