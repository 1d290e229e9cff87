#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bridge/result.h"
#include "config/app_context.h"

namespace quenlow::shell {

// What the host's hooks (tray, window events) see of the running application.
// The GTK layer implements these; tests implement them with plain objects.

struct MenuItem {
    std::string id;
    std::string label;
    bool enabled = true;
    std::string accelerator;  // empty: none
};

struct Menu {
    std::vector<MenuItem> items;
};

struct MenuEvent {
    std::string id;
};

enum class WindowEventKind {
    close_requested,
    resized,
    moved,
    focused,
    destroyed,
    scale_factor_changed,
    theme_changed,
    file_drop,
};

struct WindowEvent {
    WindowEventKind kind{};
    // Set by a handler that cancels a close request.
    bool close_prevented = false;
};

class Window {
public:
    virtual ~Window() = default;
    virtual std::string label() const = 0;
    // Each returns false when the window refused.
    virtual bool show() = 0;
    virtual bool set_focus() = 0;
    virtual bool hide() = 0;
    // Shows the window, restored if it was minimised, in front with the focus.
    virtual bool present() = 0;
    // Whether a close request, while a tray is shown, hides the window into
    // the tray rather than quitting: the page's "关闭时最小化到托盘" as it last
    // reported it, true until it has.
    virtual bool closes_to_tray() const = 0;
};

class Application;

using TrayMenuHandler = std::function<void(Application&, const MenuEvent&)>;
using SetupHook = std::function<bridge::Result<void>(Application&)>;
using WindowEventHook = std::function<void(Window&, WindowEvent&)>;
// Gets what the page's function answered (true only for the boolean true) or
// why the call failed.
using PageCallDone = std::function<void(const bridge::Result<bool>& answer)>;

class Application {
public:
    virtual ~Application() = default;
    virtual std::optional<config::Icon> default_window_icon() const = 0;
    // Null when no window has that label.
    virtual Window* get_window(const std::string& label) = 0;
    // Ends the event loop; the process exits with `code`.
    virtual void exit(int code) = 0;
    // Builds a tray icon and keeps it until the process ends.
    virtual bridge::Result<void> add_tray(const config::Icon& icon, const Menu& menu, TrayMenuHandler handler) = 0;
    // Whether the tray icon can be seen now; false without a tray.
    virtual bool tray_shown() const = 0;
    // Runs `body` as the body of an async function in the page of window
    // "main", in the page's own script world, and calls `done` from the event
    // loop once its promise settled or the call failed.
    virtual void call_page_function(const std::string& body, PageCallDone done) = 0;
    // Runs `task` once from the event loop after `delay`.
    virtual void run_after(std::chrono::milliseconds delay, std::function<void()> task) = 0;
};

}  // namespace quenlow::shell
