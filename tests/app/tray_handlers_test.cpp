/*
 * Tests the tray, window-event and second-start handlers against FakeApp. A quit, from the tray
 * menu or from closing the window, sends the page k_quit_request_script and arms a backstop timer.
 * The app then exits with code 0 exactly once, on whichever comes first: the page call's
 * completion or the timer. QuitRequest carries that state from one handler call to the next. Tests
 * drive both ends by hand through the recorded page call and timer, in every order. Menu ids must
 * match exactly. Window events other than a close request cause no window calls, no page calls and
 * no prevented close.
 */
#include <gtest/gtest.h>

#include "app/tray_handlers.h"
#include "fake_app.h"

using namespace quenlow;
using shell::MenuEvent;
using shell::WindowEvent;
using shell::WindowEventKind;

using quenlow::testing::FakeApp;

TEST(SetupTray, builds_one_tray_with_the_icon_and_the_two_items)
{
    FakeApp app;
    // A result that converts to true means success. The quit request passed here is a temporary,
    // so the handler stored with the tray cannot depend on it later.
    EXPECT_TRUE(app::setup_tray(app, app::QuitRequest()));
    ASSERT_EQ(app.trays.size(), 1u);
    const auto& tray = app.trays[0];
    // Width, height and pixels must match FakeApp's default 2 by 1 icon.
    EXPECT_EQ(tray.icon.width, 2);
    EXPECT_EQ(tray.icon.height, 1);
    EXPECT_EQ(tray.icon.rgba, app.icon->rgba);
    ASSERT_EQ(tray.menu.items.size(), 2u);
    EXPECT_EQ(tray.menu.items[0].id, "show");
    EXPECT_EQ(tray.menu.items[0].label, "显示窗口");
    EXPECT_EQ(tray.menu.items[1].id, "quit");
    EXPECT_EQ(tray.menu.items[1].label, "退出");
    for (const auto& item : tray.menu.items) {
        EXPECT_TRUE(item.enabled) << item.id;
        EXPECT_EQ(item.accelerator, "") << item.id;
    }

    // The tray's menu handler is the tray-menu handler itself, with one quit
    // request for the life of the tray.
    tray.handler(app, MenuEvent{"quit"});
    // The copy shares the tray's single quit request. The second quit therefore adds no page call
    // or timer, and only one of each is expected.
    auto copy = tray.handler;
    copy(app, MenuEvent{"quit"});
    EXPECT_EQ(app.page_calls.size(), 1u);
    ASSERT_EQ(app.timers.size(), 1u);
    // Running the backstop by hand ends the quit with a single exit, code 0.
    app.timers[0].task();
    EXPECT_EQ(app.exits, std::vector<int>{0});
}

TEST(SetupTray, without_a_default_icon_says_so_and_succeeds_without_a_tray)
{
    FakeApp app;
    app.icon.reset();
    ::testing::internal::CaptureStderr();
    // A missing icon is not an error: setup succeeds, builds no tray and prints one line.
    auto result = app::setup_tray(app, app::QuitRequest());
    std::string printed = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(result);
    EXPECT_TRUE(app.trays.empty());
    EXPECT_EQ(printed, "[lib] No default window icon available; skipping tray setup\n");
}

TEST(SetupTray, a_tray_that_cannot_be_built_fails_the_setup)
{
    FakeApp app;
    app.tray_error = "no tray";
    // The text of the add_tray error becomes the setup's error unchanged.
    auto result = app::setup_tray(app, app::QuitRequest());
    EXPECT_FALSE(result);
    EXPECT_EQ(result.error(), "no tray");
}

TEST(TrayMenuEvent, dispatches_on_the_whole_id)
{
    struct Case {
        std::string id;
        std::vector<std::string> window_calls;
        std::size_t page_calls;
    };
    // Only the exact ids "show" and "quit" act. A case change, a trailing space or newline, an
    // empty id and an unknown id do nothing. "show" calls show and then focus. "quit" makes one
    // page call and one timer, so the page_calls column also gives the expected timer count.
    const std::vector<Case> cases = {
        {"show", {"show", "focus"}, 0},
        {"quit", {}, 1},
        {"Show", {}, 0},
        {"show ", {}, 0},
        {"quit\n", {}, 0},
        {"", {}, 0},
        {"hide", {}, 0},
    };
    for (const auto& c : cases) {
        FakeApp app;
        app::QuitRequest quit;
        app::on_tray_menu_event(app, MenuEvent{c.id}, quit);
        EXPECT_EQ(app.window.calls, c.window_calls) << "id \"" << c.id << "\"";
        EXPECT_EQ(app.page_calls.size(), c.page_calls) << "id \"" << c.id << "\"";
        EXPECT_EQ(app.timers.size(), c.page_calls) << "id \"" << c.id << "\"";
        // Nothing exits before the page's work has ended or the backstop fired.
        EXPECT_TRUE(app.exits.empty()) << "id \"" << c.id << "\"";
    }
}

