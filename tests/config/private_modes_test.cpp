/*
 * Checks that resolve_folders makes each application folder in a fresh home with mode 0700 and
 * leaves a folder that already existed at its mode. It checks that folders and files made through
 * bridge commands come out at 0700 and 0600. It also checks that the temporary folder is only made
 * on the first get() and lands under XDG_RUNTIME_DIR beside, not on, a foreign folder at the
 * predictable name. Finally, copies of the folder set must answer that same temporary folder.
 */
#include <cstdlib>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "../bridge/bridge_fixture.h"
#include "config/folders.h"

using namespace quenlow;
using quenlow::testing::mode_of;
namespace fs = std::filesystem;

TEST(PrivateModes, the_application_folders_of_a_fresh_home_are_private_and_existing_ones_keep_their_mode)
{
    quenlow::testing::UsualUmask usual;
    std::string pattern = (fs::temp_directory_path() / "quenlow-modes-XXXXXX").string();
    ASSERT_TRUE(mkdtemp(pattern.data()));
    fs::path home = pattern;
    fs::create_directories(home / "config");
    // The configuration root exists beforehand at 0755, so the test can show an existing folder
    // keeps its mode.
    chmod((home / "config").c_str(), 0755);
    setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home / "cache").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (home / "runtime").c_str(), 1);
    fs::create_directories(home / "runtime");

    auto folders = config::resolve_folders();
    ASSERT_TRUE(folders) << folders.error();
    auto temp = folders->temp.get();
    ASSERT_TRUE(temp) << temp.error();
    // The XDG data root, home/"data", is made by resolve_folders too and is private like the
    // application folders.
    for (const auto& folder : {folders->app_data, folders->app_config, folders->app_cache, *temp, home / "data"})
        EXPECT_EQ(mode_of(folder), 0700U) << folder;
    EXPECT_EQ(mode_of(home / "config"), 0755U);
    fs::remove_all(home);
}

using PrivateFiles = quenlow::testing::BridgeTest;

TEST_F(PrivateFiles, new_files_and_folders_written_through_the_bridge_are_private)
{
    quenlow::testing::UsualUmask usual;
    auto backups = folders.app_data / "backups" / "deep";
    // A recursive mkdir makes the intermediate "backups" folder private too, not only the leaf.
    ASSERT_TRUE(call("plugin:fs|mkdir", {{"path", backups.string()}, {"options", {{"recursive", true}}}}).ok);
    EXPECT_EQ(mode_of(folders.app_data / "backups"), 0700U);
    EXPECT_EQ(mode_of(backups), 0700U);
    auto single = folders.documents / "export";
    ASSERT_TRUE(call("plugin:fs|mkdir", {{"path", single.string()}}).ok);
    EXPECT_EQ(mode_of(single), 0700U);

    auto file = single / "tasks.sql";
    auto written = write("plugin:fs|write_text_file", quenlow::testing::encode_uri_component(file.string()), "INSERT ...");
    ASSERT_TRUE(written.ok) << written.error;
    // A new file written through the bridge gets 0600.
    EXPECT_EQ(mode_of(file), 0600U);
}

TEST(PrivateModes, the_temporary_folder_is_made_when_first_needed_with_a_name_nobody_could_take_first)
{
    quenlow::testing::UsualUmask usual;
    std::string pattern = (fs::temp_directory_path() / "quenlow-temp-XXXXXX").string();
    ASSERT_TRUE(mkdtemp(pattern.data()));
    fs::path root = fs::canonical(pattern);
    fs::path runtime = root / "runtime";
    fs::create_directories(runtime);
    setenv("HOME", (root / "home").c_str(), 1);
    setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (root / "cache").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    // Someone else's folder where a fixed name would have been.
    fs::path foreign = runtime / ("com.quenlow.app-" + std::to_string(getuid()));
    fs::create_directories(foreign);
    // Only root can give a folder to another user, so the test is skipped otherwise.
    if (chown(foreign.c_str(), 65534, 65534) != 0)
        GTEST_SKIP() << "only root can make a folder that belongs to another user";
    chmod(foreign.c_str(), 0700);

    auto folders = config::resolve_folders();
    ASSERT_TRUE(folders) << folders.error();
    // The foreign folder is still the only entry, so resolving did not make the temporary folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(runtime), fs::directory_iterator()), 1) << "made before it was needed";

    // get() is called on a copy, and the original answers the same path below, so the copies share
    // one lazily made folder.
    auto copy = folders->temp;
    auto temp = copy.get();
    ASSERT_TRUE(temp) << temp.error();
    EXPECT_EQ(temp->parent_path(), runtime);
    EXPECT_NE(*temp, foreign);
    EXPECT_EQ(mode_of(*temp), 0700U);
    struct stat info {};
    ASSERT_EQ(stat(temp->c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, getuid());
    auto again = folders->temp.get();
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, *temp) << "copies share one folder";
    fs::remove_all(root);
}
