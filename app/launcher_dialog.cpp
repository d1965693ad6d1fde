// The launcher dialog over GTK 3: layout, keyboard behaviour, the outcome, and taking GTK down again
// before the demo's window opens. Reading the size out of the text is launcher_parse's job.
#include "app/launcher_dialog.h"

#include "app/launcher_parse.h"
#include "app/logger.h"
#include "platform/fsys.h"

#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>

const char* const kResolutionChoices[kResolutionChoiceCount] = {
    "1280x720  (we render large pixels)",
    "1920x1080 (\"full\" HD)",
    "3840x2160 (the REAL experience)",
    "WxH (custom)",
};

static constexpr int kInitialChoice = 1;
static constexpr const char* kTitle = "MOKVART";
static constexpr const char* kPictureName = "launcher.bmp";
static constexpr const char* kSizeHint = "Type a size such as 1920x1080";

// The layout is kept in dialog units, the unit the dialog was designed in; GTK's widgets are roomier
// than the classic controls, so a unit becomes two pixels.
static constexpr int kPixelsPerDialogUnit = 2;

struct DialogRect {
    int x, y, width, height;
};

static constexpr DialogRect kDialogArea{0, 0, 229, 141};
static constexpr DialogRect kStartRect{81, 87, 67, 47};
static constexpr DialogRect kQuitRect{7, 87, 66, 47};
// The combo is placed by its text field alone; its drop-down list opens below it on demand.
static constexpr DialogRect kResolutionRect{7, 36, 139, 14};
static constexpr DialogRect kResolutionLabelRect{7, 24, 123, 9};
static constexpr DialogRect kFullscreenRect{7, 55, 48, 10};
static constexpr DialogRect kVsyncRect{7, 67, 147, 10};
static constexpr DialogRect kHeadingRect{7, 7, 215, 9};
static constexpr DialogRect kHintRect{7, 77, 147, 9};
static constexpr DialogRect kPictureRect{155, 7, 69, 126};

// The dialog's outcome, read once when it has closed.
static int32_t chosenWidth = 0;
static int32_t chosenHeight = 0;
static bool chosenFullscreen = false;
static bool chosenVsync = false;
static bool chosenRun = true;

struct LauncherDialog {
    GtkWidget* window = nullptr;
    GtkWidget* start = nullptr;
    GtkWidget* quit = nullptr;
    GtkWidget* resolution = nullptr;
    GtkWidget* fullscreen = nullptr;
    GtkWidget* vsync = nullptr;
    GtkWidget* hint = nullptr;
};

static int toPixels(int dialogUnits) {
    return dialogUnits * kPixelsPerDialogUnit;
}

static void place(GtkFixed* area, GtkWidget* widget, const DialogRect& rect) {
    gtk_widget_set_size_request(widget, toPixels(rect.width), toPixels(rect.height));
    gtk_fixed_put(area, widget, toPixels(rect.x), toPixels(rect.y));
}

static GtkWidget* makeLeftLabel(const char* text) {
    GtkWidget* label = gtk_label_new(text);
    gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
    gtk_label_set_line_wrap(GTK_LABEL(label), FALSE);
    return label;
}

// The picture ships as a BMP under the data root; the demo cannot go on without its data, so a missing
// or broken picture is fatal like any other data file.
static GdkPixbuf* loadLauncherPicture() {
    fsys::DataFile file(kPictureName);
    GError* error = nullptr;
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("bmp", &error);
    if (loader && gdk_pixbuf_loader_write(loader, file.bytes(), gsize(file.byteSize()), &error) &&
        gdk_pixbuf_loader_close(loader, &error)) {
        GdkPixbuf* picture = GDK_PIXBUF(g_object_ref(gdk_pixbuf_loader_get_pixbuf(loader)));
        g_object_unref(loader);
        return picture;
    }
    logger->error("Can't decode the launcher picture %s: %s", file.getPath().c_str(),
                  error ? error->message : "unknown error");
}

static GtkWidget* makePicture() {
    GdkPixbuf* pixbuf = loadLauncherPicture();
    GtkWidget* frame = gtk_frame_new(nullptr);
    gtk_frame_set_shadow_type(GTK_FRAME(frame), GTK_SHADOW_IN);
    gtk_container_add(GTK_CONTAINER(frame), gtk_image_new_from_pixbuf(pixbuf));
    g_object_unref(pixbuf);
    return frame;
}

static void startDemo(LauncherDialog& dialog) {
    gchar* text = gtk_combo_box_text_get_active_text(GTK_COMBO_BOX_TEXT(dialog.resolution));
    std::optional<Resolution> size = parseResolution(text ? text : "");
    g_free(text);
    if (!size) {
        // An unusable size would only fail later, in the window; the viewer can still fix it here, in
        // the field, whose text is selected on focus so typing replaces it.
        gtk_widget_show(dialog.hint);
        gtk_widget_grab_focus(dialog.resolution);
        return;
    }
    chosenWidth = size->width;
    chosenHeight = size->height;
    chosenFullscreen = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(dialog.fullscreen));
    chosenVsync = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(dialog.vsync));
    gtk_main_quit();
}

static void quitDemo(LauncherDialog& dialog) {
    chosenRun = false;
    gtk_main_quit();
}

static void onStartClicked(GtkButton*, gpointer dialog) {
    startDemo(*static_cast<LauncherDialog*>(dialog));
}
static void onQuitClicked(GtkButton*, gpointer dialog) {
    quitDemo(*static_cast<LauncherDialog*>(dialog));
}

static gboolean onDeleteEvent(GtkWidget*, GdkEvent*, gpointer dialog) {
    quitDemo(*static_cast<LauncherDialog*>(dialog));
    return TRUE;
}

