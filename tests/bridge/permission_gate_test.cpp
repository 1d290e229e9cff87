/*
 * Tests the permission gate that every command passes before it runs, and the scope rules behind
 * it. It covers the permission list and its file-system scopes, gate refusals for unknown keys,
 * other windows and foreign origins, and the scope checks of remove, copy, write_file and reads.
 * It also covers the rules for shell open, HTTP urls and external links. Gate refusals are checked
 * by their exact text and by the fake window recording no action. Scope refusals are checked by
 * the file staying as it was or never being created.
 */
#include <set>

#include "bridge_fixture.h"
#include "plugins/opener/open_rule.h"

using namespace quenlow;
using quenlow::testing::BridgeTest;
using quenlow::testing::encode_uri_component;

namespace {

// One gate refusal: the case's name for the test, the command key, and the window and origin the
// request claims to come from.
struct GateCase {
    const char* name;
    std::string cmd;
    std::string window;
    std::string origin;
};

}  // namespace

TEST(PermissionSet, holds_the_table_the_additions_and_secret_storage_once_each_for_main)
{
    // Each permission must belong to window main, and each key must appear once; insert returns
    // false in its second member on a repeat.
    const auto& set = config::permitted_commands();
    std::set<std::string> keys;
    for (const auto& permission : set) {
        EXPECT_EQ(permission.window, "main") << permission.key;
        EXPECT_TRUE(keys.insert(permission.key).second) << "twice: " << permission.key;
    }
    // 117 of the table, seven added commands, two for what a close does, two of secret storage, and
    // the export's two: a file read in ranges and a table file written from the database.
    EXPECT_EQ(set.size(), 130u);
    // The added commands are named one by one, so replacing one with another command fails here
    // even though the count still matches.
    for (const char* key : {"plugin:sql|execute", "plugin:window|minimize", "plugin:window|toggle_maximize",
                            "plugin:window|hide", "plugin:window|start_dragging", "plugin:fs|write_file",
                            "plugin:secret|protect", "plugin:secret|unprotect", "plugin:http|fetch_cancel_body",
                            "plugin:window|internal_toggle_maximize", "plugin:app|version",
                            "plugin:window|set_close_to_tray", "plugin:window|is_close_to_tray",
                            "plugin:fs|read_file_range", "plugin:sql|export_table"})
        EXPECT_TRUE(keys.count(key)) << key;
}

TEST(PermissionSet, file_system_scopes_in_their_order)
{
    // The scoped permissions are kept in the order permitted_commands gives, so the comparison
    // below checks order as well as contents.
    std::vector<std::pair<std::string, std::vector<std::string_view>>> scoped;
    for (const auto& permission : config::permitted_commands())
        if (!permission.allow_paths.empty())
            scoped.emplace_back(permission.key, permission.allow_paths);
    using Scope = std::vector<std::string_view>;
    // Reads, writes, mkdir, exists, read_dir, stat and the export reach both folders. Remove, copy
    // and rename reach app data only, and write_file reaches only the temporary folder.
    const Scope both{"$APPDATA/**", "$DOCUMENT/**"};
    const Scope app_data{"$APPDATA/**"};
    EXPECT_EQ(scoped, (std::vector<std::pair<std::string, Scope>>{
                          {"plugin:fs|read_text_file", both},
                          {"plugin:fs|read_file_range", both},
                          {"plugin:fs|write_text_file", both},
                          {"plugin:fs|mkdir", both},
                          {"plugin:fs|exists", both},
                          {"plugin:fs|remove", app_data},
                          {"plugin:fs|copy_file", app_data},
                          {"plugin:fs|read_dir", both},
                          {"plugin:fs|stat", both},
                          {"plugin:fs|write_file", {"$TEMP/**"}},
                          {"plugin:fs|rename", app_data},
                          {"plugin:sql|export_table", both},
                      }));
}

// Each parameter gets its own BridgeTest fixture, so every case starts with an empty action list
// on the fake window.
class GateTest : public BridgeTest, public ::testing::WithParamInterface<GateCase> {};

TEST_P(GateTest, refuses_with_the_command_text_and_runs_nothing)
{
    const GateCase& c = GetParam();
    // Label and title are supplied so that only the gate, not a missing argument, can stop the
    // call.
    bridge::Outcome outcome = call(bridge::Request{.cmd = c.cmd, .args = {{"label", "main"}, {"title", "x"}},
                                                   .window = c.window, .origin = c.origin});
    EXPECT_FALSE(outcome.ok);
    // The gate gives one text whatever the reason, naming the key exactly as sent.
    EXPECT_EQ(outcome.error, "Command " + c.cmd + " not allowed by ACL");
    EXPECT_TRUE(window.actions.empty());
}

