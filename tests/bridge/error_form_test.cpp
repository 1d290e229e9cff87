// Every registered command fails in the one form the page reads: a kind and
// a message that names the command. The commands come from the router's own
// table, so a command added later is held to the same form without being
// listed here; only the commands that ignore or may leave out every argument
// are named below.
#include <set>
#include <string>

#include "bridge_fixture.h"
#include "config/permission_set.h"

using namespace quenlow;
using bridge::ErrorKind;
using bridge::Json;
using bridge::Outcome;

namespace {

// They take no arguments and answer whatever they are sent.
const std::set<std::string> k_take_no_arguments = {
    "plugin:app|version",       "plugin:app|name",           "plugin:app|identifier",
    "plugin:app|shell_version", "plugin:app|bundle_type",    "plugin:app|supports_multiple_windows",
    "plugin:autostart|enable",  "plugin:autostart|disable",  "plugin:autostart|is_enabled",
    "plugin:process|restart",
};

// Every argument of these may be left out (the window's label, the dialogs'
// options, the exit code, which database to close).
bool takes_only_optional_arguments(const std::string& key)
{
    static const std::set<std::string> others = {"plugin:dialog|open", "plugin:dialog|save", "plugin:process|exit",
                                                 "plugin:sql|close"};
    return k_take_no_arguments.contains(key) || others.contains(key) ||
           (key.starts_with("plugin:window|") && key != "plugin:window|set_close_to_tray");
}

// The names the commands read their arguments under, in the arguments or
// (for the writes) in the headers.
const char* const k_argument_names[] = {
    "path",    "paths", "directory", "ext",  "db",    "query",  "values", "options", "fromPath", "toPath",
    "oldPath", "newPath", "message", "title", "kind", "clientConfig", "rid", "data", "code", "label", "on", "with",
};

// Every argument present, none of the type its command reads.
Json wrong_types()
{
    Json args = Json::object();
    for (const char* name : k_argument_names)
        args[name] = Json::array({Json::object()});
    return args;
}

bool names_the_command(const Outcome& outcome, const std::string& key)
{
    return outcome.error.starts_with(key + ": ");
}

}  // namespace

using ErrorForm = quenlow::testing::BridgeTest;

TEST_F(ErrorForm, every_command_answers_wrong_types_as_invalid_naming_the_command_and_never_as_missing)
{
    for (const auto& key : router.command_keys()) {
        SCOPED_TRACE(key);
        Outcome outcome = call(bridge::Request{.cmd = key, .args = wrong_types(), .headers = wrong_types()});
        if (k_take_no_arguments.contains(key)) {
            EXPECT_TRUE(outcome.ok) << outcome.error;
            continue;
        }
        ASSERT_FALSE(outcome.ok);
        EXPECT_EQ(bridge::kind_name(outcome.kind), "invalid") << outcome.error;
        EXPECT_TRUE(names_the_command(outcome, key)) << outcome.error;
        EXPECT_EQ(outcome.error.find("missing"), std::string::npos) << outcome.error;
    }
}

TEST_F(ErrorForm, every_command_answers_missing_arguments_as_invalid_naming_the_command_and_what_is_missing)
{
    for (const auto& key : router.command_keys()) {
        if (takes_only_optional_arguments(key))
            continue;
        SCOPED_TRACE(key);
        Outcome outcome = call(key);
        ASSERT_FALSE(outcome.ok);
        EXPECT_EQ(bridge::kind_name(outcome.kind), "invalid") << outcome.error;
        EXPECT_TRUE(names_the_command(outcome, key)) << outcome.error;
        EXPECT_NE(outcome.error.find("missing"), std::string::npos) << outcome.error;
    }
}

// A command with a file-system scope refuses a path outside it with the
// refusal text, which names the path (or, for a rename, the folder the entry
// would be in), and touches nothing.
TEST_F(ErrorForm, every_command_with_a_path_scope_refuses_a_path_outside_it)
{
    const std::string outside_file = (outside() / "x.txt").string();
    put(outside_file, "kept");
    int scoped = 0;
    for (const auto& key : router.command_keys()) {
        const config::Permission* permission = config::find_permission(key);
        if (!permission || permission->allow_paths.empty())
            continue;
        SCOPED_TRACE(key);
        ++scoped;
        Json paths = Json::object();
        for (const char* name : {"path", "fromPath", "toPath", "oldPath", "newPath"})
            paths[name] = outside_file;
        Outcome outcome = call(bridge::Request{.cmd = key, .args = paths, .headers = paths, .body = {'n', 'e', 'w'}});
        ASSERT_FALSE(outcome.ok);
        EXPECT_EQ(bridge::kind_name(outcome.kind), "refused") << outcome.error;
        EXPECT_TRUE(outcome.error.starts_with("forbidden path: " + outside().string())) << outcome.error;
        EXPECT_EQ(read(outside_file), "kept");
    }
    EXPECT_GT(scoped, 0);
}

// The commands that check a path or address of their own, each with a value
// outside what it admits.
TEST_F(ErrorForm, paths_and_addresses_outside_their_rules_are_refused)
{
    struct Case {
        std::string cmd;
        Json args;
        std::string refusal_start;
    };
    const std::string outside_db = (outside() / "a.db").string();
    const std::vector<Case> cases = {
        {"plugin:sql|load", {{"db", "sqlite:" + outside_db}}, "a database file must lie inside "},
        {"plugin:http|fetch", {{"clientConfig", {{"url", "http://127.0.0.1:9/"}}}},
         "url not allowed on the configured scope: http://127.0.0.1:9/"},
        {"plugin:shell|open", {{"path", outside_db}}, "Scoped command argument at position 0 must match regex validation "},
        {"plugin:window|set_title", {{"label", "main"}, {"value", "x"}}, "Command plugin:window|set_title not allowed by ACL"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cmd);
        Outcome outcome = call(c.cmd, c.args);
        ASSERT_FALSE(outcome.ok);
        EXPECT_EQ(bridge::kind_name(outcome.kind), "refused") << outcome.error;
        EXPECT_TRUE(outcome.error.starts_with(c.refusal_start)) << outcome.error;
    }
    EXPECT_FALSE(std::filesystem::exists(outside_db));
}

TEST_F(ErrorForm, work_that_was_tried_and_failed_is_failed_and_a_command_not_built_is_unavailable)
{
    Outcome missing = call("plugin:fs|read_text_file", {{"path", (folders.app_data / "none.txt").string()}});
    ASSERT_FALSE(missing.ok);
    EXPECT_EQ(bridge::kind_name(missing.kind), "failed");
    EXPECT_TRUE(names_the_command(missing, "plugin:fs|read_text_file")) << missing.error;

    Outcome not_built = call("plugin:window|current_monitor");
    ASSERT_FALSE(not_built.ok);
    EXPECT_EQ(bridge::kind_name(not_built.kind), "unavailable");
    EXPECT_EQ(not_built.error, "plugin:window|current_monitor: not implemented");
}
