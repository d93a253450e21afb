/*
 * Shows the settings in a modal GTK dialog and returns what the user left in it. runSettingsDialog
 * builds the widgets, fills them from the initial state, ties the window to its owner, and blocks
 * in gtk_dialog_run until a response arrives. The helpers and callbacks share one Controls, which
 * lives on that function's stack. A caller's hook, run from the main loop after the dialog is
 * mapped, works the same widgets through SettingsDialogDriver.
 */
#include "platform/dialog/SettingsDialogView.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <limits>
#include <string>

#include "platform/shell/Shell.h"

namespace floeplay::dialog {

constexpr const char* kTitle = "Floeplay Screensaver";
constexpr const char* kSiteUrl = FLOEPLAY_SITE_URL;

// The widget pointers are good only until runSettingsDialog destroys the dialog, which owns the
// widgets.
struct SettingsDialogDriver::Controls {
  GtkWidget* dialog = nullptr;
  std::array<GtkWidget*, kResolutionButtonCount> resolution{};
  GtkWidget* noResolution = nullptr;  // hidden member of the radio group: checked when no size matches
  GtkWidget* sound = nullptr;
  GtkWidget* music = nullptr;
  GtkWidget* visit = nullptr;
  // The X11 window the dialog was made transient for, 0 when there is none.
  uint64_t ownerId = 0;
  SettingsDialogHook onShown;
};

namespace {

bool isChecked(GtkWidget* w) {
  return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(w)) == TRUE;
}
void setChecked(GtkWidget* w, bool on) {
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(w), on ? TRUE : FALSE);
}

// The id of the window the window manager calls active, 0 when it names none.
uint64_t activeWindowId(Display* xdisplay) {
  // With True the atom is looked up, not created; None means nobody on this display has ever named
  // the property.
  const Atom active = XInternAtom(xdisplay, "_NET_ACTIVE_WINDOW", True);
  if (active == None) return 0;
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  uint64_t id = 0;
  if (XGetWindowProperty(xdisplay, DefaultRootWindow(xdisplay), active, 0, 1, False, XA_WINDOW, &type, &format, &count,
                         &after, &data) == Success &&
      data && type == XA_WINDOW && format == 32 && count == 1) {
    // Xlib returns format 32 items as longs, even where a long has 64 bits, so the data must be
    // read through that type.
    id = *reinterpret_cast<unsigned long*>(data);
  }
  // Outside the check above, because data of an unexpected shape still has to be freed.
  if (data) XFree(data);
  return id;
}

// Makes the realized dialog transient for the owner when it names a live X11 window; anything else is ignored.
// X errors (a window that vanished, a bad id) are trapped so they cannot end the process.
uint64_t attachOwner(GtkWidget* dialog, const DialogOwner& owner) {
  GdkDisplay* display = gtk_widget_get_display(dialog);
  GdkWindow* own = gtk_widget_get_window(dialog);
  // An unrealized dialog has no GdkWindow to carry the hint, and a display other than X11 has no
  // window ids to attach to.
  if (owner.kind == OwnerKind::Centred || !own || !GDK_IS_X11_DISPLAY(display)) return 0;

  // Every path from here must reach the pop, or the trap would stay in force and hide later
  // errors.
  gdk_x11_display_error_trap_push(display);
  uint64_t id = 0;
  if (owner.kind == OwnerKind::WindowId) {
    // X window ids fit in 32 bits. Zero or anything wider leaves id at 0, which means no owner.
    if (owner.windowId > 0 && owner.windowId <= std::numeric_limits<uint32_t>::max())
      id = static_cast<uint64_t>(owner.windowId);
  } else {
    id = activeWindowId(GDK_DISPLAY_XDISPLAY(display));
  }
  GdkWindow* parent = id ? gdk_x11_window_foreign_new_for_display(display, static_cast<Window>(id)) : nullptr;
  if (parent) gdk_window_set_transient_for(own, parent);
  // X reports errors late; the pop waits until those of the requests above are known, so a refused
  // hint is seen here.
  const bool failed = gdk_x11_display_error_trap_pop(display) != 0;
  if (parent) g_object_unref(parent);
  return parent && !failed ? id : 0;
}

