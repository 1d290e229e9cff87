#include "app/tray_handlers.h"

#include <cstdio>
#include <string>

namespace quenlow::app {

shell::Menu tray_menu()
{
    return {{
        {.id = "show", .label = "显示窗口"},
        {.id = "quit", .label = "退出"},
    }};
}

bridge::Result<void> setup_tray(shell::Application& app, QuitRequest quit)
{
    shell::Menu menu = tray_menu();
    auto icon = app.default_window_icon();
    if (!icon) {
        std::fputs("[lib] No default window icon available; skipping tray setup\n", stderr);
        return {};
    }
    return app.add_tray(*icon, menu, [quit = std::move(quit)](shell::Application& tray_app,
                                                               const shell::MenuEvent& event) mutable {
        on_tray_menu_event(tray_app, event, quit);
    });
}

void on_tray_menu_event(shell::Application& app, const shell::MenuEvent& event, QuitRequest& quit)
{
    if (event.id == "show") {
        shell::Window* window = app.get_window("main");
        if (!window)
            return;
        // A refusal of either request is ignored; the other is still made.
        window->show();
        window->set_focus();
    } else if (event.id == "quit") {
        quit.start(app);
    }
}

void on_second_start(shell::Application& app)
{
    if (shell::Window* window = app.get_window("main"))
        window->present();
}

void on_window_event(shell::Application& app, shell::Window& window, shell::WindowEvent& event, QuitRequest& quit)
{
    if (event.kind != shell::WindowEventKind::close_requested)
        return;
    window.hide();
    event.close_prevented = true;
    // The page reported the setting beforehand: a close right after start,
    // before the page could answer a question, must follow it too.
    if (!app.tray_shown() || !window.closes_to_tray())
        quit.start(app);
}

}  // namespace quenlow::app
