#include <gtest/gtest.h>

#include "bridge/router.h"

using namespace quenlow::bridge;

namespace {

Outcome dispatch_sync(const Router& router, Request request)
{
    Outcome result;
    router.dispatch(std::move(request), [&](Outcome outcome) { result = std::move(outcome); });
    return result;
}

Router admit_all_router() { return Router([](const Request&) { return std::nullopt; }); }

}  // namespace

TEST(Router, a_plugin_name_is_registered_only_once)
{
    Router router = admit_all_router();
    EXPECT_TRUE(router.register_plugin({"sql", {}}));
    EXPECT_TRUE(router.register_plugin({"fs", {}}));
    EXPECT_FALSE(router.register_plugin({"sql", {}}));
    EXPECT_EQ(router.plugin_names(), (std::vector<std::string>{"sql", "fs"}));
}

TEST(Router, routes_plugin_keys_to_their_handler)
{
    Router router = admit_all_router();
    router.register_plugin({"fs", {{"exists", [](Request r, Reply reply) {
                                        reply(Outcome::success(r.args["path"]));
                                    }}}});
    Request request{.cmd = "plugin:fs|exists", .args = {{"path", "/x"}}};
    Outcome outcome = dispatch_sync(router, request);
    ASSERT_TRUE(outcome.ok);
    EXPECT_EQ(outcome.value, "/x");
}

TEST(Router, refused_and_unknown_commands_still_reply)
{
    Router gated([](const Request& r) -> std::optional<std::string> {
        if (r.cmd == "plugin:fs|open")
            return "Command plugin:fs|open not allowed by ACL";
        return std::nullopt;
    });
    gated.register_plugin({"fs", {{"boom", [](Request, Reply) { throw std::runtime_error("disk"); }}}});

    EXPECT_EQ(dispatch_sync(gated, {.cmd = "plugin:fs|open"}).error, "Command plugin:fs|open not allowed by ACL");
    EXPECT_FALSE(dispatch_sync(gated, {.cmd = "plugin:fs|nothing"}).ok);
    EXPECT_FALSE(dispatch_sync(gated, {.cmd = "garbage"}).ok);
    EXPECT_EQ(dispatch_sync(gated, {.cmd = "plugin:fs|boom"}).error, "command failed: disk");
}

TEST(CommandKey, splits_plugin_and_core_keys)
{
    auto plugin = parse_command_key("plugin:sql|select");
    ASSERT_TRUE(plugin);
    EXPECT_EQ(plugin->plugin, "sql");
    EXPECT_EQ(plugin->command, "select");
    EXPECT_FALSE(parse_command_key("plugin:sql"));
    EXPECT_FALSE(parse_command_key("|x"));
    EXPECT_FALSE(parse_command_key("sql|"));
}
