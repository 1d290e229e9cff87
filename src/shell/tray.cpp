/*
 * Builds an AppIndicator tray icon. The RGBA icon is first written as a PNG file that the
 * indicator loads by path. The GTK menu's items each carry their id as object data, and activating
 * one hands that id to the caller's callback through on_activate. shown() first asks whether the
 * indicator reached a StatusNotifier watcher. If it did, it asks over the session bus whether a
 * host displays items. If not, it checks the X11 tray selection.
 */
#include "shell/tray.h"

#include <gdk/gdkx.h>
#include <libayatana-appindicator/app-indicator.h>
#include <unistd.h>

namespace quenlow::shell {

namespace {

// This object-data key holds each menu item's copied id, which is freed together with the widget.
constexpr const char* k_item_id_key = "quenlow-menu-id";

bridge::Result<void> write_icon(const config::Icon& icon, const std::filesystem::path& path)
{
    // The byte count must equal exactly width × height × 4; a 16×16 icon needs 1024 bytes. The
    // product is computed in size_t rather than int.
    if (icon.width <= 0 || icon.height <= 0 ||
        icon.rgba.size() != static_cast<std::size_t>(icon.width) * static_cast<std::size_t>(icon.height) * 4)
        return bridge::Error{"the tray icon is not a complete RGBA image"};
    GBytes* bytes = g_bytes_new(icon.rgba.data(), icon.rgba.size());
    // The pixbuf reads the bytes directly: RGB with alpha, 8 bits per channel, and rows of width ×
    // 4 bytes. It keeps its own reference, so ours can be dropped right after.
    auto pixbuf = glib::adopt(
        gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, icon.width, icon.height, icon.width * 4));
    g_bytes_unref(bytes);
    GError* raw = nullptr;
    // GdkPixbuf may fail without filling the error; the message then names the path instead.
    if (!gdk_pixbuf_save(pixbuf.get(), path.c_str(), "png", &raw, nullptr)) {
        glib::GErrorPtr error(raw);
        return bridge::Error{"cannot write the tray icon: " + std::string(error ? error->message : path.string())};
    }
    return {};
}

// Whether an X11 system tray (XEmbed) runs on the window's screen: it owns
// the screen's tray selection.
bool x11_tray_runs()
{
    GdkDisplay* display = gdk_display_get_default();
    if (!display || !GDK_IS_X11_DISPLAY(display))
        return false;
    int screen = gdk_x11_screen_get_screen_number(gdk_display_get_default_screen(display));
    std::string selection = "_NET_SYSTEM_TRAY_S" + std::to_string(screen);
    Atom atom = gdk_x11_get_xatom_by_name_for_display(display, selection.c_str());
    return XGetSelectionOwner(gdk_x11_display_get_xdisplay(display), atom) != None;
}

// Whether the desktop's StatusNotifier watcher has a host that shows items.
// Asked at the moment it matters, since watchers do not all announce a host
// that registers later; a watcher that does not answer within a second
// counts as none.
bool host_registered(GDBusConnection* bus)
{
    if (!bus)
        return false;
    constexpr int k_timeout_ms = 1000;
    // Reads the watcher's property through the standard Properties interface. NO_AUTO_START stops
    // the bus from launching a watcher just to answer.
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher", "org.freedesktop.DBus.Properties", "Get",
        g_variant_new("(ss)", "org.kde.StatusNotifierWatcher", "IsStatusNotifierHostRegistered"),
        G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NO_AUTO_START, k_timeout_ms, nullptr, nullptr);
    if (!reply)
        return false;
    GVariant* value = nullptr;
    g_variant_get(reply, "(v)", &value);
    // The property arrives wrapped in a variant; anything but a true boolean counts as no host.
    bool registered = g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN) && g_variant_get_boolean(value);
    g_variant_unref(value);
    g_variant_unref(reply);
    return registered;
}

}  // namespace

bool Tray::shown() const
{
    gboolean connected = FALSE;
    // "connected" only says the indicator reached a watcher, not that a host displays it, hence
    // the second question.
    g_object_get(m_indicator.get(), "connected", &connected, nullptr);
    // Without a watcher the library shows its icon in the X11 tray instead.
    if (connected)
        return host_registered(m_bus.get());
    return x11_tray_runs();
}

bridge::Result<std::unique_ptr<Tray>> Tray::create(const config::Icon& icon, const Menu& menu,
                                                   std::function<void(const MenuEvent&)> on_menu_event,
                                                   const std::filesystem::path& icon_folder)
{
    std::error_code error;
    std::filesystem::create_directories(icon_folder, error);
    if (error)
        return bridge::Error{"cannot create the tray icon folder: " + error.message()};
    auto icon_path = icon_folder / "tray-icon.png";
    if (auto written = write_icon(icon, icon_path); !written)
        return bridge::Error{written.error()};

    auto tray = std::make_unique<Tray>();
    tray->m_on_menu_event = std::move(on_menu_event);
    // gtk_menu_new returns a floating reference; sinking it makes m_menu its owner.
    tray->m_menu = glib::adopt(GTK_WIDGET(g_object_ref_sink(gtk_menu_new())));
    for (const auto& item : menu.items) {
        GtkWidget* widget = gtk_menu_item_new_with_label(item.label.c_str());
        if (!widget)
            return bridge::Error{"cannot create the tray menu item " + item.id};
        gtk_widget_set_sensitive(widget, item.enabled);
        g_object_set_data_full(G_OBJECT(widget), k_item_id_key, g_strdup(item.id.c_str()), g_free);
        // The handler's data is this Tray's raw address; the destructor disconnects by that same
        // pointer.
        g_signal_connect(widget, "activate", G_CALLBACK(on_activate), tray.get());
        gtk_menu_shell_append(GTK_MENU_SHELL(tray->m_menu.get()), widget);
    }
    gtk_widget_show_all(tray->m_menu.get());

    // The process id keeps the indicator id distinct between copies of the program running at
    // once.
    std::string id = "quenlow-tray-" + std::to_string(getpid());
    AppIndicator* indicator =
        app_indicator_new(id.c_str(), icon_path.c_str(), APP_INDICATOR_CATEGORY_APPLICATION_STATUS);
    if (!indicator)
        return bridge::Error{"cannot create the tray icon"};
    tray->m_indicator = glib::adopt(G_OBJECT(indicator));
    app_indicator_set_menu(indicator, GTK_MENU(tray->m_menu.get()));
    app_indicator_set_status(indicator, APP_INDICATOR_STATUS_ACTIVE);
    // Without a session bus there is no watcher to ask.
    tray->m_bus = glib::adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
    return tray;
}

Tray::~Tray()
{
    if (m_menu) {
        // Every item's activate handler points at this Tray. Disconnecting them keeps a menu that
        // is still referenced elsewhere from calling into a destroyed Tray.
        GList* children = gtk_container_get_children(GTK_CONTAINER(m_menu.get()));
        for (GList* child = children; child; child = child->next)
            g_signal_handlers_disconnect_by_data(child->data, this);
        g_list_free(children);
    }
}

void Tray::on_activate(GtkMenuItem* item, gpointer self)
{
    // The id is null only when the item has no data under the key; the callback then gets an empty
    // id.
    const auto* id = static_cast<const char*>(g_object_get_data(G_OBJECT(item), k_item_id_key));
    static_cast<Tray*>(self)->m_on_menu_event(MenuEvent{id ? id : ""});
}

}  // namespace quenlow::shell
