/*
 * Tests the path plugin's resolve_directory and join commands through the bridge fixture, and
 * tests the lexical helpers of path_text directly.
 */
#include "../bridge/bridge_fixture.h"
#include "plugins/path/path_text.h"

using namespace quenlow;
using quenlow::testing::BridgeTest;
namespace text = quenlow::plugins::path_text;

using PathPlugin = BridgeTest;

TEST_F(PathPlugin, base_directories_are_the_real_folders)
{
    // Each directory number is paired with the fixture folder it must resolve to. 13 must be
    // rejected as unknown, and an empty argument object as missing, with error texts that name the
    // command.
    for (auto [number, folder] : {std::pair{14, folders.app_data}, {12, temp()}, {6, folders.documents}}) {
        bridge::Outcome outcome = call("plugin:path|resolve_directory", {{"directory", number}});
        ASSERT_TRUE(outcome.ok) << outcome.error;
        EXPECT_EQ(outcome.value, folder.string()) << number;
    }
    EXPECT_EQ(call("plugin:path|resolve_directory", {{"directory", 13}}).error,
              "plugin:path|resolve_directory: unknown base directory 13");
    EXPECT_EQ(call("plugin:path|resolve_directory", bridge::Json::object()).error,
              "plugin:path|resolve_directory: missing number argument directory");
}

TEST_F(PathPlugin, the_installer_path_joins_as_the_updater_needs_it)
{
    bridge::Outcome outcome =
        call("plugin:path|join", {{"paths", {temp().string(), "Quenlow_1.2.0_setup.exe"}}});
    ASSERT_TRUE(outcome.ok) << outcome.error;
    EXPECT_EQ(outcome.value, (temp() / "Quenlow_1.2.0_setup.exe").string());
    // Entries that are not text make the whole join fail instead of being converted.
    EXPECT_EQ(call("plugin:path|join", {{"paths", {1, 2}}}).error,
              "plugin:path|join: every entry of paths must be text");
}

TEST(PathText, lexical_operations)
{
    struct Case {
        std::string got, expected;
    };
    // Worked cases follow. In "a/../../b" the first ".." cancels "a" and the second stays, since
    // the path is relative. "/../x" cannot rise above the root. join skips the empty entry, and
    // ".." removes "backups". resolve restarts at "/b", and "c/.." cancels, so "/cwd" is unused.
    // extname drops the dot and finds none in a name that only starts with one.
    const std::vector<Case> cases = {
        {text::normalize("/a//b/./c/../d/"), "/a/b/d/"},
        {text::normalize("a/../../b"), "../b"},
        {text::normalize("/../x"), "/x"},
        {text::normalize(""), "."},
        {text::join({"/data", "backups", "", "../db.sqlite"}), "/data/db.sqlite"},
        {text::join({}), "."},
        {text::resolve({"a", "/b", "c/.."}, "/cwd"), "/b"},
        {text::resolve({"a/b/"}, "/cwd"), "/cwd/a/b"},
        {text::dirname("/a/b/c.txt"), "/a/b"},
        {text::dirname("/a/b/"), "/a"},
        {text::dirname("/a"), "/"},
        {text::dirname("c.txt"), "."},
        {text::basename("/a/b/c.tar.gz"), "c.tar.gz"},
        {text::basename("/a/b/c.txt", ".txt"), "c"},
        {text::basename("/a/b/"), "b"},
        {text::extname("/a/b/c.tar.gz"), "gz"},
        {text::extname("/a/.profile"), ""},
        {text::extname("/a/b"), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.expected);
    EXPECT_TRUE(text::is_absolute("/x"));
    EXPECT_FALSE(text::is_absolute("x/y"));
}
