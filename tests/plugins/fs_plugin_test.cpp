/*
 * Exercises the fs plugin through the bridge fixture. write_text_file takes the URI-encoded path
 * in a header and the content as the body, while the other commands take JSON arguments. Reads
 * come back as JSON binary. The tests cover byte-exact round trips, whole-file replacement,
 * refused options and failing writes, the directory and stat answers, mkdir, exists, remove and
 * copy, and rename. They also cover ranged reads and their bounds. One test calls the fs_ops
 * functions directly to show that a folder swapped for a link is not followed.
 */
#include <sys/stat.h>

#include "../bridge/bridge_fixture.h"
#include "plugins/fs/fs_ops.h"

using namespace quenlow;
using quenlow::testing::BridgeTest;
using quenlow::testing::encode_uri_component;
namespace fs = std::filesystem;

namespace {

// Read results are JSON binary; copying the bytes into a string keeps embedded NUL bytes.
std::string text_of(const bridge::Outcome& outcome)
{
    const auto& bytes = outcome.value.get_binary();
    return {bytes.begin(), bytes.end()};
}

std::vector<std::string> names_in(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // Sorted, because directory_iterator gives no order.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

using FsPlugin = BridgeTest;

TEST_F(FsPlugin, text_and_bytes_round_trip_unchanged)
{
    // The cases are Chinese text with emoji and a CRLF, six raw bytes with NULs and 0xff, and an
    // empty file. The explicit length 6 keeps the NUL bytes that a C string would cut off.
    const std::vector<std::pair<fs::path, std::string>> cases = {
        {folders.app_data / "中文 笔记.md", "复习计划：数学 ✅ 物理 🚀\n第二行\r\n"},
        {folders.documents / "export/data.bin", std::string("\0\x01\xff\xfe\n\0", 6)},
        {folders.app_data / "empty.txt", ""},
    };
    fs::create_directories(folders.documents / "export");
    for (const auto& [path, content] : cases) {
        // The path is URI-encoded because it travels in a header; spaces and Chinese characters
        // pass intact.
        bridge::Outcome written = write("plugin:fs|write_text_file", encode_uri_component(path.string()), content);
        ASSERT_TRUE(written.ok) << written.error;
        EXPECT_EQ(read(path), content);
        bridge::Outcome back = call("plugin:fs|read_text_file", {{"path", path.string()}});
        ASSERT_TRUE(back.ok) << back.error;
        ASSERT_TRUE(back.value.is_binary());
        EXPECT_EQ(text_of(back), content);
    }
}

TEST_F(FsPlugin, a_write_replaces_an_existing_file_whole_and_leaves_no_temporary_file)
{
    auto path = folders.app_data / "settings.json";
    // 10000 bytes are replaced by five; the check below shows no tail of the old content is left.
    put(path, std::string(10000, 'x'));
    chmod(path.c_str(), 0600);
    ASSERT_TRUE(write("plugin:fs|write_text_file", encode_uri_component(path.string()), "short").ok);
    EXPECT_EQ(read(path), "short");
    // The file keeps its 0600 mode across the replacement.
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    // Only settings.json remains, so no temporary file is left behind.
    EXPECT_EQ(names_in(folders.app_data), std::vector<std::string>{"settings.json"});
}

TEST_F(FsPlugin, a_failed_write_keeps_the_old_file_and_says_why)
{
    auto path = folders.app_data / "missing-folder/x.txt";
    bridge::Outcome outcome = write("plugin:fs|write_text_file", encode_uri_component(path.string()), "x");
    EXPECT_FALSE(outcome.ok);
    // The error carries the system's own reason text.
    EXPECT_NE(outcome.error.find("No such file or directory"), std::string::npos) << outcome.error;

    fs::create_directories(folders.app_data / "folder");
    outcome = write("plugin:fs|write_text_file", encode_uri_component((folders.app_data / "folder").string()), "x");
    EXPECT_FALSE(outcome.ok);
    // Writing onto a folder fails and leaves the folder in place.
    EXPECT_TRUE(fs::is_directory(folders.app_data / "folder"));
}

TEST_F(FsPlugin, write_options_it_cannot_honour_are_refused)
{
    auto path = folders.app_data / "log.txt";
    put(path, "old");
    bridge::Outcome outcome = call(bridge::Request{.cmd = "plugin:fs|write_text_file",
                                                   .headers = {{"path", encode_uri_component(path.string())},
                                                               {"options", R"({"append":true})"}},
                                                   .body = {'n', 'e', 'w'}});
    // The append option is refused and the file keeps its old content.
    EXPECT_EQ(outcome.error, "plugin:fs|write_text_file: option append is not supported");
    EXPECT_EQ(read(path), "old");
    bridge::Outcome no_path = call(bridge::Request{.cmd = "plugin:fs|write_text_file", .body = {'x'}});
    // Without the path header the write fails with the missing-argument text.
    EXPECT_EQ(no_path.error, "plugin:fs|write_text_file: missing text argument path");
}

TEST_F(FsPlugin, read_dir_and_stat_describe_a_prepared_folder)
{
    auto folder = folders.app_data / "backups";
    put(folder / "b.db", "12345");
    put(folder / "a.db", "1");
    fs::create_directories(folder / "old");
    // The link is reported as isSymlink with isFile false, so the listing does not follow it;
    // entries come back sorted by name.
    fs::create_symlink(folder / "a.db", folder / "latest");

    bridge::Outcome listed = call("plugin:fs|read_dir", {{"path", folder.string()}});
    ASSERT_TRUE(listed.ok) << listed.error;
    EXPECT_EQ(listed.value, bridge::Json::parse(R"([
        {"name": "a.db", "isFile": true, "isDirectory": false, "isSymlink": false},
        {"name": "b.db", "isFile": true, "isDirectory": false, "isSymlink": false},
        {"name": "latest", "isFile": false, "isDirectory": false, "isSymlink": true},
        {"name": "old", "isFile": false, "isDirectory": true, "isSymlink": false}])"));

    bridge::Outcome info = call("plugin:fs|stat", {{"path", (folder / "b.db").string()}});
    ASSERT_TRUE(info.ok) << info.error;
    EXPECT_EQ(info.value["size"], 5);
    EXPECT_EQ(info.value["isFile"], true);
    EXPECT_EQ(info.value["isDirectory"], false);
    struct stat written {};
    ASSERT_EQ(::stat((folder / "b.db").c_str(), &written), 0);
    // mtime is milliseconds: seconds*1000 plus nanoseconds/1000000. For example, 1 s and 500000000
    // ns give 1500.
    EXPECT_EQ(info.value["mtime"], std::int64_t(written.st_mtim.tv_sec) * 1000 + written.st_mtim.tv_nsec / 1000000);
    EXPECT_EQ(call("plugin:fs|stat", {{"path", folder.string()}}).value["isDirectory"], true);

    bridge::Outcome missing = call("plugin:fs|stat", {{"path", (folder / "nope").string()}});
    EXPECT_FALSE(missing.ok);
}

TEST_F(FsPlugin, mkdir_exists_remove_and_copy)
{
    auto deep = folders.app_data / "a/b/c";
    // Without recursive the call fails, because a and a/b do not exist yet; recursive mkdir on an
    // existing folder succeeds.
    EXPECT_FALSE(call("plugin:fs|mkdir", {{"path", deep.string()}}).ok);
    ASSERT_TRUE(call("plugin:fs|mkdir", {{"path", deep.string()}, {"options", {{"recursive", true}}}}).ok);
    EXPECT_TRUE(call("plugin:fs|mkdir", {{"path", deep.string()}, {"options", {{"recursive", true}}}}).ok);
    EXPECT_EQ(call("plugin:fs|exists", {{"path", deep.string()}}).value, true);
    EXPECT_EQ(call("plugin:fs|exists", {{"path", (deep / "x").string()}}).value, false);

    put(deep / "f.txt", "content");
    ASSERT_TRUE(call("plugin:fs|copy_file", {{"fromPath", (deep / "f.txt").string()},
                                             {"toPath", (folders.app_data / "copy.txt").string()}})
                    .ok);
    EXPECT_EQ(read(folders.app_data / "copy.txt"), "content");

    auto top = folders.app_data / "a";
    // A non-recursive remove of a folder that is not empty fails and leaves its contents.
    EXPECT_FALSE(call("plugin:fs|remove", {{"path", top.string()}}).ok);
    EXPECT_TRUE(fs::exists(deep / "f.txt"));
    ASSERT_TRUE(call("plugin:fs|remove", {{"path", top.string()}, {"options", {{"recursive", true}}}}).ok);
    EXPECT_FALSE(fs::exists(top));
    ASSERT_TRUE(call("plugin:fs|remove", {{"path", (folders.app_data / "copy.txt").string()}}).ok);
    // Removing a file that is already gone fails.
    EXPECT_FALSE(call("plugin:fs|remove", {{"path", (folders.app_data / "copy.txt").string()}}).ok);
}

TEST_F(FsPlugin, documents_folder_that_does_not_exist_yet_can_be_made)
{
    fs::remove_all(folders.documents);
    auto export_folder = folders.documents / "Quenlow导出/data";
    // A recursive mkdir below a documents folder that was deleted recreates it.
    ASSERT_TRUE(call("plugin:fs|mkdir", {{"path", export_folder.string()}, {"options", {{"recursive", true}}}}).ok);
    EXPECT_TRUE(fs::is_directory(export_folder));
}

// The scope checks a path's real form, then the command opens it. A folder
// swapped for a link in between must not lead the command outside: the
// operations are given the checked path with the link already in place.
TEST_F(FsPlugin, a_link_swapped_in_after_the_check_is_refused)
{
    put(outside() / "secret.txt", "outside");
    auto swapped = folders.app_data / "notes";
    // The link in the data folder points outside, as if a folder had been swapped in after the
    // scope check.
    fs::create_directory_symlink(outside(), swapped);
    using namespace plugins::fs_ops;
    // The read fails with the link error (ELOOP) instead of reading the outside file.
    EXPECT_EQ(read_file(swapped / "secret.txt").error(),
              "cannot read " + (swapped / "secret.txt").string() + ": Too many levels of symbolic links");
    EXPECT_FALSE(write_file_atomically(swapped / "new.txt", {'x'}));
    EXPECT_FALSE(copy_file_atomically(folders.app_data / "missing", swapped / "copy.txt"));
    EXPECT_FALSE(make_directory(swapped / "made", false));
    EXPECT_FALSE(list_directory(swapped));
    EXPECT_FALSE(file_info(swapped / "secret.txt"));
    // Outside still holds only its own file, unchanged, so no operation wrote through the link.
    EXPECT_EQ(names_in(outside()), std::vector<std::string>{"secret.txt"});
    EXPECT_EQ(read(outside() / "secret.txt"), "outside");
}

TEST_F(FsPlugin, rename_moves_an_entry_within_the_data_folder_and_never_replaces_one)
{
    auto backups = folders.app_data / "backups";
    fs::create_directories(backups);
    put(backups / "a.db.partial", "complete");
    put(backups / "taken.db", "older");
    auto rename = [&](const fs::path& from, const fs::path& to) {
        return call("plugin:fs|rename", {{"oldPath", from.string()}, {"newPath", to.string()}});
    };

    // Renaming within the data folder works; for example, the .partial file becomes the finished
    // a.db.
    bridge::Outcome moved = rename(backups / "a.db.partial", backups / "a.db");
    ASSERT_TRUE(moved.ok) << moved.error;
    EXPECT_EQ(read(backups / "a.db"), "complete");

    bridge::Outcome onto = rename(backups / "a.db", backups / "taken.db");
    // A rename onto an existing name fails with "File exists", and both files keep their content.
    EXPECT_FALSE(onto.ok);
    EXPECT_NE(onto.error.find("File exists"), std::string::npos) << onto.error;
    EXPECT_EQ(read(backups / "taken.db"), "older");
    EXPECT_EQ(read(backups / "a.db"), "complete");

    fs::create_directories(folders.documents);
    bridge::Outcome out = rename(backups / "a.db", folders.documents / "a.db");
    // A move into the documents folder is refused, and the error names the documents folder rather
    // than the target file.
    EXPECT_EQ(out.error, "forbidden path: " + folders.documents.string());
    EXPECT_FALSE(rename(backups / "missing.db", backups / "b.db").ok);
    EXPECT_EQ(names_in(backups), (std::vector<std::string>{"a.db", "taken.db"}));
}

TEST_F(FsPlugin, a_file_is_read_in_ranges)
{
    auto path = folders.documents / "export/data/notes.sql";
    put(path, "0123456789");
    struct Case {
        std::uint64_t offset;
        std::size_t length;
        std::string bytes;
    };
    // The file holds 10 bytes: offset 8 with length 4 gives "89". An offset at or past the end
    // gives an empty read, as does a length of 0.
    const std::vector<Case> cases = {{0, 4, "0123"}, {4, 4, "4567"}, {8, 4, "89"}, {10, 4, ""}, {99, 4, ""}, {3, 0, ""}};
    for (const auto& c : cases) {
        bridge::Outcome outcome =
            call("plugin:fs|read_file_range", {{"path", path.string()}, {"offset", c.offset}, {"length", c.length}});
        ASSERT_TRUE(outcome.ok) << outcome.error;
        EXPECT_EQ(text_of(outcome), c.bytes) << c.offset << "+" << c.length;
    }
}

TEST_F(FsPlugin, a_range_read_checks_its_path_first_and_its_bounds)
{
    auto path = folders.app_data / "x.sql";
    put(path, "x");
    auto secret = outside() / "secret.txt";
    put(secret, "secret");
    // The out-of-scope path is refused before the missing offset and length are looked at.
    EXPECT_EQ(call("plugin:fs|read_file_range", {{"path", secret.string()}}).error, "forbidden path: " + secret.string());
    // Each case fails with kind invalid: a negative or fractional offset, a length one past 16 MiB
    // (16 << 20 = 16777216), and a missing length.
    const std::vector<std::pair<bridge::Json, std::string>> bad = {
        {{{"path", path.string()}, {"offset", -1}, {"length", 1}}, "offset must be a whole number"},
        {{{"path", path.string()}, {"offset", 0}, {"length", (16U << 20U) + 1}}, "length must be a whole number"},
        {{{"path", path.string()}, {"offset", 0.5}, {"length", 1}}, "offset must be a whole number"},
        {{{"path", path.string()}, {"offset", 0}}, "missing number argument length"},
    };
    for (const auto& [args, reason] : bad) {
        bridge::Outcome outcome = call("plugin:fs|read_file_range", args);
        EXPECT_FALSE(outcome.ok) << args.dump();
        EXPECT_EQ(outcome.kind, bridge::ErrorKind::invalid) << args.dump();
        EXPECT_NE(outcome.error.find(reason), std::string::npos) << outcome.error;
    }
    bridge::Outcome missing =
        call("plugin:fs|read_file_range", {{"path", (folders.app_data / "none.sql").string()}, {"offset", 0}, {"length", 1}});
    // A missing file inside the scope fails with the system's own reason text.
    EXPECT_NE(missing.error.find("No such file or directory"), std::string::npos) << missing.error;
}
