#pragma once

#include <string>

namespace quenlow::bridge {

// A snapshot of window "main" for the window getters.
struct WindowState {
    int x = 0, y = 0;                 // outer position, physical pixels
    int width = 0, height = 0;        // outer size, physical pixels
    int inner_width = 0, inner_height = 0;
    double scale_factor = 1.0;
    bool fullscreen = false, minimized = false, maximized = false, focused = false;
    bool decorated = false, resizable = true, visible = true;
    std::string title;
    std::string theme;  // "light" or "dark"
};

// Window "main" as the window commands see it: implemented over GTK in
// src/shell/, by a headless stand-in in the bridge test server. Called on the
// main thread.
class WindowControl {
public:
    virtual ~WindowControl() = default;

    virtual WindowState state() = 0;
    virtual void minimize() = 0;
    virtual void toggle_maximize() = 0;
    virtual void hide() = 0;
    // Starts a move drag from the last button press on the web view.
    virtual void start_dragging() = 0;
    // "关闭时最小化到托盘" as the page last reported it: whether a close
    // request, while a tray is shown, leaves the program running in the tray.
    // True until the page says otherwise.
    virtual void set_close_to_tray(bool on) = 0;
    virtual bool close_to_tray() = 0;
};

}  // namespace quenlow::bridge