void onVisitSite(GtkButton*, gpointer dialog) {
  (void)shell::openWebAddress(kSiteUrl, GTK_WINDOW(dialog));
}

// The button sits in the content area, not among the dialog's action widgets, so it has to send
// the response that ends gtk_dialog_run itself.
void onOk(GtkButton*, gpointer dialog) {
  gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
}

// Returning G_SOURCE_REMOVE makes the idle call run once for each time the dialog is mapped.
gboolean runHook(gpointer data) {
  auto* controls = static_cast<SettingsDialogDriver::Controls*>(data);
  if (controls->onShown) {
    SettingsDialogDriver driver(*controls);
    controls->onShown(driver);
  }
  return G_SOURCE_REMOVE;
}

// The dialog is mapped while gtk_dialog_run is still setting up. Waiting for an idle moment lets
// its loop start first, so that a response sent by the hook is not missed.
void onMapped(GtkWidget*, gpointer data) {
  g_idle_add(runHook, data);
}

void build(SettingsDialogDriver::Controls& c, const std::array<std::string_view, kResolutionButtonCount>& labels) {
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
  // Starts the radio group that the visible buttons join. A group cannot be cleared by unchecking
  // its active button, so "no size" needs a member of its own.
  c.noResolution = gtk_radio_button_new(nullptr);
  for (int i = 0; i < kResolutionButtonCount; ++i) {
    // A string_view need not end in a null byte, and GTK wants a C string.
    const std::string label(labels[i]);
    c.resolution[i] = gtk_radio_button_new_with_label_from_widget(GTK_RADIO_BUTTON(c.noResolution), label.c_str());
    gtk_box_pack_start(GTK_BOX(radios), c.resolution[i], FALSE, FALSE, 0);
  }
  // Owned by the dialog so it is freed with it, but never shown.
  g_object_ref_sink(c.noResolution);
  g_object_set_data_full(G_OBJECT(c.dialog), "floeplay-no-resolution", c.noResolution, g_object_unref);

  GtkWidget* side = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_box_pack_start(GTK_BOX(row), side, FALSE, FALSE, 0);
  c.sound = gtk_check_button_new_with_label("Sound On");
  c.music = gtk_check_button_new_with_label("Music On");
  GtkWidget* visit = c.visit = gtk_button_new_with_label("Visit Site");
  GtkWidget* ok = gtk_button_new_with_label("OK");
  gtk_box_pack_start(GTK_BOX(side), c.sound, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(side), c.music, FALSE, FALSE, 0);
  // pack_end fills from the bottom up: OK is lowest, with Visit Site above it.
  gtk_box_pack_end(GTK_BOX(side), ok, FALSE, FALSE, 0);
  gtk_box_pack_end(GTK_BOX(side), visit, FALSE, FALSE, 0);
  // Must come before gtk_widget_grab_default, which needs a widget that can be the default; Enter
  // then activates OK.
  gtk_widget_set_can_default(ok, TRUE);
  g_signal_connect(visit, "clicked", G_CALLBACK(onVisitSite), c.dialog);
  g_signal_connect(ok, "clicked", G_CALLBACK(onOk), c.dialog);
  // Shows the row, not the dialog, which stays hidden until gtk_dialog_run. The site button is
  // hidden only afterwards, since this call would show it again.
  gtk_widget_show_all(row);
  if (siteAddress().empty()) gtk_widget_hide(visit);  // no site to visit
  gtk_widget_grab_default(ok);
}

