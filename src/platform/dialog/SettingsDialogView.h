// The GTK 3 settings dialog: five resolution radio buttons in a frame "Resolution", "Sound On", "Music On",
// "Visit Site" and "OK". It only shows states and hands back the chosen ones; what they mean lives in the app.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>

namespace floeplay::dialog {

constexpr int kResolutionButtonCount = 5;

struct SettingsDialogState {
  std::array<bool, kResolutionButtonCount> resolutionChecked{};  // at most one is set; none is allowed
  bool soundOn = false;
  bool musicOn = false;
};

enum class OwnerKind {
  Centred,     // no owner: centred on the screen
  Foreground,  // the window that is active now, if the window manager says which
  WindowId,    // an X11 window id
};

struct DialogOwner {
  OwnerKind kind = OwnerKind::Centred;
  int64_t windowId = 0;  // for OwnerKind::WindowId; ids that are not a live X11 window are ignored quietly
};

struct SettingsDialogResult {
  bool accepted = false;  // OK pressed; false for the close box, Escape, or no display
  SettingsDialogState state;
};

// Drives the live dialog from a test: handed to the hook once the dialog is on screen.
class SettingsDialogDriver {
 public:
  struct Controls;
  explicit SettingsDialogDriver(Controls& controls) : controls_(controls) {}

  void checkResolution(int index);  // 0..4
  void setSoundOn(bool on);
  void setMusicOn(bool on);
  void pressVisitSite();
  void pressOk();
  void pressEscape();
  SettingsDialogState shownState() const;
  // The X11 window the dialog was made transient for, 0 when none.
  uint64_t ownerWindowId() const;
  // "Visit Site" is shown only when the build has a site to open.
  bool visitSiteShown() const;

 private:
  Controls& controls_;
};

// The web page "Visit Site" opens, a setting of the build; empty when it has none.
std::string_view siteAddress();

using SettingsDialogHook = std::function<void(SettingsDialogDriver&)>;

// Shows the modal dialog and returns when it is closed. `onShown` (tests only) runs once the dialog is mapped.
SettingsDialogResult runSettingsDialog(const SettingsDialogState& initial,
                                       const std::array<std::string_view, kResolutionButtonCount>& resolutionLabels,
                                       const DialogOwner& owner, const SettingsDialogHook& onShown = {});

}  // namespace floeplay::dialog
