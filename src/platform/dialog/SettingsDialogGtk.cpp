// The settings dialog's GTK part, in floeplay-gtk.so: five resolution radio buttons in a frame "Resolution",
// "Sound On", "Music On", "Visit Site" and "OK".
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <limits>

#include "platform/gtk/ModuleParts.h"

namespace floeplay::gtkmodule::parts {

namespace {

constexpr const char* kTitle = "Floeplay Screensaver";

// One lives on runDialog's stack for the length of one dialog. Its address is both the data of the
// signal handlers and the opaque view given to the hook, so it must not be moved or used after
// runDialog returns.
struct Controls {
  GtkWidget* dialog = nullptr;
  GtkWidget* resolution[kDialogResolutionCount]{};
  GtkWidget* noResolution = nullptr;  // hidden member of the radio group: checked when no size matches
  GtkWidget* sound = nullptr;
  GtkWidget* music = nullptr;
  GtkWidget* visit = nullptr;
  uint64_t ownerId = 0;
  const DialogRequestC* request = nullptr;
};

bool isChecked(GtkWidget* w) {
  return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(w)) == TRUE;
}
void setChecked(GtkWidget* w, bool on) {
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(w), on ? TRUE : FALSE);
}

// The id of the window the window manager calls active, 0 when it names none.
uint64_t activeWindowId(Display* xdisplay) {
  // True asks only for an atom that already exists. None therefore means that no client on this
  // display has ever named the property, and there is nothing to read.
  const Atom active = XInternAtom(xdisplay, "_NET_ACTIVE_WINDOW", True);
  if (active == None) return 0;
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  uint64_t id = 0;
  // Reads one 32-bit item. Xlib hands back format 32 data as an array of unsigned long, even where
  // that is 64 bits wide, which is why the value is read through that type below.
  if (XGetWindowProperty(xdisplay, DefaultRootWindow(xdisplay), active, 0, 1, False, XA_WINDOW, &type, &format, &count,
                         &after, &data) == Success &&
      data && type == XA_WINDOW && format == 32 && count == 1) {
    id = *reinterpret_cast<unsigned long*>(data);
  }
  if (data) XFree(data);
  return id;
}

// Makes the realized dialog transient for the owner when it names a live X11 window; anything else is ignored.
// X errors (a window that vanished, a bad id) are trapped so they cannot end the process.
uint64_t attachOwner(GtkWidget* dialog, int ownerKind, int64_t ownerWindowId) {
  GdkDisplay* display = gtk_widget_get_display(dialog);
  GdkWindow* own = gtk_widget_get_window(dialog);
  // The dialog has a GdkWindow only once it is realized. On a display that is not X11, such as
  // Wayland, the X calls below would be invalid, so the answer is 0.
  if ((ownerKind != kOwnerForeground && ownerKind != kOwnerWindowId) || !own || !GDK_IS_X11_DISPLAY(display)) return 0;

  gdk_x11_display_error_trap_push(display);
  uint64_t id = 0;
  if (ownerKind == kOwnerWindowId) {
    // X11 ids fit in 32 bits: 4294967295 still passes, while 4294967296, 0 and negative numbers
    // leave id at 0 and the dialog without an owner.
    if (ownerWindowId > 0 && ownerWindowId <= std::numeric_limits<uint32_t>::max())
      id = static_cast<uint64_t>(ownerWindowId);
  } else {
    id = activeWindowId(GDK_DISPLAY_XDISPLAY(display));
  }
  GdkWindow* parent = id ? gdk_x11_window_foreign_new_for_display(display, static_cast<Window>(id)) : nullptr;
  if (parent) gdk_window_set_transient_for(own, parent);
  // Popping the trap waits for the server to answer the requests made since the push, so a late
  // error about the parent is counted here and not raised afterwards.
  const bool failed = gdk_x11_display_error_trap_pop(display) != 0;
  if (parent) g_object_unref(parent);
  // The id is reported only when the window was found and no request failed, so ownerId never
  // names an owner that was refused.
  return parent && !failed ? id : 0;
}

