#pragma once

#include <cstdint>
#include <optional>

#include <gtk/gtk.h>

#include "bridge/window_control.h"
#include "config/app_context.h"
#include "glib/glib_ptr.h"
#include "shell/application.h"

namespace quenlow::shell {

// The window "main": a GtkWindow built from its configuration, seen by the
// hooks as a shell::Window and by the window commands through control().
// Exists before the GtkWindow does, so that plugins can hold it from the
// start; until create() the commands do nothing.
class MainWindow final : public Window {
public:
    MainWindow() = default;
    ~MainWindow() override;
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    void create(const config::WindowConfig& config, const std::optional<config::Icon>& icon, WindowEventHook hook);
    // Places the web view in the window and records its button presses for
    // start_dragging.
    void add_content(GtkWidget* web_view);
    GtkWindow* gtk_window() const;

    // shell::Window
    std::string label() const override;
    bool show() override;
    bool set_focus() override;
    bool hide() override;
    bool present() override;
    bool closes_to_tray() const override { return m_close_to_tray; }

    bridge::WindowControl& control();

    bridge::WindowState state();
    void minimize();
    void toggle_maximize();
    void start_dragging();
    // Asks the hooks as a close from the window manager does; the window
    // hides when none cancels it.
    void request_close();

private:
    class Control final : public bridge::WindowControl {
    public:
        explicit Control(MainWindow& window) : m_window(window) {}
        bridge::WindowState state() override { return m_window.state(); }
        void minimize() override { m_window.minimize(); }
        void toggle_maximize() override { m_window.toggle_maximize(); }
        // The title bar's close button: a close request like the system's.
        void hide() override { m_window.request_close(); }
        void start_dragging() override { m_window.start_dragging(); }
        void set_close_to_tray(bool on) override { m_window.m_close_to_tray = on; }
        bool close_to_tray() override { return m_window.m_close_to_tray; }

    private:
        MainWindow& m_window;
    };

    struct Press {
        int button = 0;
        int x_root = 0, y_root = 0;
        std::uint32_t time = 0;
    };

    static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
    static gboolean on_configure(GtkWidget*, GdkEvent*, gpointer self);
    static gboolean on_focus_in(GtkWidget*, GdkEvent*, gpointer self);
    static gboolean on_button_press(GtkWidget*, GdkEventButton* event, gpointer self);
    void emit(WindowEventKind kind, bool* prevent_close = nullptr);
    GdkWindowState gdk_state() const;

    glib::GObjectPtr<GtkWidget> m_window;
    std::string m_label;
    WindowEventHook m_hook;
    std::optional<Press> m_last_press;
    bool m_close_to_tray = true;
    Control m_control{*this};
};

}  // namespace quenlow::shell
