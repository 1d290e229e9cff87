/*
 * Test doubles for shell::Window and shell::Application that record each call instead of acting on
 * a real window, tray or page. FakeApp owns one FakeWindow, which it returns for the label "main"
 * only while has_window is set. Page calls, timers and tray builds are stored together with their
 * callbacks. A test can then complete a page call or run a timer task itself, in any order. Public
 * flags decide what show, focus and hide report, whether the tray counts as shown, and whether
 * add_tray fails.
 */
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "shell/application.h"

namespace quenlow::testing {

// The window and application the host's hooks see, as plain objects that
// record what the hooks asked of them.
class FakeWindow : public shell::Window {
public:
    std::string label() const override { return "main"; }
    bool show() override { return record("show", show_works); }
    bool set_focus() override { return record("focus", focus_works); }
    bool hide() override { return record("hide", hide_works); }
    bool present() override { return record("present", true); }
    bool closes_to_tray() const override { return to_tray; }

    // Appends the call's name, then returns the outcome the test chose. Tests therefore see the
    // order of window calls even when a call is set to fail.
    bool record(const char* call, bool works)
    {
        calls.push_back(call);
        return works;
    }

    std::vector<std::string> calls;
    bool show_works = true, focus_works = true, hide_works = true;
    bool to_tray = true;
};

class FakeApp : public shell::Application {
public:
    std::optional<config::Icon> default_window_icon() const override { return icon; }
    // Any other label, or has_window set to false, gives nullptr. This lets tests exercise the
    // paths that have no main window.
    shell::Window* get_window(const std::string& label) override { return has_window && label == "main" ? &window : nullptr; }
    void exit(int code) override { exits.push_back(code); }
    bool tray_shown() const override { return tray_is_shown; }
    void call_page_function(const std::string& body, shell::PageCallDone done) override
    {
        page_calls.push_back({body, std::move(done)});
    }
    void run_after(std::chrono::milliseconds delay, std::function<void()> task) override
    {
        timers.push_back({delay, std::move(task)});
    }
    // The tray is recorded even when tray_error makes the call fail, so a test can still inspect
    // what was asked for.
    bridge::Result<void> add_tray(const config::Icon& tray_icon, const shell::Menu& tray_menu,
                                  shell::TrayMenuHandler handler) override
    {
        trays.push_back({tray_icon, tray_menu, std::move(handler)});
        if (tray_error)
            return bridge::Error{*tray_error};
        return {};
    }

    struct TrayCall {
        config::Icon icon;
        shell::Menu menu;
        shell::TrayMenuHandler handler;
    };

    // A 2 by 1 icon with eight pixel bytes. Tests reset it to exercise setup without a default
    // icon.
    std::optional<config::Icon> icon = config::Icon{2, 1, {1, 2, 3, 4, 5, 6, 7, 8}};
    bool has_window = true;
    FakeWindow window;
    // A page call keeps its completion callback. A test calls done to play the page finishing or
    // failing.
    struct PageCall {
        std::string body;
        shell::PageCallDone done;
    };
    struct Timer {
        std::chrono::milliseconds delay;
        std::function<void()> task;
    };

    std::vector<int> exits;
    std::vector<TrayCall> trays;
    std::vector<PageCall> page_calls;
    std::vector<Timer> timers;
    std::optional<std::string> tray_error;
    bool tray_is_shown = true;
};

}  // namespace quenlow::testing