void onVisitSite(GtkButton*, gpointer data) {
  auto* c = static_cast<Controls*>(data);
  if (c->request->onVisitSite) c->request->onVisitSite(c->request->context, GTK_WINDOW(c->dialog));
}

void onOk(GtkButton*, gpointer dialog) {
  gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
}

// Removes itself after one run, so one mapping of the dialog calls the hook once.
gboolean runHook(gpointer data) {
  auto* c = static_cast<Controls*>(data);
  if (c->request->onShown) c->request->onShown(c->request->context, c);
  return G_SOURCE_REMOVE;
}

// The map signal comes while gtk_dialog_run is still showing the dialog. Waiting for an idle
// moment runs the hook inside the dialog's own loop, where a response it sends, such as OK, can
// end that loop.
void onMapped(GtkWidget*, gpointer data) {
  g_idle_add(runHook, data);
}

// Creates the widgets but leaves the dialog itself hidden. The handlers keep the address of c, so
// the caller's object has to outlive the dialog.
void build(Controls& c, const char* const (&labels)[kDialogResolutionCount], bool visitSiteShown) {
  c.dialog = gtk_dialog_new();
  GtkWindow* window = GTK_WINDOW(c.dialog);
  gtk_window_set_title(window, kTitle);
  gtk_window_set_modal(window, TRUE);
  gtk_window_set_resizable(window, FALSE);
  gtk_window_set_position(window, GTK_WIN_POS_CENTER);

  GtkWidget* content = gtk_dialog_get_content_area(GTK_DIALOG(c.dialog));
  GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  gtk_container_set_border_width(GTK_CONTAINER(row), 10);
  gtk_box_pack_start(GTK_BOX(content), row, TRUE, TRUE, 0);

  GtkWidget* frame = gtk_frame_new("Resolution");
  gtk_box_pack_start(GTK_BOX(row), frame, TRUE, TRUE, 0);
  GtkWidget* radios = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  gtk_container_set_border_width(GTK_CONTAINER(radios), 6);
  gtk_container_add(GTK_CONTAINER(frame), radios);
  // A GTK radio button can't be switched off by itself, only by checking another in its group.
  // This extra member makes "none of the five" a state the group can hold.
  c.noResolution = gtk_radio_button_new(nullptr);
  for (int i = 0; i < kDialogResolutionCount; ++i) {
    c.resolution[i] = gtk_radio_button_new_with_label_from_widget(GTK_RADIO_BUTTON(c.noResolution), labels[i]);
    gtk_box_pack_start(GTK_BOX(radios), c.resolution[i], FALSE, FALSE, 0);
  }
  // Owned by the dialog so it is freed with it, but never shown.
  g_object_ref_sink(c.noResolution);
  // It is packed in no container, so nothing else would own it. The reference taken above passes
  // to the dialog, which drops it when it is finalized.
  g_object_set_data_full(G_OBJECT(c.dialog), "floeplay-no-resolution", c.noResolution, g_object_unref);

  GtkWidget* side = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_box_pack_start(GTK_BOX(row), side, FALSE, FALSE, 0);
  c.sound = gtk_check_button_new_with_label("Sound On");
  c.music = gtk_check_button_new_with_label("Music On");
  GtkWidget* visit = c.visit = gtk_button_new_with_label("Visit Site");
  GtkWidget* ok = gtk_button_new_with_label("OK");
  gtk_box_pack_start(GTK_BOX(side), c.sound, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(side), c.music, FALSE, FALSE, 0);
  // Packing from the end fills upwards: OK goes in first and sits at the bottom, with "Visit Site"
  // above it.
  gtk_box_pack_end(GTK_BOX(side), ok, FALSE, FALSE, 0);
  gtk_box_pack_end(GTK_BOX(side), visit, FALSE, FALSE, 0);
  gtk_widget_set_can_default(ok, TRUE);
  g_signal_connect(visit, "clicked", G_CALLBACK(onVisitSite), &c);
  g_signal_connect(ok, "clicked", G_CALLBACK(onOk), c.dialog);
  // Shows the row's children only; the dialog waits for gtk_dialog_run. Hiding the button has to
  // come after this call, which would show it again.
  gtk_widget_show_all(row);
  if (!visitSiteShown) gtk_widget_hide(visit);  // no site to visit
  gtk_widget_grab_default(ok);
}

