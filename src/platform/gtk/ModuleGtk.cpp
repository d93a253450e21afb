// The one symbol floeplay-gtk.so exports: its table.
#include "platform/gtk/ModuleParts.h"

namespace floeplay::gtkmodule {
namespace {

// Entries fill Table's fields by position: swapping two functions of the same signature, such as
// dialogPressOk and dialogPressEscape, still compiles but makes each call reach the other.
constexpr Table kTable{
    kTableVersion,
    sizeof(Table),
    parts::messageBox,
    parts::openUri,
    parts::runDialog,
    parts::dialogCheckResolution,
    parts::dialogSetSoundOn,
    parts::dialogSetMusicOn,
    parts::dialogPressVisitSite,
    parts::dialogPressOk,
    parts::dialogPressEscape,
    parts::dialogShownState,
    parts::dialogOwnerWindowId,
    parts::dialogVisitSiteShown,
};

}  // namespace
}  // namespace floeplay::gtkmodule

// C linkage keeps the symbol name unmangled; the pointer is to static data, valid only while the
// module stays loaded.
extern "C" __attribute__((visibility("default"))) const floeplay::gtkmodule::Table* floeplay_gtk_table(void) {
  return &floeplay::gtkmodule::kTable;
}