TEST(TrayMenuEvent, quit_gives_the_page_its_quit_event_and_arms_the_backstop)
{
    FakeApp app;
    app::QuitRequest quit;
    app::on_tray_menu_event(app, MenuEvent{"quit"}, quit);
    ASSERT_EQ(app.page_calls.size(), 1u);
    // The body is exactly k_quit_request_script and names the quenlow:quit-requested event. The
    // backstop waits 10500 ms.
    EXPECT_EQ(app.page_calls[0].body, app::k_quit_request_script);
    EXPECT_NE(app.page_calls[0].body.find("\"quenlow:quit-requested\""), std::string::npos);
    ASSERT_EQ(app.timers.size(), 1u);
    EXPECT_EQ(app.timers[0].delay, std::chrono::milliseconds(10500));
}

TEST(TrayMenuEvent, quit_exits_once_with_code_zero_whichever_end_comes_first)
{
    enum class End { page_done, page_failed, backstop };
    struct Case {
        const char* name;
        std::vector<End> ends;
        std::string printed;
    };
    const std::string failed = "[lib] the page's quit work failed: the web process crashed\n";
    const std::string late = "[lib] the page did not finish its quit work in time; exiting without it\n";
    // Each case lists its ends in the order they happen, and the first end decides the log. A
    // completed page call logs nothing, a failed call logs its error, and the backstop logs that
    // it gave up. A later end adds neither a line nor a second exit.
    const std::vector<Case> cases = {
        {"the page's work ends", {End::page_done}, ""},
        {"the page's call fails", {End::page_failed}, failed},
        {"the page hangs", {End::backstop}, late},
        {"the page ends, then the backstop fires", {End::page_done, End::backstop}, ""},
        {"the page fails, then the backstop fires", {End::page_failed, End::backstop}, failed},
        {"the backstop fires, then the page ends", {End::backstop, End::page_done}, late},
        {"the backstop fires, then the page fails", {End::backstop, End::page_failed}, late},
    };
    for (const auto& c : cases) {
        FakeApp app;
        app::QuitRequest quit;
        app::on_tray_menu_event(app, MenuEvent{"quit"}, quit);
        ASSERT_EQ(app.page_calls.size(), 1u) << c.name;
        ASSERT_EQ(app.timers.size(), 1u) << c.name;
        ::testing::internal::CaptureStderr();
        for (End end : c.ends) {
            if (end == End::backstop)
                app.timers[0].task();
            else
                app.page_calls[0].done(end == End::page_failed ? bridge::Result<bool>(bridge::Error{"the web process crashed"})
                                                               : bridge::Result<bool>(false));
        }
        std::string printed = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(app.exits, std::vector<int>{0}) << c.name;
        EXPECT_EQ(printed, c.printed) << c.name;
    }
}

TEST(TrayMenuEvent, further_quits_are_ignored_while_waiting_and_after_the_exit)
{
    FakeApp app;
    app::QuitRequest quit;
    // Three clicks before the page answers still yield one page call and one timer, and nothing
    // exits yet.
    for (int click = 0; click < 3; ++click)
        app::on_tray_menu_event(app, MenuEvent{"quit"}, quit);
    EXPECT_EQ(app.page_calls.size(), 1u);
    EXPECT_EQ(app.timers.size(), 1u);
    EXPECT_TRUE(app.exits.empty());

    app.page_calls[0].done(false);
    // A click after the exit starts nothing: page calls, timers and exits each stay at one.
    app::on_tray_menu_event(app, MenuEvent{"quit"}, quit);
    EXPECT_EQ(app.page_calls.size(), 1u);
    EXPECT_EQ(app.timers.size(), 1u);
    EXPECT_EQ(app.exits, std::vector<int>{0});

    // "show" still works while quitting.
    app::on_tray_menu_event(app, MenuEvent{"show"}, quit);
    EXPECT_EQ(app.window.calls, (std::vector<std::string>{"show", "focus"}));
}

