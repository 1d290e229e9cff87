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

const std::string_view k_close_request_script = R"js(
let minimize = true;
window.dispatchEvent(new CustomEvent("quenlow:close-requested", {
  detail: { minimizeToTray: (on) => { minimize = on !== false; } },
}));
return minimize;
)js";

void on_window_event(shell::Application& app, shell::Window& window, shell::WindowEvent& event, QuitRequest& quit)
{
    if (event.kind != shell::WindowEventKind::close_requested)
        return;
    window.hide();
    event.close_prevented = true;
    if (!app.tray_shown()) {
        quit.start(app);
        return;
    }
    // A page that cannot answer leaves the window in the tray, where it can
    // be brought back.
    app.call_page_function(std::string(k_close_request_script),
                           [quit, &app](const bridge::Result<bool>& minimize) mutable {
                               if (minimize.ok() && !*minimize)
                                   quit.start(app);
                           });
}

}  // namespace quenlow::app
