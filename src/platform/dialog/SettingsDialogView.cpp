/*
 * Runs the settings dialog of the GTK module on behalf of C++ callers. runSettingsDialog turns the
 * state, labels and owner into a plain C request, blocks in the module's runDialog and converts
 * the answer back. While the dialog is open the module calls back with the request's context, a
 * Controls on runSettingsDialog's stack. onShownC stores the view there before it builds a driver,
 * and the driver's methods pass that view to the module's functions, so they work only from then
 * until the dialog closes.
 */
#include "platform/dialog/SettingsDialogView.h"

#include <cstdio>
#include <string>

#include "platform/gtk/GtkModule.h"
#include "platform/shell/Shell.h"

namespace floeplay::dialog {

// The loops here count with the first constant and the module's loops with the second, over the
// same arrays. A difference would leave entries unset or run past the end.
static_assert(kResolutionButtonCount == gtkmodule::kDialogResolutionCount);

constexpr const char* kSiteUrl = FLOEPLAY_SITE_URL;

// The dialog itself is in floeplay-gtk.so; the driver reaches its view through the module's table.
struct SettingsDialogDriver::Controls {
  const gtkmodule::Table* gtk = nullptr;
  void* view = nullptr;
  SettingsDialogHook onShown;
};

namespace {

gtkmodule::DialogStateC toC(const SettingsDialogState& s) {
  gtkmodule::DialogStateC c{};
  for (int i = 0; i < kResolutionButtonCount; ++i) c.resolutionChecked[i] = s.resolutionChecked[i] ? 1 : 0;
  c.soundOn = s.soundOn ? 1 : 0;
  c.musicOn = s.musicOn ? 1 : 0;
  return c;
}

SettingsDialogState fromC(const gtkmodule::DialogStateC& c) {
  SettingsDialogState s;
  for (int i = 0; i < kResolutionButtonCount; ++i) s.resolutionChecked[i] = c.resolutionChecked[i] != 0;
  s.soundOn = c.soundOn != 0;
  s.musicOn = c.musicOn != 0;
  return s;
}

// Centred, like a value outside the enumeration, leaves the switch and becomes kOwnerCentred.
int ownerKindC(OwnerKind kind) {
  switch (kind) {
    case OwnerKind::Foreground:
      return gtkmodule::kOwnerForeground;
    case OwnerKind::WindowId:
      return gtkmodule::kOwnerWindowId;
    case OwnerKind::Centred:
      break;
  }
  return gtkmodule::kOwnerCentred;
}

// The view has to be stored first, since each driver method passes it on. The driver is a local,
// so a hook must not keep a reference to it after returning.
void onShownC(void* context, void* view) {
  auto* controls = static_cast<SettingsDialogDriver::Controls*>(context);
  controls->view = view;
  SettingsDialogDriver driver(*controls);
  controls->onShown(driver);
}

void onVisitSiteC(void*, void* parentWindow) {
  (void)shell::openWebAddress(kSiteUrl, static_cast<GtkWindow*>(parentWindow));
}

}  // namespace

void SettingsDialogDriver::checkResolution(int index) {
  controls_.gtk->dialogCheckResolution(controls_.view, index);
}
void SettingsDialogDriver::setSoundOn(bool on) {
  controls_.gtk->dialogSetSoundOn(controls_.view, on ? 1 : 0);
}
void SettingsDialogDriver::setMusicOn(bool on) {
  controls_.gtk->dialogSetMusicOn(controls_.view, on ? 1 : 0);
}
void SettingsDialogDriver::pressVisitSite() {
  controls_.gtk->dialogPressVisitSite(controls_.view);
}
void SettingsDialogDriver::pressOk() {
  controls_.gtk->dialogPressOk(controls_.view);
}
void SettingsDialogDriver::pressEscape() {
  controls_.gtk->dialogPressEscape(controls_.view);
}
SettingsDialogState SettingsDialogDriver::shownState() const {
  gtkmodule::DialogStateC state{};
  controls_.gtk->dialogShownState(controls_.view, &state);
  return fromC(state);
}
uint64_t SettingsDialogDriver::ownerWindowId() const {
  return controls_.gtk->dialogOwnerWindowId(controls_.view);
}
bool SettingsDialogDriver::visitSiteShown() const {
  return controls_.gtk->dialogVisitSiteShown(controls_.view) != 0;
}

std::string_view siteAddress() {
  return kSiteUrl;
}

// If the module or the display is missing, the result is the default one: not accepted and with
// everything off, not a copy of initial. Callers need to look at accepted before using the state.
SettingsDialogResult runSettingsDialog(const SettingsDialogState& initial,
                                       const std::array<std::string_view, kResolutionButtonCount>& resolutionLabels,
                                       const DialogOwner& owner, const SettingsDialogHook& onShown) {
  SettingsDialogResult result;
  const gtkmodule::Table* gtk = gtkmodule::table();
  if (!gtk) {
    std::fprintf(stderr, "Floeplay: cannot show the settings dialog: %s\n", gtkmodule::loadError());
    return result;
  }
  SettingsDialogDriver::Controls controls;
  controls.gtk = gtk;
  controls.onShown = onShown;

  // A string_view need not end in a zero, which the C request requires, so the labels are copied.
  // The copies must live until runDialog returns because the request only points into them.
  std::array<std::string, kResolutionButtonCount> labels;
  gtkmodule::DialogRequestC request{};
  for (int i = 0; i < kResolutionButtonCount; ++i) {
    labels[i] = std::string(resolutionLabels[i]);
    request.resolutionLabels[i] = labels[i].c_str();
  }
  request.initial = toC(initial);
  request.ownerKind = ownerKindC(owner.kind);
  request.ownerWindowId = owner.windowId;
  request.visitSiteShown = siteAddress().empty() ? 0 : 1;
  request.context = &controls;
  // A null pointer tells the module not to connect its map handler; calling an empty std::function
  // would throw.
  request.onShown = onShown ? onShownC : nullptr;
  request.onVisitSite = onVisitSiteC;

  gtkmodule::DialogStateC chosen{};
  int accepted = 0;
  if (!gtk->runDialog(&request, &chosen, &accepted)) {
    std::fprintf(stderr, "Floeplay: no display for the settings dialog\n");
    return result;
  }
  // The state is filled in even after a cancel, with what the controls showed at closing.
  result.accepted = accepted != 0;
  result.state = fromC(chosen);
  return result;
}

}  // namespace floeplay::dialog
