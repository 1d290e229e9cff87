/*
 * Checks that the router's command table and the granted permission list agree in both directions,
 * and that registering the plugins a second time is rejected without changing the table. Handled
 * keys are put in a set so that a key declared twice shows up as a size difference. A granted key
 * may lack a handler only when it is on one of the not-built lists.
 */
#include <algorithm>
#include <set>
#include <string>

#include "bridge_fixture.h"
#include "config/permission_set.h"

using namespace quenlow;

namespace {

// Granted to the page but called by nothing yet: they pass the gate and
// answer that they are not implemented (the README says so).
const std::set<std::string> k_granted_not_built_groups = {"event", "image", "menu", "resources", "tray", "webview"};
// These are single commands inside groups whose other commands are handled, so they cannot be
// listed by group.
const std::set<std::string> k_granted_not_built_commands = {
    "plugin:app|register_listener", "plugin:app|remove_listener", "plugin:window|current_monitor",
    "plugin:window|primary_monitor", "plugin:window|monitor_from_point", "plugin:window|available_monitors",
    "plugin:window|cursor_position", "plugin:window|activity_name", "plugin:window|scene_identifier",
};

// Returns the plugin part of a key, or an empty string when the key does not parse. Such a key is
// then judged only by the per-command list.
std::string group_of(const std::string& key)
{
    auto parsed = bridge::parse_command_key(key);
    return parsed ? parsed->plugin : std::string();
}

}  // namespace

using CommandTable = quenlow::testing::BridgeTest;

TEST_F(CommandTable, every_handled_command_is_granted_and_every_granted_one_is_handled)
{
    std::set<std::string> granted;
    for (const auto& permission : config::permitted_commands())
        granted.insert(permission.key);
    auto keys = router.command_keys();
    std::set<std::string> handled(keys.begin(), keys.end());
    EXPECT_EQ(handled.size(), keys.size()) << "a command is declared twice";

    for (const auto& key : handled)
        EXPECT_TRUE(granted.contains(key)) << key << " has a handler but the page may not call it";
    for (const auto& key : granted) {
        // EXPECT_NE on two bools demands exactly one of them, so a granted key is either handled
        // or not built, never both and never neither.
        bool not_built = k_granted_not_built_groups.contains(group_of(key)) || k_granted_not_built_commands.contains(key);
        EXPECT_NE(handled.contains(key), not_built)
            << key << (not_built ? " is handled now: take it off the not-built list" : " is granted but has no handler");
    }
}

TEST_F(CommandTable, registering_the_plugins_again_fails_with_the_plugin_name_and_keeps_the_table)
{
    auto before = router.command_keys();
    // The same services are passed again, so the only possible cause of failure is the repeat,
    // reported for the first plugin met again.
    auto again = plugins::register_all_plugins(router, {folders, workers, desktop, window});
    EXPECT_FALSE(again.ok());
    EXPECT_EQ(again.error(), "plugin registered twice: sql");
    // A failed registration must leave the key list exactly as it was, with nothing partly added.
    EXPECT_EQ(router.command_keys(), before);
}
