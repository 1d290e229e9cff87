/*
 * Wraps one GTK toplevel as the application's main window. create() builds and configures it from
 * the window config and connects its signals, add_content() puts the web view inside it, and the
 * other methods show, hide, focus, resize or query it. Each of those methods first checks that the
 * window exists, so calls made before create() do nothing, answer false or return a default state.
 * Close requests, resizes and focus changes go through emit() to the window event hook, which can
 * cancel a close. The web view's last mouse press is stored so that start_dragging() can begin a
 * move from it.
 */
#include "shell/main_window.h"


namespace quenlow::shell {

namespace {

glib::GObjectPtr<GdkPixbuf> pixbuf_from(const config::Icon& icon)
{
    // g_bytes_new copies the RGBA data and the pixbuf keeps its own reference to it, so dropping
    // ours is harmless. Each row is width * 4 bytes, e.g. a 128-pixel-wide icon has 512-byte rows.
    GBytes* bytes = g_bytes_new(icon.rgba.data(), icon.rgba.size());
    GdkPixbuf* pixbuf =
        gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, icon.width, icon.height, icon.width * 4);
    g_bytes_unref(bytes);
    return glib::adopt(pixbuf);
}

}  // namespace

MainWindow::~MainWindow()
{
    if (m_window) {
        // The handlers are disconnected before the window is destroyed, so no signal emitted
        // during destruction reaches this object.
        g_signal_handlers_disconnect_by_data(m_window.get(), this);
        gtk_widget_destroy(m_window.get());
    }
}

void MainWindow::create(const config::WindowConfig& config, const std::optional<config::Icon>& icon,
                        WindowEventHook hook)
{
    m_label = config.label;
    m_hook = std::move(hook);
    // A toplevel belongs to GTK; our reference keeps it valid until we destroy it.
    m_window = glib::retain(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    GtkWindow* window = gtk_window();
    gtk_window_set_title(window, config.title.c_str());
    gtk_window_set_default_size(window, config.width, config.height);
    gtk_window_set_decorated(window, config.decorations);
    gtk_window_set_resizable(window, config.resizable);
    // Hints are set only when some bound exists. A missing minimum becomes 0 and a missing maximum
    // becomes G_MAXINT, e.g. min_width 400 alone gives a minimum size of 400 by 0.
    if (config.min_width || config.min_height || config.max_width || config.max_height) {
        GdkGeometry geometry{};
        int hints = 0;
        if (config.min_width || config.min_height) {
            geometry.min_width = config.min_width.value_or(0);
            geometry.min_height = config.min_height.value_or(0);
            hints |= GDK_HINT_MIN_SIZE;
        }
        if (config.max_width || config.max_height) {
            geometry.max_width = config.max_width.value_or(G_MAXINT);
            geometry.max_height = config.max_height.value_or(G_MAXINT);
            hints |= GDK_HINT_MAX_SIZE;
        }
        gtk_window_set_geometry_hints(window, nullptr, &geometry, static_cast<GdkWindowHints>(hints));
    }
    // Centering takes precedence over a position. A position needs both x and y, so x alone is
    // ignored.
    if (config.center)
        gtk_window_set_position(window, GTK_WIN_POS_CENTER);
    else if (config.x && config.y)
        gtk_window_move(window, *config.x, *config.y);
    if (icon)
        gtk_window_set_icon(window, pixbuf_from(*icon).get());

    // `this` is passed as the signal data, and the destructor uses that same data to disconnect
    // these handlers.
    g_signal_connect(window, "delete-event", G_CALLBACK(on_delete), this);
    g_signal_connect(window, "configure-event", G_CALLBACK(on_configure), this);
    g_signal_connect(window, "focus-in-event", G_CALLBACK(on_focus_in), this);
}

void MainWindow::add_content(GtkWidget* web_view)
{
    gtk_container_add(GTK_CONTAINER(m_window.get()), web_view);
    // Presses on the web view are only recorded. The handler returns FALSE, so the press still
    // reaches the page.
    g_signal_connect(web_view, "button-press-event", G_CALLBACK(on_button_press), this);
}

GtkWindow* MainWindow::gtk_window() const
{
    return m_window ? GTK_WINDOW(m_window.get()) : nullptr;
}

bridge::WindowControl& MainWindow::control()
{
    return m_control;
}

std::string MainWindow::label() const
{
    return m_label;
}

bool MainWindow::show()
{
    if (!m_window)
        return false;
    gtk_widget_show_all(m_window.get());
    return true;
}

bool MainWindow::set_focus()
{
    // Focusing never restores a minimised window: it stays minimised.
    if (!m_window || !gtk_widget_get_visible(m_window.get()) || (gdk_state() & GDK_WINDOW_STATE_ICONIFIED))
        return false;
    gtk_window_present_with_time(gtk_window(), gtk_get_current_event_time());
    return true;
}

bool MainWindow::hide()
{
    if (!m_window)
        return false;
    gtk_widget_hide(m_window.get());
    return true;
}

bool MainWindow::present()
{
    if (!m_window)
        return false;
    // Unlike set_focus, present also shows the window, restores it from minimised and raises it.
    gtk_widget_show_all(m_window.get());
    gtk_window_deiconify(gtk_window());
    gtk_window_present_with_time(gtk_window(), gtk_get_current_event_time());
    return true;
}

GdkWindowState MainWindow::gdk_state() const
{
    GdkWindow* gdk_window = m_window ? gtk_widget_get_window(m_window.get()) : nullptr;
    // Before the window is realised it has no GdkWindow, so its state reads as no flags set.
    return gdk_window ? gdk_window_get_state(gdk_window) : static_cast<GdkWindowState>(0);
}

bridge::WindowState MainWindow::state()
{
    bridge::WindowState state;
    if (!m_window)
        return state;
    GtkWindow* window = gtk_window();
    // GTK reports positions and sizes in logical pixels, and multiplying by the scale gives device
    // pixels, e.g. 800 wide at scale 2 gives 1600.
    int scale = gtk_widget_get_scale_factor(m_window.get());
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    gtk_window_get_position(window, &x, &y);
    gtk_window_get_size(window, &width, &height);
    state.x = x * scale;
    state.y = y * scale;
    // The inner size is reported as equal to the outer size.
    state.width = state.inner_width = width * scale;
    state.height = state.inner_height = height * scale;
    state.scale_factor = scale;
    GdkWindowState flags = gdk_state();
    state.fullscreen = flags & GDK_WINDOW_STATE_FULLSCREEN;
    state.minimized = flags & GDK_WINDOW_STATE_ICONIFIED;
    state.maximized = flags & GDK_WINDOW_STATE_MAXIMIZED;
    state.focused = gtk_window_is_active(window);
    state.decorated = gtk_window_get_decorated(window);
    state.resizable = gtk_window_get_resizable(window);
    state.visible = gtk_widget_get_visible(m_window.get());
    state.title = gtk_window_get_title(window) ? gtk_window_get_title(window) : "";
    gboolean prefer_dark = FALSE;
    char* theme_name = nullptr;
    g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &prefer_dark, "gtk-theme-name",
                 &theme_name, nullptr);
    // g_object_get returns a newly allocated theme name, which is owned here and freed on return.
    glib::GCharPtr owned_theme(theme_name);
    // The theme counts as dark if the dark preference is set or the theme name ends in "-dark".
    bool dark_theme = owned_theme && g_str_has_suffix(owned_theme.get(), "-dark");
    state.theme = prefer_dark || dark_theme ? "dark" : "light";
    return state;
}