// Checks the hidden button first, then the first resolution that is set, which switches the hidden
// one off. With entries 2 and 4 set, only 2 ends up checked; with none set, the hidden button
// stays on.
void show(Controls& c, const DialogStateC& s) {
  setChecked(c.noResolution, true);
  for (int i = 0; i < kDialogResolutionCount; ++i)
    if (s.resolutionChecked[i]) {
      setChecked(c.resolution[i], true);
      break;
    }
  setChecked(c.sound, s.soundOn);
  setChecked(c.music, s.musicOn);
}

// When the hidden button is the checked one, all the resolution entries come back 0.
DialogStateC read(const Controls& c) {
  DialogStateC s{};
  for (int i = 0; i < kDialogResolutionCount; ++i) s.resolutionChecked[i] = isChecked(c.resolution[i]);
  s.soundOn = isChecked(c.sound);
  s.musicOn = isChecked(c.music);
  return s;
}

Controls& controlsOf(void* view) {
  return *static_cast<Controls*>(view);
}
const Controls& controlsOf(const void* view) {
  return *static_cast<const Controls*>(view);
}

}  // namespace

// An index outside 0 to 4 is ignored and leaves the present choice alone.
void dialogCheckResolution(void* view, int index) {
  if (index >= 0 && index < kDialogResolutionCount) setChecked(controlsOf(view).resolution[index], true);
}
void dialogSetSoundOn(void* view, int on) {
  setChecked(controlsOf(view).sound, on != 0);
}
void dialogSetMusicOn(void* view, int on) {
  setChecked(controlsOf(view).music, on != 0);
}
void dialogPressVisitSite(void* view) {
  // Emits the button's own "clicked" signal, so onVisitSite runs just as for a real press.
  gtk_button_clicked(GTK_BUTTON(controlsOf(view).visit));
}
void dialogPressOk(void* view) {
  gtk_dialog_response(GTK_DIALOG(controlsOf(view).dialog), GTK_RESPONSE_OK);
}
void dialogPressEscape(void* view) {
  // What GtkDialog does on Escape: the "close" key binding, which answers as the close box does.
  g_signal_emit_by_name(controlsOf(view).dialog, "close");
}
void dialogShownState(const void* view, DialogStateC* state) {
  *state = read(controlsOf(view));
}
uint64_t dialogOwnerWindowId(const void* view) {
  return controlsOf(view).ownerId;
}
int dialogVisitSiteShown(const void* view) {
  return gtk_widget_get_visible(controlsOf(view).visit) ? 1 : 0;
}

// Returns 0 when GTK can't open a display, with result and accepted left untouched; otherwise it
// blocks until the dialog closes, fills both and returns 1.
int runDialog(const DialogRequestC* request, DialogStateC* result, int* accepted) {
  if (!gtk_init_check(nullptr, nullptr)) return 0;
  Controls c;
  c.request = request;
  build(c, request->resolutionLabels, request->visitSiteShown != 0);
  show(c, request->initial);

  // Realizing creates the X window without showing it, so the owner is already set when the window
  // manager first sees the dialog.
  gtk_widget_realize(c.dialog);
  c.ownerId = attachOwner(c.dialog, request->ownerKind, request->ownerWindowId);
  if (request->onShown) g_signal_connect(c.dialog, "map", G_CALLBACK(onMapped), &c);

  // Any response but OK, including the close box and Escape, counts as not accepted. The state is
  // read in either case, and before the destroy below, while the widgets still exist.
  const gint response = gtk_dialog_run(GTK_DIALOG(c.dialog));
  *accepted = response == GTK_RESPONSE_OK ? 1 : 0;
  *result = read(c);
  // No loop of this function runs after this, so the pending events are worked off here to let the
  // window leave the screen before the caller goes on.
  gtk_widget_destroy(c.dialog);
  while (gtk_events_pending()) gtk_main_iteration();
  return 1;
}

}  // namespace floeplay::gtkmodule::parts
