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
// tray cannot be built. Its "quit" starts `quit`.
bridge::Result<void> setup_tray(shell::Application& app, QuitRequest quit);

// "show" shows and focuses window "main"; "quit" starts `quit`, which lets
// the page finish its shutdown work and then exits with code 0; any other id
// is ignored.
void on_tray_menu_event(shell::Application& app, const shell::MenuEvent& event, QuitRequest& quit);

// Another start of the program asked for the window: it is shown, restored
// and brought to the front.
void on_second_start(shell::Application& app);

// A close request is cancelled and hides the window. Where no tray is shown
// the window could never come back, so it also starts `quit`; where one is,
// it starts `quit` when the window does not close to the tray
// ("关闭时最小化到托盘" off, as the page reported it). Every other event is
// left alone.
void on_window_event(shell::Application& app, shell::Window& window, shell::WindowEvent& event, QuitRequest& quit);

}  // namespace quenlow::app
