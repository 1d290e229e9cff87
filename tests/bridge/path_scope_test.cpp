/*
 * Tries ways of reaching a file outside the allowed folders through the file-system and export
 * commands, and tests the path helpers directly. PathAttackTest places a secret file in the
 * outside folder when it is built. expect_all_refused sends one path to every command and requires
 * the exact refusal text. expect_outside_untouched then checks that the outside folder holds only
 * the unchanged secret and that no copy was made. The RealPath and PercentDecode tests call
 * real_path and percent_decode without the router.
 */
#include "bridge/path_scope.h"
#include "bridge_fixture.h"

using namespace quenlow;
using quenlow::testing::BridgeTest;
using quenlow::testing::encode_uri_component;
namespace fs = std::filesystem;

// Each attack is tried through every command that could do harm with it; the
// outside folder must be exactly as it was afterwards.
class PathAttackTest : public BridgeTest {
protected:
    PathAttackTest()
    {
        put(secret(), "secret");
        std::filesystem::create_directories(folders.app_data / "sub");
    }

    fs::path secret() const { return outside() / "secret.txt"; }

    // shown is the path as the refusal text must repeat it. The write sends the path through the
    // encoded header; the other commands take it as the path argument.
    void expect_all_refused(const std::string& path, const std::string& shown)
    {
        const std::string refusal = "forbidden path: " + shown;
        for (const char* cmd : {"plugin:fs|read_text_file", "plugin:fs|exists", "plugin:fs|stat",
                                "plugin:fs|read_dir", "plugin:fs|mkdir", "plugin:fs|remove",
                                "plugin:fs|read_file_range", "plugin:sql|export_table"}) {
            bridge::Outcome outcome = call(cmd, {{"path", path}, {"options", {{"recursive", true}}}});
            EXPECT_EQ(outcome.error, refusal) << cmd << " " << path;
        }
        EXPECT_EQ(call("plugin:fs|copy_file", {{"fromPath", path}, {"toPath", (folders.app_data / "c").string()}}).error,
                  refusal);
        EXPECT_EQ(write("plugin:fs|write_text_file", encode_uri_component(path), "pwned").error, refusal);
        expect_outside_untouched();
    }

    void expect_outside_untouched()
    {
        EXPECT_EQ(read(secret()), "secret");
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(outside()))
            names.push_back(entry.path().filename().string());
        EXPECT_EQ(names, std::vector<std::string>{"secret.txt"});
        // c is the copy target inside app data, so its absence shows that the refused copy_file
        // wrote nothing.
        EXPECT_FALSE(fs::exists(folders.app_data / "c"));
    }
};

TEST_F(PathAttackTest, dot_dot_escapes_are_refused)
{
    auto escape = (folders.app_data / "sub/../../../outside/secret.txt").string();
    expect_all_refused(escape, escape);
    // The same escape through a folder that does not exist. Such a path cannot be resolved on
    // disk, and it must still be refused rather than slip through.
    auto missing = (folders.app_data / "missing/../../../outside/new.txt").string();
    expect_all_refused(missing, missing);
}

TEST_F(PathAttackTest, symbolic_links_leading_out_of_the_scope_are_refused)
{
    fs::create_symlink(secret(), folders.app_data / "link.txt");
    fs::create_directory_symlink(outside(), folders.app_data / "door");
    // A dangling link to a file not yet created outside; writing through it would create that file
    // there.
    fs::create_symlink(outside() / "new.txt", folders.app_data / "dangling.txt");
    for (const char* name : {"link.txt", "door/secret.txt", "dangling.txt"}) {
        auto path = (folders.app_data / name).string();
        expect_all_refused(path, path);
    }
    // The links themselves are still there: a refused remove touched nothing.
    EXPECT_TRUE(fs::is_symlink(folders.app_data / "link.txt"));
}

TEST_F(PathAttackTest, a_folder_differing_only_in_case_is_not_the_scope)
{
    // A sibling of the app data folder whose name differs only in case. The refused mkdir must not
    // create it.
    auto path = (folders.app_data.parent_path() / "COM.QUENLOW.APP/x.txt").string();
    expect_all_refused(path, path);
    EXPECT_FALSE(fs::exists(folders.app_data.parent_path() / "COM.QUENLOW.APP"));
}

TEST_F(PathAttackTest, relative_and_empty_paths_are_refused)
{
    auto cwd = fs::current_path();
    // The working folder is moved inside the scope, so a relative path taken as relative would
    // land in the scope; the test requires it to be refused anyway.
    fs::current_path(folders.app_data);
    expect_all_refused("sub", "sub");
    expect_all_refused("../../outside/secret.txt", "../../outside/secret.txt");
    expect_all_refused("", "");
    fs::current_path(cwd);
}

