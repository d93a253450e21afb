// The GTK parts of the platform (the settings dialog, the message box, opening a web address) live in a module of
// their own, floeplay-gtk.so, loaded on their first use: a screensaver run never maps GTK and the forty libraries
// beneath it. The program and the module meet only through the plain C table below.
//
// The module is loaded from a fixed place only: beside the running executable (the build tree, and
// floeplay-capture's installed folder), or the installed module folder reached from the executable's own folder
// (<prefix>/bin/../lib/floeplay). Never from the current directory or a search path the environment sets.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace floeplay::gtkmodule {

constexpr const char* kModuleFileName = "floeplay-gtk.so";
constexpr const char* kTableSymbol = "floeplay_gtk_table";
// Raised whenever the table below changes, so a module from another build is refused instead of misread.
constexpr uint32_t kTableVersion = 1;
constexpr int kDialogResolutionCount = 5;

extern "C" {

struct DialogStateC {
  unsigned char resolutionChecked[kDialogResolutionCount];
  unsigned char soundOn;
  unsigned char musicOn;
};

enum DialogOwnerC : int { kOwnerCentred = 0, kOwnerForeground = 1, kOwnerWindowId = 2 };

struct DialogRequestC {
  const char* resolutionLabels[kDialogResolutionCount];
  DialogStateC initial;
  int ownerKind;  // DialogOwnerC
  int64_t ownerWindowId;
  unsigned char visitSiteShown;
  void* context;  // handed back to both callbacks
  // Once the dialog is mapped, with the view to drive through the table's dialog* functions; may be null.
  void (*onShown)(void* context, void* view);
  // "Visit Site" pressed, with the dialog's GtkWindow as the browser's parent.
  void (*onVisitSite)(void* context, void* parentWindow);
};

struct Table {
  uint32_t version;  // kTableVersion
  uint32_t size;     // sizeof(Table)
  // A modal box; 0 when GTK cannot start (no display).
  int (*messageBox)(const char* title, const char* text, int isError);
  // The address as one URI for GIO's handler; 0 when nothing opened it (a warning says why).
  int (*openUri)(const char* uri, void* parentWindow);
  // Shows the modal dialog until it is closed: 1 and the chosen states in `result`, with `accepted` 1 for OK;
  // 0 when GTK cannot start.
  int (*runDialog)(const DialogRequestC* request, DialogStateC* result, int* accepted);
  void (*dialogCheckResolution)(void* view, int index);
  void (*dialogSetSoundOn)(void* view, int on);
  void (*dialogSetMusicOn)(void* view, int on);
  void (*dialogPressVisitSite)(void* view);
  void (*dialogPressOk)(void* view);
  void (*dialogPressEscape)(void* view);
  void (*dialogShownState)(const void* view, DialogStateC* state);
  uint64_t (*dialogOwnerWindowId)(const void* view);
  int (*dialogVisitSiteShown)(const void* view);
};

// The module's one exported symbol.
typedef const Table* (*TableFunction)(void);

}  // extern "C"

// The program's side. The module loaded on the first call (from any thread), null when it is missing, fails to
// load or is not this build's; it stays loaded to the end (GTK cannot be unloaded).
const Table* table();
// Why table() is null, for a message; empty while it is not.
const char* loadError();

// Where the module is looked for, in order, for the executable at `executable` (an absolute path with no symbolic
// links, as /proc/self/exe gives it): beside it, then `installedFromBin` (the installed module folder relative to
// the installed bin/) from its folder. Nothing when `executable` is not absolute.
std::vector<std::string> candidatesFor(const std::string& executable, std::string_view installedFromBin);

}  // namespace floeplay::gtkmodule