// Tab walks the controls in the dialog's own order rather than GTK's on-screen order.
static void moveFocus(LauncherDialog& dialog, bool forward) {
    GtkWidget* order[] = {dialog.start, dialog.quit, dialog.resolution, dialog.fullscreen, dialog.vsync};
    const int count = int(sizeof order / sizeof order[0]);
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(dialog.window));
    int current = -1;
    for (int i = 0; i < count; ++i) {
        if (focus && (focus == order[i] || gtk_widget_is_ancestor(focus, order[i]))) current = i;
    }
    int next = current < 0 ? 0 : (current + (forward ? 1 : count - 1)) % count;
    gtk_widget_grab_focus(order[next]);
}

// Escape quits; Enter starts from any control except the quit button, which Enter presses instead, as a
// focused push button takes over the default.
static gboolean onKeyPress(GtkWidget*, GdkEventKey* event, gpointer data) {
    LauncherDialog& dialog = *static_cast<LauncherDialog*>(data);
    switch (event->keyval) {
    case GDK_KEY_Escape:
        quitDemo(dialog);
        return TRUE;
    case GDK_KEY_Tab:
        moveFocus(dialog, true);
        return TRUE;
    case GDK_KEY_ISO_Left_Tab:
        moveFocus(dialog, false);
        return TRUE;
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_ISO_Enter:
        if (gtk_window_get_focus(GTK_WINDOW(dialog.window)) == dialog.quit) return FALSE;
        startDemo(dialog);
        return TRUE;
    default:
        return FALSE;
    }
}

static void buildControls(LauncherDialog& dialog, GtkFixed* area) {
    dialog.start = gtk_button_new_with_label("M O K V A R T");
    dialog.quit = gtk_button_new_with_label("amateur");
    dialog.resolution = gtk_combo_box_text_new_with_entry();
    for (const char* choice : kResolutionChoices) {
        gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(dialog.resolution), choice);
    }
    gtk_combo_box_set_active(GTK_COMBO_BOX(dialog.resolution), kInitialChoice);
    // Choosing an entry selects the field's text, which would look as if the field had the focus.
    gtk_editable_select_region(GTK_EDITABLE(gtk_bin_get_child(GTK_BIN(dialog.resolution))), 0, 0);
    dialog.fullscreen = gtk_check_button_new_with_label("Fullscreen");
    dialog.vsync = gtk_check_button_new_with_label("Vertical sync");
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(dialog.fullscreen), TRUE);
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(dialog.vsync), TRUE);
    dialog.hint = makeLeftLabel(kSizeHint);
    gtk_widget_set_no_show_all(dialog.hint, TRUE);

    place(area, dialog.start, kStartRect);
    place(area, dialog.quit, kQuitRect);
    place(area, dialog.resolution, kResolutionRect);
    place(area, makeLeftLabel("Resolution"), kResolutionLabelRect);
    place(area, dialog.fullscreen, kFullscreenRect);
    place(area, dialog.vsync, kVsyncRect);
    place(area, makeLeftLabel("READY TO DEMO?"), kHeadingRect);
    place(area, dialog.hint, kHintRect);
    place(area, makePicture(), kPictureRect);

    g_signal_connect(dialog.start, "clicked", G_CALLBACK(onStartClicked), &dialog);
    g_signal_connect(dialog.quit, "clicked", G_CALLBACK(onQuitClicked), &dialog);
}

static void buildDialog(LauncherDialog& dialog) {
    dialog.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWindow* window = GTK_WINDOW(dialog.window);
    gtk_window_set_title(window, kTitle);
    gtk_window_set_modal(window, TRUE);
    gtk_window_set_type_hint(window, GDK_WINDOW_TYPE_HINT_DIALOG);
    gtk_window_set_position(window, GTK_WIN_POS_CENTER);
    gtk_window_set_resizable(window, FALSE);

    GtkWidget* area = gtk_fixed_new();
    gtk_widget_set_size_request(area, toPixels(kDialogArea.width), toPixels(kDialogArea.height));
    gtk_container_add(GTK_CONTAINER(dialog.window), area);
    buildControls(dialog, GTK_FIXED(area));

    gtk_widget_set_can_default(dialog.start, TRUE);
    gtk_window_set_default(window, dialog.start);
    g_signal_connect(dialog.window, "delete-event", G_CALLBACK(onDeleteEvent), &dialog);
    g_signal_connect(dialog.window, "key-press-event", G_CALLBACK(onKeyPress), &dialog);
}

// Destroys the dialog and lets GTK finish everything that queued, then waits until the X server has
// taken the dialog down, so no GTK window is left when SDL opens the demo's window. The display
// connection itself stays open but idle: closing it makes GTK 3 emit critical warnings once monitors
// have been looked at, which centring the dialog does.
static void takeGtkDown(LauncherDialog& dialog) {
    gtk_widget_destroy(dialog.window);
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
    gdk_display_sync(gdk_display_get_default());
}

LaunchSettings launcherDialog() {
    // GTK would otherwise switch the whole process to the user's locale, and every number parsed from a
    // data file afterwards would read with the locale's decimal separator.
    gtk_disable_setlocale();
    if (!gtk_init_check(nullptr, nullptr)) {
        logger->error("Can't show the launcher dialog: no display to open it on");
    }
    LauncherDialog dialog;
    buildDialog(dialog);
    gtk_widget_show_all(dialog.window);
    gtk_widget_grab_focus(dialog.start);
    gtk_main();
    takeGtkDown(dialog);

    LaunchSettings settings;
    settings.width = chosenWidth;
    settings.height = chosenHeight;
    settings.fullscreen = chosenFullscreen;
    settings.vsync = chosenVsync;
    settings.title = "";
    settings.run = chosenRun;
    return settings;
}
