#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtk/gtk.h>

#include "config/app_context.h"
#include "glib/glib_ptr.h"
#include "shell/application.h"

namespace quenlow::shell {

// One tray icon with its menu, through AppIndicator (StatusNotifierItem, with
// the X11 tray as the library's own fallback). Lives until the process ends.
class Tray {
public:
    // Builds the tray, or says why it cannot. `icon_folder` is a private
    // folder where the icon is written for the indicator to read.
    static bridge::Result<std::unique_ptr<Tray>> create(const config::Icon& icon, const Menu& menu,
                                                        std::function<void(const MenuEvent&)> on_menu_event,
                                                        const std::filesystem::path& icon_folder);
    Tray() = default;
    ~Tray();
    Tray(const Tray&) = delete;
    Tray& operator=(const Tray&) = delete;

    // Whether the user can see the icon now: a StatusNotifier host shows our
    // item, or an X11 system tray holds the library's fallback icon. Asked
    // anew each time, so that a tray that comes or goes is followed.
    bool shown() const;

private:
    static void on_activate(GtkMenuItem* item, gpointer self);

    std::function<void(const MenuEvent&)> m_on_menu_event;
    glib::GObjectPtr<GtkWidget> m_menu;
    glib::GObjectPtr<GObject> m_indicator;
    glib::GObjectPtr<GDBusConnection> m_bus;
};

}  // namespace quenlow::shell