// The hidden button is checked first, so a state without a matching size shows no choice. If
// several sizes are marked, the lowest index wins.
void show(SettingsDialogDriver::Controls& c, const SettingsDialogState& s) {
  setChecked(c.noResolution, true);
  for (int i = 0; i < kResolutionButtonCount; ++i)
    if (s.resolutionChecked[i]) {
      setChecked(c.resolution[i], true);
      break;
    }
  setChecked(c.sound, s.soundOn);
  setChecked(c.music, s.musicOn);
}

// With the hidden button active, every resolutionChecked entry comes back false.
SettingsDialogState read(const SettingsDialogDriver::Controls& c) {
  SettingsDialogState s;
  for (int i = 0; i < kResolutionButtonCount; ++i) s.resolutionChecked[i] = isChecked(c.resolution[i]);
  s.soundOn = isChecked(c.sound);
  s.musicOn = isChecked(c.music);
  return s;
}

}  // namespace

// An index outside the buttons is ignored.
void SettingsDialogDriver::checkResolution(int index) {
  if (index >= 0 && index < kResolutionButtonCount) setChecked(controls_.resolution[index], true);
}
void SettingsDialogDriver::setSoundOn(bool on) {
  setChecked(controls_.sound, on);
}
void SettingsDialogDriver::setMusicOn(bool on) {
  setChecked(controls_.music, on);
}
// Emits the button's own clicked signal, so onVisitSite runs as it does for a user's press.
void SettingsDialogDriver::pressVisitSite() {
  gtk_button_clicked(GTK_BUTTON(controls_.visit));
}
void SettingsDialogDriver::pressOk() {
  gtk_dialog_response(GTK_DIALOG(controls_.dialog), GTK_RESPONSE_OK);
}
void SettingsDialogDriver::pressEscape() {
  // What GtkDialog does on Escape: the "close" key binding, which answers as the close box does.
  g_signal_emit_by_name(controls_.dialog, "close");
}
SettingsDialogState SettingsDialogDriver::shownState() const {
  return read(controls_);
}
uint64_t SettingsDialogDriver::ownerWindowId() const {
  return controls_.ownerId;
}
bool SettingsDialogDriver::visitSiteShown() const {
  return gtk_widget_get_visible(controls_.visit);
}

std::string_view siteAddress() {
  return kSiteUrl;
}

SettingsDialogResult runSettingsDialog(const SettingsDialogState& initial,
                                       const std::array<std::string_view, kResolutionButtonCount>& resolutionLabels,
                                       const DialogOwner& owner, const SettingsDialogHook& onShown) {
  SettingsDialogResult result;
  // Unlike gtk_init, this reports a missing display instead of ending the process; the caller then
  // gets the default result.
  if (!gtk_init_check(nullptr, nullptr)) {
    std::fprintf(stderr, "Floeplay: no display for the settings dialog\n");
    return result;
  }
  SettingsDialogDriver::Controls c;
  c.onShown = onShown;
  build(c, resolutionLabels);
  show(c, initial);

  // Creates the window without showing it. attachOwner needs it to exist, and the window manager
  // should find the owner hint already set when the dialog appears.
  gtk_widget_realize(c.dialog);
  c.ownerId = attachOwner(c.dialog, owner);
  // Connected before gtk_dialog_run, because that call maps the dialog.
  if (c.onShown) g_signal_connect(c.dialog, "map", G_CALLBACK(onMapped), &c);

  const gint response = gtk_dialog_run(GTK_DIALOG(c.dialog));
  // Escape and the close box give other responses, so accepted stays false, though the state is
  // still read.
  result.accepted = response == GTK_RESPONSE_OK;
  // Has to come before the destroy, which takes the widgets with it.
  result.state = read(c);
  // The loop that follows handles the events still waiting, so the window can leave the screen
  // before the caller goes on.
  gtk_widget_destroy(c.dialog);
  while (gtk_events_pending()) gtk_main_iteration();
  return result;
}

}  // namespace floeplay::dialog
