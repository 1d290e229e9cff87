#pragma once

#include <optional>
#include <string>

#include "app/quit_request.h"
#include "shell/application.h"

namespace quenlow::app {

// The tray menu, in display order.
shell::Menu tray_menu();

// The setup hook: builds the tray with the default window icon, or runs
// without a tray when there is no such icon. Returns the error text when the
// tray cannot be built.
bridge::Result<void> setup_tray(shell::Application& app);

// "show" shows and focuses window "main"; "quit" starts `quit`, which lets
// the page finish its shutdown work and then exits with code 0; any other id
// is ignored.
void on_tray_menu_event(shell::Application& app, const shell::MenuEvent& event, QuitRequest& quit);

// A close request hides the window and is cancelled; every other event is
// left alone.
void on_window_event(shell::Window& window, shell::WindowEvent& event);

}  // namespace quenlow::app
