#include <cstdlib>
#include <string>

#include <sys/stat.h>

#include "../bridge/bridge_fixture.h"
#include "config/folders.h"

using namespace quenlow;
namespace fs = std::filesystem;

namespace {

unsigned mode_of(const fs::path& path)
{
    struct stat info {};
    stat(path.c_str(), &info);
    return info.st_mode & 0777U;
}

}  // namespace

TEST(PrivateModes, the_application_folders_of_a_fresh_home_are_private_and_existing_ones_keep_their_mode)
{
    quenlow::testing::UsualUmask usual;
    std::string pattern = (fs::temp_directory_path() / "quenlow-modes-XXXXXX").string();
    ASSERT_TRUE(mkdtemp(pattern.data()));
    fs::path home = pattern;
    fs::create_directories(home / "config");
    chmod((home / "config").c_str(), 0755);
    setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home / "cache").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (home / "runtime").c_str(), 1);
    fs::create_directories(home / "runtime");

    auto folders = config::resolve_folders();
    ASSERT_TRUE(folders) << folders.error();
    for (const auto& folder : {folders->app_data, folders->app_config, folders->app_cache, folders->temp, home / "data"})
        EXPECT_EQ(mode_of(folder), 0700U) << folder;
    EXPECT_EQ(mode_of(home / "config"), 0755U);
    fs::remove_all(home);
}

using PrivateFiles = quenlow::testing::BridgeTest;

TEST_F(PrivateFiles, new_files_and_folders_written_through_the_bridge_are_private)
{
    quenlow::testing::UsualUmask usual;
    auto backups = folders.app_data / "backups" / "deep";
    ASSERT_TRUE(call("plugin:fs|mkdir", {{"path", backups.string()}, {"options", {{"recursive", true}}}}).ok);
    EXPECT_EQ(mode_of(folders.app_data / "backups"), 0700U);
    EXPECT_EQ(mode_of(backups), 0700U);
    auto single = folders.documents / "export";
    ASSERT_TRUE(call("plugin:fs|mkdir", {{"path", single.string()}}).ok);
    EXPECT_EQ(mode_of(single), 0700U);

    auto file = single / "tasks.sql";
    auto written = write("plugin:fs|write_text_file", quenlow::testing::encode_uri_component(file.string()), "INSERT ...");
    ASSERT_TRUE(written.ok) << written.error;
    EXPECT_EQ(mode_of(file), 0600U);
}
