// Inside floeplay-gtk.so only: the functions each GTK part gives the module's table.
#pragma once

#include "platform/gtk/GtkModule.h"

namespace floeplay::gtkmodule::parts {

// kTable stores the addresses of these functions without casts, so a signature changed here must
// change in Table's matching field too.
int messageBox(const char* title, const char* text, int isError);
int openUri(const char* uri, void* parentWindow);

int runDialog(const DialogRequestC* request, DialogStateC* result, int* accepted);
void dialogCheckResolution(void* view, int index);
void dialogSetSoundOn(void* view, int on);
void dialogSetMusicOn(void* view, int on);
void dialogPressVisitSite(void* view);
void dialogPressOk(void* view);
void dialogPressEscape(void* view);
// From here on the view is const, unlike in the calls above; the state goes back through the
// caller's pointer.
void dialogShownState(const void* view, DialogStateC* state);
uint64_t dialogOwnerWindowId(const void* view);
int dialogVisitSiteShown(const void* view);

}  // namespace floeplay::gtkmodule::parts