void MainWindow::minimize()
{
    if (m_window)
        gtk_window_iconify(gtk_window());
}

void MainWindow::toggle_maximize()
{
    if (!m_window)
        return;
    if (gdk_state() & GDK_WINDOW_STATE_MAXIMIZED)
        gtk_window_unmaximize(gtk_window());
    else
        gtk_window_maximize(gtk_window());
}

void MainWindow::start_dragging()
{
    // The drag follows the press that the page's drag region reported.
    if (!m_window || !m_last_press)
        return;
    // A drag can start only after a press on the web view has been recorded.
    gtk_window_begin_move_drag(gtk_window(), m_last_press->button, m_last_press->x_root, m_last_press->y_root,
                               m_last_press->time);
}

void MainWindow::emit(WindowEventKind kind, bool* prevent_close)
{
    if (!m_hook)
        return;
    WindowEvent event{kind};
    m_hook(*this, event);
    // prevent_close is written only when a hook exists, so callers must start it at false.
    if (prevent_close)
        *prevent_close = event.close_prevented;
}

void MainWindow::request_close()
{
    bool prevent = false;
    emit(WindowEventKind::close_requested, &prevent);
    // A close that no hook prevents only hides the window. The window is not destroyed and the
    // loop keeps running.
    if (!prevent)
        hide();
}

gboolean MainWindow::on_delete(GtkWidget*, GdkEvent*, gpointer self)
{
    bool prevent = false;
    static_cast<MainWindow*>(self)->emit(WindowEventKind::close_requested, &prevent);
    // Returning TRUE stops GTK's default handler, which would otherwise destroy the window.
    return prevent ? TRUE : FALSE;
}

gboolean MainWindow::on_configure(GtkWidget*, GdkEvent*, gpointer self)
{
    static_cast<MainWindow*>(self)->emit(WindowEventKind::resized);
    // Returning FALSE lets other handlers see the event as well.
    return FALSE;
}

gboolean MainWindow::on_focus_in(GtkWidget*, GdkEvent*, gpointer self)
{
    static_cast<MainWindow*>(self)->emit(WindowEventKind::focused);
    return FALSE;
}

gboolean MainWindow::on_button_press(GtkWidget*, GdkEventButton* event, gpointer self)
{
    // The press is stored with its root-window coordinates truncated to int, as start_dragging
    // needs them.
    static_cast<MainWindow*>(self)->m_last_press =
        Press{static_cast<int>(event->button), static_cast<int>(event->x_root), static_cast<int>(event->y_root),
              event->time};
    return FALSE;
}

}  // namespace quenlow::shell
