/*
 * Runs the desktop-facing plugins through the bridge fixture, whose desktop and window fakes
 * record each action and supply the answers. The tests cover the fixed plugin order, the app
 * getters, message and file dialogs, and shell opening. They also cover process exit and restart,
 * main-window actions and getters, the close-to-tray setting, and the autostart entry file. A last
 * test calls autostart_entry directly to check how the program path is quoted.
 */
#include "../bridge/bridge_fixture.h"
#include "plugins/autostart/autostart_entry.h"

using namespace quenlow;
using quenlow::testing::BridgeTest;
namespace fs = std::filesystem;

using DesktopPlugins = BridgeTest;

TEST_F(DesktopPlugins, plugins_are_registered_once_in_the_fixed_order)
{
    // The list comes back in registration order, so any change to the order in which the plugins
    // are registered shows up here.
    EXPECT_EQ(router.plugin_names(), (std::vector<std::string>{"sql", "fs", "http", "dialog", "shell", "process",
                                                               "autostart", "app", "path", "window", "secret"}));
}

TEST_F(DesktopPlugins, app_getters_answer_the_identity)
{
    EXPECT_EQ(call("plugin:app|version").value, "1.0.0");
    EXPECT_EQ(call("plugin:app|name").value, "Quenlow");
    EXPECT_EQ(call("plugin:app|identifier").value, "com.quenlow.app");
}

TEST_F(DesktopPlugins, the_alert_is_a_message_box_that_does_not_wait)
{
    // With no title or kind given, the message is recorded with "Quenlow" as its title and "info"
    // as its kind.
    bridge::Outcome outcome = call("plugin:dialog|message", {{"message", "数据库初始化失败"}});
    ASSERT_TRUE(outcome.ok) << outcome.error;
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages[0], (std::vector<std::string>{"Quenlow", "数据库初始化失败", "info"}));
    EXPECT_EQ(call("plugin:dialog|message", {{"message", "x"}, {"kind", "fatal"}}).error,
              "plugin:dialog|message: unknown message kind fatal");
    // A call with no message argument fails.
    EXPECT_FALSE(call("plugin:dialog|message", bridge::Json::object()).ok);
}

TEST_F(DesktopPlugins, file_dialogs_answer_the_choice_or_null)
{
    // The fake answers both open and save. With multiple set, the whole list comes back; otherwise
    // only the first entry does.
    desktop.dialog_answer = {"/home/a.txt", "/home/b.txt"};
    bridge::Outcome many = call("plugin:dialog|open", {{"options", {{"multiple", true}, {"title", "选择"}}}});
    EXPECT_EQ(many.value, bridge::Json({"/home/a.txt", "/home/b.txt"}));
    EXPECT_EQ(call("plugin:dialog|open").value, "/home/a.txt");
    EXPECT_EQ(call("plugin:dialog|save", {{"options", {{"defaultPath", "/home/x.json"}}}}).value, "/home/a.txt");
    ASSERT_EQ(desktop.dialogs.size(), 3u);
    EXPECT_TRUE(desktop.dialogs[0].multiple);
    EXPECT_EQ(desktop.dialogs[0].title, "选择");
    EXPECT_TRUE(desktop.dialogs[2].save);
    EXPECT_EQ(desktop.dialogs[2].default_path, "/home/x.json");
    desktop.dialog_answer.clear();
    // An empty answer is a cancelled dialog and comes back as JSON null.
    EXPECT_TRUE(call("plugin:dialog|open").value.is_null());
}

TEST_F(DesktopPlugins, shell_opens_links_as_they_are_and_the_installer_as_a_file_uri)
{
    // The installer is written through the bridge first, so the shell test opens an existing file.
    ASSERT_TRUE(write_installer(temp() / "Quenlow_2.0.0_setup.exe", "MZ").ok);
    ASSERT_TRUE(call("plugin:shell|open", {{"path", "https://example.com/a b"}}).ok);
    ASSERT_TRUE(call("plugin:shell|open", {{"path", (temp() / "Quenlow_2.0.0_setup.exe").string()}}).ok);
    EXPECT_EQ(desktop.opened, (std::vector<std::string>{"https://example.com/a b",
                                                        "file://" + temp().string() + "/Quenlow_2.0.0_setup.exe"}));
    // The "with" argument is refused rather than ignored.
    EXPECT_EQ(call("plugin:shell|open", {{"path", "https://example.com"}, {"with", "/bin/sh"}}).error,
              "plugin:shell|open: opening with a chosen program is not supported");
}

TEST_F(DesktopPlugins, process_exit_and_restart_go_to_the_desktop)
{
    EXPECT_TRUE(call("plugin:process|exit", {{"code", 0}}).ok);
    EXPECT_TRUE(call("plugin:process|exit", {{"code", 3}}).ok);
    // A code that is not a number fails and is not recorded, so only 0 and 3 reach the desktop.
    EXPECT_FALSE(call("plugin:process|exit", {{"code", "x"}}).ok);
    EXPECT_EQ(desktop.exits, (std::vector<int>{0, 3}));
    EXPECT_TRUE(call("plugin:process|restart").ok);
    EXPECT_EQ(desktop.restarts, 1);
}

