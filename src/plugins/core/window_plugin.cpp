/*
 * Exposes the one "main" window to the page. Getters read a fresh WindowState on each call,
 * actions call a WindowControl member, and fixed values answer for settings that no permitted
 * command changes. Every handler first checks an optional "label" argument against "main".
 * Handlers hold the WindowControl by reference, so it must outlive the plugin.
 */
#include "plugins/core/window_plugin.h"

#include "bridge/args.h"

namespace quenlow::plugins {

namespace {

using bridge::Json;
using bridge::Outcome;
using bridge::Reply;
using bridge::Request;
using bridge::WindowControl;
using bridge::WindowState;

// Commands name their target window by label; there is only "main".
void check_label(const Request& request)
{
    // A request without a label counts as addressing "main"; any present label other than the
    // string "main" is refused.
    const Json* label = bridge::find_arg(request.args, "label");
    if (label && *label != "main")
        bridge::fail(bridge::ErrorKind::invalid, "window not found: " + (label->is_string() ? label->get<std::string>() : label->dump()));
}

// Wraps a reader of the state into a handler; window.state() is taken on every request, so the
// reply reflects the window as it is at that moment.
bridge::Handler getter(WindowControl& window, std::function<Json(const WindowState&)> read)
{
    return [&window, read = std::move(read)](const Request& request, const Reply& reply) {
        check_label(request);
        reply(Outcome::success(read(window.state())));
    };
}

// act is a member function with no arguments, such as &WindowControl::minimize, and is called on
// the captured window.
bridge::Handler action(WindowControl& window, void (WindowControl::*act)())
{
    return [&window, act](const Request& request, const Reply& reply) {
        check_label(request);
        (window.*act)();
        // The reply carries no value and is sent only after the action has returned.
        reply(Outcome::success());
    };
}

// The page reports "关闭时最小化到托盘" when it has loaded the setting and
// whenever it changes, so that a close never has to ask it.
bridge::Handler set_close_to_tray(WindowControl& window)
{
    return [&window](const Request& request, const Reply& reply) {
        check_label(request);
        const Json* on = bridge::find_arg(request.args, "on");
        // An explicit null is treated the same as a missing argument.
        if (!on || on->is_null())
            bridge::fail(bridge::ErrorKind::invalid, "missing argument on");
        // Only a real boolean is accepted: "true" or 1 is refused rather than converted.
        if (!on->is_boolean())
            bridge::fail(bridge::ErrorKind::invalid, "argument on must be true or false");
        window.set_close_to_tray(on->get<bool>());
        reply(Outcome::success());
    };
}

// Builds the JSON shapes the page expects: position(10, 20) gives {"x":10,"y":20}.
Json position(int x, int y) { return {{"x", x}, {"y", y}}; }
Json size(int width, int height) { return {{"width", width}, {"height", height}}; }

}  // namespace

bridge::Plugin make_window_plugin(const PluginEnv& env)
{
    // Each handler below captures this reference, not a copy.
    WindowControl& w = env.window;
    // What the window was configured with and no permitted command changes.
    auto fixed = [&w](const Json& value) { return getter(w, [value](const WindowState&) { return value; }); };
    using bridge::Thread;
    // toggle_maximize and internal_toggle_maximize run the same action; is_close_to_tray ignores
    // the snapshot and asks the window for the value that set_close_to_tray stored.
    return {"window",
            {
                {"get_all_windows", Thread::main, fixed(Json::array({"main"}))},
                {"scale_factor", Thread::main, getter(w, [](const WindowState& s) -> Json { return s.scale_factor; })},
                // The window has no frame, so its content starts where it does.
                {"inner_position", Thread::main, getter(w, [](const WindowState& s) { return position(s.x, s.y); })},
                {"outer_position", Thread::main, getter(w, [](const WindowState& s) { return position(s.x, s.y); })},
                {"inner_size", Thread::main, getter(w, [](const WindowState& s) { return size(s.inner_width, s.inner_height); })},
                {"outer_size", Thread::main, getter(w, [](const WindowState& s) { return size(s.width, s.height); })},
                {"is_fullscreen", Thread::main, getter(w, [](const WindowState& s) -> Json { return s.fullscreen; })},
                {"is_minimized", Thread::main, getter(w, [](const WindowState& s) -> Json { return s.minimized; })},
                {"is_maximized", Thread::main, getter(w, [](const WindowState& s) -> Json { return s.maximized; })},
                {"is_focused", Thread::main, getter(w, [](const WindowState& s) -> Json { return s.focused; })},
                {"is_decorated", Thread::main, getter(w, [](const WindowState& s) -> Json { return s.decorated; })},
                {"is_resizable", Thread::main, getter(w, [](const WindowState& s) -> Json { return s.resizable; })},
                {"is_visible", Thread::main, getter(w, [](const WindowState& s) -> Json { return s.visible; })},
                {"title", Thread::main, getter(w, [](const WindowState& s) -> Json { return s.title; })},
                {"theme", Thread::main, getter(w, [](const WindowState& s) -> Json { return s.theme; })},
                {"is_maximizable", Thread::main, fixed(true)},
                {"is_minimizable", Thread::main, fixed(true)},
                {"is_closable", Thread::main, fixed(true)},
                {"is_enabled", Thread::main, fixed(true)},
                {"is_always_on_top", Thread::main, fixed(false)},
                {"minimize", Thread::main, action(w, &WindowControl::minimize)},
                {"toggle_maximize", Thread::main, action(w, &WindowControl::toggle_maximize)},
                {"internal_toggle_maximize", Thread::main, action(w, &WindowControl::toggle_maximize)},
                {"hide", Thread::main, action(w, &WindowControl::hide)},
                {"start_dragging", Thread::main, action(w, &WindowControl::start_dragging)},
                {"set_close_to_tray", Thread::main, set_close_to_tray(w)},
                {"is_close_to_tray", Thread::main, getter(w, [&w](const WindowState&) -> Json { return w.close_to_tray(); })},
            }};
}

}  // namespace quenlow::plugins