TEST_F(PathAttackTest, an_encoded_path_is_decoded_before_the_check)
{
    auto escape = (folders.app_data / "sub/../../../outside/evil.txt").string();
    EXPECT_EQ(write("plugin:fs|write_text_file", encode_uri_component(escape), "x").error,
              "forbidden path: " + escape);

    // A truncated escape, a non-hex escape and an encoded NUL make the header undecodable. That
    // gives its own error naming the command, not a path refusal.
    for (const char* bad : {"%", "%2", "%zz", "%00"}) {
        auto path = encode_uri_component(folders.app_data.string()) + "%2F" + bad;
        EXPECT_EQ(write("plugin:fs|write_text_file", path, "x").error,
                  "plugin:fs|write_text_file: the path header is not a valid encoded path")
            << bad;
    }
    // A plain argument path is taken as written: "%2e%2e" is a name here.
    auto literal = folders.app_data / "%2e%2e";
    // Argument paths are not percent-decoded, so this creates a folder literally named %2e%2e
    // inside app data.
    EXPECT_TRUE(call("plugin:fs|mkdir", {{"path", literal.string()}}).ok);
    EXPECT_TRUE(fs::is_directory(literal));
    expect_outside_untouched();
}

TEST_F(PathAttackTest, links_inside_the_scope_work_and_remove_takes_the_link)
{
    put(folders.app_data / "real.txt", "inside");
    fs::create_symlink(folders.app_data / "real.txt", folders.app_data / "alias.txt");
    bridge::Outcome outcome = call("plugin:fs|read_text_file", {{"path", (folders.app_data / "alias.txt").string()}});
    ASSERT_TRUE(outcome.ok) << outcome.error;
    EXPECT_EQ(static_cast<const bridge::Bytes&>(outcome.value.get_binary()), (bridge::Bytes{'i', 'n', 's', 'i', 'd', 'e'}));
    ASSERT_TRUE(call("plugin:fs|remove", {{"path", (folders.app_data / "alias.txt").string()}}).ok);
    // symlink_status inspects the link rather than its target, so this proves the link itself was
    // removed while the target kept its text.
    EXPECT_FALSE(fs::exists(fs::symlink_status(folders.app_data / "alias.txt")));
    EXPECT_EQ(read(folders.app_data / "real.txt"), "inside");
}

TEST(RealPath, resolves_links_and_dots_and_refuses_what_cannot_be_placed)
{
    // canonical clears links out of the root so real_path's results compare equal to paths built
    // on it. The pid keeps concurrent runs apart.
    auto root = fs::canonical(fs::temp_directory_path()) / ("quenlow-real-" + std::to_string(getpid()));
    fs::create_directories(root / "a/b");
    fs::create_directory_symlink(root / "a/b", root / "ab");
    // loop1 and loop2 point at each other, a cycle that real_path must refuse.
    fs::create_symlink("loop2", root / "loop1");
    fs::create_symlink("loop1", root / "loop2");
    // A relative link target resolves from the link's own folder, so a/rel leads to a/b.
    fs::create_symlink("b", root / "a/rel");

    EXPECT_EQ(bridge::real_path((root / "ab/../b/./new/file").string()), root / "a/b/new/file");
    EXPECT_EQ(bridge::real_path((root / "a/rel").string()), root / "a/b");
    EXPECT_EQ(bridge::real_path((root / "a//b/").string()), root / "a/b");
    EXPECT_EQ(bridge::real_path("/"), fs::path("/"));
    EXPECT_FALSE(bridge::real_path((root / "loop1").string()));
    // A missing folder followed by .. cannot be placed, whereas a missing tail after existing
    // folders (new/file above) can.
    EXPECT_FALSE(bridge::real_path((root / "missing/../x").string()));
    EXPECT_FALSE(bridge::real_path("a/b"));
    EXPECT_FALSE(bridge::real_path(""));
    // The explicit length of 8 keeps the embedded NUL and the byte after it in the string.
    EXPECT_FALSE(bridge::real_path(std::string("/tmp/a\0b", 8)));
    fs::remove_all(root);
}

TEST(PercentDecode, decodes_what_encode_uri_component_makes)
{
    EXPECT_EQ(bridge::percent_decode(encode_uri_component("/数据/a b%.txt")), "/数据/a b%.txt");
    EXPECT_EQ(bridge::percent_decode("%2f%2F"), "//");
    EXPECT_FALSE(bridge::percent_decode("%g0"));
}