TEST_F(DesktopPlugins, window_commands_act_on_main_and_getters_read_its_state)
{
    const bridge::Json main = {{"label", "main"}};
    EXPECT_EQ(call("plugin:window|is_maximized", main).value, false);
    for (const char* cmd : {"plugin:window|minimize", "plugin:window|toggle_maximize", "plugin:window|hide",
                            "plugin:window|start_dragging", "plugin:window|internal_toggle_maximize"})
        EXPECT_TRUE(call(cmd, main).ok) << cmd;
    // internal_toggle_maximize is recorded as toggle_maximize, the same action as its public form.
    EXPECT_EQ(window.actions, (std::vector<std::string>{"minimize", "toggle_maximize", "hide", "start_dragging",
                                                        "toggle_maximize"}));
    // The getters read the fake's current state, so changing it here changes their answers.
    window.current.maximized = true;
    window.current.width = 1200;
    window.current.height = 800;
    EXPECT_EQ(call("plugin:window|is_maximized", main).value, true);
    EXPECT_EQ(call("plugin:window|outer_size", main).value, bridge::Json({{"width", 1200}, {"height", 800}}));
    EXPECT_EQ(call("plugin:window|get_all_windows").value, bridge::Json::array({"main"}));
    // Any label but "main" is answered as a window that does not exist.
    EXPECT_EQ(call("plugin:window|minimize", {{"label", "other"}}).error,
              "plugin:window|minimize: window not found: other");
}

TEST_F(DesktopPlugins, the_page_reports_what_a_close_does_and_reads_it_back)
{
    const bridge::Json main = {{"label", "main"}};
    // Close-to-tray is on until the page turns it off.
    EXPECT_EQ(call("plugin:window|is_close_to_tray", main).value, true);
    ASSERT_TRUE(call("plugin:window|set_close_to_tray", {{"label", "main"}, {"on", false}}).ok);
    EXPECT_FALSE(window.to_tray);
    EXPECT_EQ(call("plugin:window|is_close_to_tray", main).value, false);
    // With the label left out, the command acts on the main window.
    ASSERT_TRUE(call("plugin:window|set_close_to_tray", {{"on", true}}).ok);
    EXPECT_TRUE(window.to_tray);

    // Anything but a boolean leaves the setting as it was.
    const std::string missing = "plugin:window|set_close_to_tray: missing argument on";
    const std::string wrong = "plugin:window|set_close_to_tray: argument on must be true or false";
    // A null counts as missing; the string "false" and the number 0 are the wrong type. None of
    // them changes the setting.
    for (const auto& [args, error] : std::vector<std::pair<bridge::Json, std::string>>{
             {{{"label", "main"}}, missing},
             {{{"on", nullptr}}, missing},
             {{{"on", "false"}}, wrong},
             {{{"on", 0}}, wrong},
         }) {
        EXPECT_EQ(call("plugin:window|set_close_to_tray", args).error, error) << args.dump();
        EXPECT_TRUE(window.to_tray) << args.dump();
    }
    EXPECT_EQ(call("plugin:window|set_close_to_tray", {{"label", "other"}, {"on", false}}).error,
              "plugin:window|set_close_to_tray: window not found: other");
    EXPECT_TRUE(window.to_tray);
}

TEST_F(DesktopPlugins, autostart_writes_the_entry_with_the_program_path)
{
    // The entry is written to an autostart folder beside the application's configuration folder.
    auto entry = folders.app_config.parent_path() / "autostart/quenlow.desktop";
    EXPECT_EQ(call("plugin:autostart|is_enabled").value, false);
    ASSERT_TRUE(call("plugin:autostart|enable").ok);
    EXPECT_EQ(call("plugin:autostart|is_enabled").value, true);
    std::string text = read(entry);
    // The Exec line quotes the path that /proc/self/exe links to.
    EXPECT_NE(text.find("Exec=\"" + fs::read_symlink("/proc/self/exe").string() + "\"\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Name=Quenlow\n"), std::string::npos);
    ASSERT_TRUE(call("plugin:autostart|disable").ok);
    EXPECT_FALSE(fs::exists(entry));
    // Disabling again when no entry exists still succeeds.
    EXPECT_TRUE(call("plugin:autostart|disable").ok);
}

TEST(AutostartEntry, quotes_the_program_path)
{
    // The input is the path /opt/my "q"$ 100%\x/quenlow. Inside the quotes, a quote becomes \\", a
    // $ becomes \\$, a % becomes %% and a backslash becomes \\\\. This matches the Exec quoting of
    // the Desktop Entry format followed by its general string escaping.
    std::string entry = plugins::autostart_entry(R"(/opt/my "q"$ 100%\x/quenlow)").value();
    EXPECT_NE(entry.find(R"(Exec="/opt/my \\"q\\"\\$ 100%%\\\\x/quenlow")"), std::string::npos) << entry;
    // A line break cannot be quoted inside a one-line Exec entry, so it is refused.
    EXPECT_EQ(plugins::autostart_entry("/opt/a\nb").error(), "the program's path holds a line break");
}