// Each case differs from a granted call in one thing: the key, the window or the origin. The
// origins include ones that only resemble the app's origin, so a prefix or near match must not
// pass.
INSTANTIATE_TEST_SUITE_P(
    Refusals, GateTest,
    ::testing::Values(GateCase{"unknown_command", "plugin:nothing|here", "main", config::k_app_origin},
                      GateCase{"window_setter", "plugin:window|set_title", "main", config::k_app_origin},
                      GateCase{"window_close", "plugin:window|close", "main", config::k_app_origin},
                      GateCase{"fs_open", "plugin:fs|open", "main", config::k_app_origin},
                      GateCase{"core_key_without_prefix", "window|minimize", "main", config::k_app_origin},
                      GateCase{"another_window", "plugin:window|minimize", "settings", config::k_app_origin},
                      GateCase{"remote_origin", "plugin:window|minimize", "main", "https://example.com"},
                      GateCase{"lookalike_origin", "plugin:window|minimize", "main", "quenlow://localhost.evil"},
                      GateCase{"dev_server_lookalike", "plugin:window|minimize", "main", "http://localhost:14200"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

#ifndef QUENLOW_DEV_BUILD
// Only a development build admits the dev server's page.
INSTANTIATE_TEST_SUITE_P(
    ReleaseRefusals, GateTest,
    ::testing::Values(GateCase{"dev_server_origin", "plugin:window|minimize", "main", config::k_dev_server_origin}),
    [](const auto& param_info) { return std::string(param_info.param.name); });
#else
// In a development build, the same request that a release build refuses from the dev server's
// origin reaches the window handler.
TEST_F(BridgeTest, a_development_build_admits_the_dev_server_origin)
{
    bridge::Outcome outcome = call(bridge::Request{.cmd = "plugin:window|minimize", .args = {{"label", "main"}},
                                                   .window = "main", .origin = config::k_dev_server_origin});
    EXPECT_TRUE(outcome.ok) << outcome.error;
    EXPECT_EQ(window.actions, std::vector<std::string>{"minimize"});
}
#endif

TEST_F(BridgeTest, a_refused_name_with_control_characters_is_repeated_whole)
{
    struct Case {
        std::string cmd;
        std::string shown;
    };
    // NUL, newline, DEL and escape appear as \x followed by two lowercase hex digits, so the
    // refusal holds no raw control byte. The explicit string lengths keep the NUL in the name.
    const std::vector<Case> cases = {
        {std::string("plugin:app|version\0x", 20), "plugin:app|version\\x00x"},
        {std::string("\0plugin:app|version", 19), "\\x00plugin:app|version"},
        {"plugin:app|version\nplugin:fs|remove", "plugin:app|version\\x0aplugin:fs|remove"},
        {"plugin:app|\x7f\x1b[31m", "plugin:app|\\x7f\\x1b[31m"},
    };
    for (const auto& c : cases) {
        bridge::Outcome outcome = call(c.cmd);
        EXPECT_FALSE(outcome.ok) << c.shown;
        // Every byte of the name is repeated, including what follows the NUL or the newline.
        EXPECT_EQ(outcome.error, "Command " + c.shown + " not allowed by ACL");
    }
}

TEST_F(BridgeTest, a_granted_command_passes_the_gate)
{
    bridge::Outcome outcome = call("plugin:window|minimize", {{"label", "main"}});
    EXPECT_TRUE(outcome.ok) << outcome.error;
    EXPECT_EQ(window.actions, std::vector<std::string>{"minimize"});
}

TEST_F(BridgeTest, remove_in_documents_is_refused_while_writing_text_there_succeeds)
{
    auto file = folders.documents / "export.txt";
    // The documents folder is in the write scope, so text can be written there.
    ASSERT_TRUE(write("plugin:fs|write_text_file", encode_uri_component(file.string()), "data").ok);
    EXPECT_EQ(read(file), "data");

    // Remove is scoped to app data only, so the same file is refused and still exists afterwards.
    bridge::Outcome removed = call("plugin:fs|remove", {{"path", file.string()}});
    EXPECT_EQ(removed.error, "forbidden path: " + file.string());
    EXPECT_TRUE(std::filesystem::exists(file));

    bridge::Outcome copied = call("plugin:fs|copy_file", {{"fromPath", file.string()},
                                                          {"toPath", (folders.app_data / "x").string()}});
    // copy_file checks its source too: the target lies inside app data, yet the documents source
    // is refused.
    EXPECT_EQ(copied.error, "forbidden path: " + file.string());
}

TEST_F(BridgeTest, write_file_reaches_only_the_temporary_folder)
{
    auto inside = temp() / "download.bin";
    EXPECT_TRUE(write("plugin:fs|write_file", encode_uri_component(inside.string()), "MZ").ok);
    EXPECT_EQ(read(inside), "MZ");
    auto installer = temp() / "Quenlow_1.2.0_setup.exe";
    EXPECT_TRUE(write_installer(installer, "MZ").ok);
    EXPECT_EQ(read(installer), "MZ");

    // App data, documents and the outside folder are all outside write_file's scope, and nothing
    // is created in any of them.
    for (const auto& elsewhere : {folders.app_data / "a.exe", folders.documents / "a.exe", outside() / "a.exe"}) {
        bridge::Outcome outcome = write("plugin:fs|write_file", encode_uri_component(elsewhere.string()), "MZ");
        EXPECT_EQ(outcome.error, "forbidden path: " + elsewhere.string());
        EXPECT_FALSE(std::filesystem::exists(elsewhere));
    }
}

TEST_F(BridgeTest, the_temporary_and_configuration_folders_are_outside_the_read_and_remove_scopes)
{
    // The configuration folder holds the secret storage's key file.
    for (const auto& file : {temp() / "x.txt", folders.app_config / "master.key", folders.app_cache / "c"}) {
        // Each file is created first, so the refusal cannot be put down to a missing file, and the
        // file must survive the refused remove.
        put(file, "x");
        EXPECT_EQ(call("plugin:fs|read_text_file", {{"path", file.string()}}).error, "forbidden path: " + file.string());
        EXPECT_EQ(call("plugin:fs|remove", {{"path", file.string()}}).error, "forbidden path: " + file.string());
        EXPECT_TRUE(std::filesystem::exists(file));
    }
}

TEST_F(BridgeTest, shell_open_admits_links_and_the_installer_only)
{
    // Every refused value gets the same text, which ends with the open rule itself.
    const std::string refusal =
        std::string("Scoped command argument at position 0 must match regex validation ") + plugins::k_open_rule;
    auto installer = temp() / "Quenlow_1.2.0_setup.exe";
    ASSERT_TRUE(write_installer(installer, "MZ").ok);
    put(folders.app_data / "Quenlow_1.2.0_setup.exe", "MZ");
    // A link in the temporary folder with an installer-style name that points into app data. It
    // must be refused even though its name fits.
    std::filesystem::create_symlink(folders.app_data / "Quenlow_1.2.0_setup.exe",
                                    temp() / "Quenlow_9.9.9_setup.exe");

    struct Case {
        std::string value;
        bool admitted;
    };
    // Web, mail and phone links and the installer at its exact temporary path are admitted. File
    // and script schemes, other files, a dotted route to the installer, a bare scheme and a value
    // with an embedded newline are refused.
    const std::vector<Case> cases = {
        {"https://example.com/page", true},
        {"http://example.com", true},
        {"mailto:someone@example.com", true},
        {"tel:12345", true},
        {installer.string(), true},
        {"/etc/passwd", false},
        {(folders.app_data / "Quenlow_1.2.0_setup.exe").string(), false},
        {(temp() / "other.exe").string(), false},
        {(temp() / "sub/../Quenlow_1.2.0_setup.exe").string(), false},
        {(temp() / "Quenlow_9.9.9_setup.exe").string(), false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"https://", false},
        {"https://example.com\nfile:///etc/passwd", false},
    };
    for (const auto& c : cases) {
        // The list is cleared each round, so a count of one shows that this value alone opened
        // something.
        desktop.opened.clear();
        bridge::Outcome outcome = call("plugin:shell|open", {{"path", c.value}});
        if (c.admitted) {
            EXPECT_TRUE(outcome.ok) << c.value << ": " << outcome.error;
            EXPECT_EQ(desktop.opened.size(), 1u) << c.value;
        } else {
            EXPECT_EQ(outcome.error, refusal) << c.value;
            EXPECT_TRUE(desktop.opened.empty()) << c.value;
        }
    }
}

TEST(HttpScope, admits_https_urls_only)
{
    // The scheme is matched regardless of case, and a numeric host with a port is admitted.
    for (const char* url : {"https://example.com", "https://example.com/a?b=c", "HTTPS://EXAMPLE.COM/x",
                            "https://127.0.0.1:8443/"})
        EXPECT_TRUE(config::http_url_allowed(url)) << url;
    // Refused: other schemes, a missing host, a missing double slash, empty, scheme-relative, and
    // a leading space before an otherwise valid url.
    for (const char* url : {"http://example.com", "ftp://example.com", "file:///etc/passwd", "https://", "https:///x",
                            "https:example.com", "", "//example.com", " https://example.com"})
        EXPECT_FALSE(config::http_url_allowed(url)) << url;
    EXPECT_EQ(config::http_scope_refusal("http://example.com"),
              "url not allowed on the configured scope: http://example.com");
}

TEST(LinkPolicy, only_web_mail_and_phone_links_leave_for_the_system)
{
    EXPECT_TRUE(plugins::link_may_open_externally("https://example.com/doc"));
    EXPECT_TRUE(plugins::link_may_open_externally("mailto:a@b.c"));
    // File links, the app's own scheme and bare local paths are not handed to the system, even
    // when the path names an installer.
    EXPECT_FALSE(plugins::link_may_open_externally("file:///etc/passwd"));
    EXPECT_FALSE(plugins::link_may_open_externally("quenlow://localhost/notes"));
    EXPECT_FALSE(plugins::link_may_open_externally("/tmp/Quenlow_1.0.0_setup.exe"));
}
