/*
 * Sends inputs built to cost the bridge heavy work and checks that it answers each one briefly and
 * keeps running. One test runs the bridge on a list of requests and reads its exit code, error
 * output and answers by id. The others call commands through the fixture with a path of a hundred
 * thousand parts and a fifty-megabyte command name.
 */
#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "../plugins/secret/bridge_process.h"
#include "bridge_fixture.h"

using namespace quenlow;
using nlohmann::json;

namespace {

// Builds a basename request whose args carry an extra member of depth nested empty arrays. For
// example, depth 2 gives "x":[[]].
std::string nested_request(int id, int depth)
{
    return R"({"id":)" + std::to_string(id) + R"(,"cmd":"plugin:path|basename","args":{"path":"a","x":)" +
           std::string(static_cast<std::size_t>(depth), '[') + std::string(static_cast<std::size_t>(depth), ']') +
           "}}";
}

}  // namespace

TEST(HostileRequests, deeply_nested_requests_are_refused_and_the_server_lives_on)
{
    test::TempFolder home;
    auto run = test::run_bridge(home.path(), {
                                                 json(nested_request(1, 50'000)),
                                                 json(nested_request(2, 600)),
                                                 json(nested_request(3, 500)),
                                                 json{{"id", 4}, {"cmd", "plugin:path|basename"}, {"args", {{"path", "/x/y.md"}}}},
                                             });
    EXPECT_EQ(run.exit_code, 0) << run.errors;
    // Depths 50,000 and 600 exceed the 512-level limit and get the same invalid answer. Depth 500,
    // plus the request and args objects, stays under it.
    for (int id : {1, 2}) {
        ASSERT_TRUE(run.answers.contains(id)) << id;
        EXPECT_EQ(run.answers[id]["error"], (json{{"kind", "invalid"},
                                                 {"message", "malformed request: the request nests deeper than 512 levels"}}));
    }
    EXPECT_EQ(run.answers[3]["ok"], true) << run.answers[3].dump();
    // The plain request after the refused ones is still answered, so the refusals did not end the
    // run.
    EXPECT_EQ(run.answers[4]["value"], "y.md");
}

using HostilePaths = quenlow::testing::BridgeTest;

TEST_F(HostilePaths, a_path_of_a_hundred_thousand_parts_is_refused_within_a_second)
{
    std::string path = folders.app_data.string();
    for (int i = 0; i < 100'000; ++i)
        path += "/a";
    auto started = std::chrono::steady_clock::now();
    for (const char* command : {"plugin:fs|read_text_file", "plugin:fs|exists", "plugin:fs|stat"}) {
        auto outcome = call(command, {{"path", path}});
        EXPECT_FALSE(outcome.ok) << command;
    }
    // All three commands together must finish within one second, which limits the work done per
    // path part.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
}

TEST_F(HostilePaths, an_unknown_command_of_fifty_megabytes_is_named_in_short)
{
    auto outcome = call(std::string("plugin:sql|") + std::string(50'000'000, 'x'));
    EXPECT_FALSE(outcome.ok);
    // The error must not repeat the whole name: it stays under 1000 characters.
    EXPECT_LT(outcome.error.size(), 1000U);
}