TEST(TrayMenuEvent, show_asks_for_focus_even_when_showing_was_refused)
{
    FakeApp app;
    // Focus is still requested after show reports failure; the show result does not gate the focus
    // call.
    app.window.show_works = false;
    app::QuitRequest quit;
    app::on_tray_menu_event(app, MenuEvent{"show"}, quit);
    EXPECT_EQ(app.window.calls, (std::vector<std::string>{"show", "focus"}));
}

TEST(TrayMenuEvent, show_without_a_main_window_does_nothing)
{
    FakeApp app;
    app.has_window = false;
    app::QuitRequest quit;
    // With no main window, "show" makes no window call and does not exit.
    app::on_tray_menu_event(app, MenuEvent{"show"}, quit);
    EXPECT_TRUE(app.window.calls.empty());
    EXPECT_TRUE(app.exits.empty());
}

TEST(WindowEvent, a_close_request_hides_the_window_and_quits_unless_a_shown_tray_keeps_it)
{
    struct Case {
        const char* name;
        bool tray_shown;
        bool to_tray;  // "关闭时最小化到托盘" as the page reported it
        bool quits;
    };
    // The close is always prevented and the window hidden, whether hide succeeds or not. The app
    // stays running only when a tray is shown and the window's setting asks to close to the tray,
    // so three of the four cases quit.
    const std::vector<Case> cases = {
        {"no tray shown, the setting on", false, true, true},
        {"no tray shown, the setting off", false, false, true},
        {"a tray, the setting on", true, true, false},
        {"a tray, the setting off", true, false, true},
    };
    for (const auto& c : cases) {
        for (bool hide_works : {true, false}) {
            FakeApp app;
            app.tray_is_shown = c.tray_shown;
            app.window.to_tray = c.to_tray;
            app.window.hide_works = hide_works;
            app::QuitRequest quit;
            WindowEvent event{WindowEventKind::close_requested};
            app::on_window_event(app, app.window, event, quit);
            EXPECT_EQ(app.window.calls, std::vector<std::string>{"hide"}) << c.name;
            EXPECT_TRUE(event.close_prevented) << c.name;
            // The close itself asks the page nothing; quitting is the tray's
            // quit: the page's quit work, with the backstop.
            bool quit_started = !app.timers.empty();
            EXPECT_EQ(quit_started, c.quits) << c.name;
            if (!c.quits) {
                EXPECT_TRUE(app.page_calls.empty()) << c.name;
                continue;
            }
            ASSERT_EQ(app.page_calls.size(), 1u) << c.name;
            EXPECT_EQ(app.page_calls[0].body, app::k_quit_request_script) << c.name;
            EXPECT_TRUE(app.exits.empty()) << c.name;
            // Completing the page's quit call is what brings the exit.
            app.page_calls[0].done(false);
            EXPECT_EQ(app.exits, std::vector<int>{0}) << c.name;
        }
    }
}

TEST(WindowEvent, a_close_while_quitting_does_not_quit_twice)
{
    FakeApp app;
    app.tray_is_shown = false;
    app::QuitRequest quit;
    app::on_tray_menu_event(app, MenuEvent{"quit"}, quit);
    WindowEvent event{WindowEventKind::close_requested};
    // With no tray shown this close would start a quit. The tray quit already did, so no second
    // page call or timer appears.
    app::on_window_event(app, app.window, event, quit);
    EXPECT_EQ(app.page_calls.size(), 1u);
    EXPECT_EQ(app.timers.size(), 1u);
}

TEST(SecondStart, presents_the_window)
{
    FakeApp app;
    // Only present is called. Once the main window is gone, the second start calls nothing, and
    // the list stays at one entry.
    app::on_second_start(app);
    EXPECT_EQ(app.window.calls, std::vector<std::string>{"present"});
    app.has_window = false;
    app::on_second_start(app);
    EXPECT_EQ(app.window.calls, std::vector<std::string>{"present"});
}

TEST(WindowEvent, other_events_are_left_alone)
{
    // For each of these kinds: no window call, no page call, and the close flag left unset.
    for (auto kind : {WindowEventKind::resized, WindowEventKind::moved, WindowEventKind::focused,
                      WindowEventKind::destroyed, WindowEventKind::scale_factor_changed,
                      WindowEventKind::theme_changed, WindowEventKind::file_drop}) {
        FakeApp app;
        app::QuitRequest quit;
        WindowEvent event{kind};
        app::on_window_event(app, app.window, event, quit);
        EXPECT_TRUE(app.window.calls.empty());
        EXPECT_TRUE(app.page_calls.empty());
        EXPECT_FALSE(event.close_prevented);
    }
}
