/*
 * Sets up a throw-away home whose XDG variables all point inside it, then writes user-dirs.dirs
 * for each case. resolve_folders keeps the configured documents folder only when it lies below
 * home, exists, and holds neither the configuration nor the data folder. Otherwise it falls back
 * to home/Documents, made with mode 0700. A second test uses the bridge fixture to show that the
 * configuration folder stays refused to every file command even when the documents folder encloses
 * it.
 */
#include <cstdlib>
#include <fstream>
#include <string>

#include <glib.h>

#include "../bridge/bridge_fixture.h"
#include "config/folders.h"

using namespace quenlow;
using quenlow::testing::mode_of;
namespace fs = std::filesystem;

namespace {

// A fresh home whose folder settings a case can write, as xdg-user-dirs does.
class DocumentsSetting : public ::testing::Test {
protected:
    // mkdtemp rewrites the XXXXXX in place, so it takes the string's own buffer. canonical
    // resolves any link in the temporary path, so later path comparisons match what
    // resolve_folders answers.
    DocumentsSetting()
    {
        std::string pattern = (fs::temp_directory_path() / "quenlow-documents-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("cannot make a test folder");
        m_root = fs::canonical(pattern);
        fs::create_directories(home());
        fs::create_directories(m_root / "runtime");
        fs::create_directories(config());
        setenv("HOME", home().c_str(), 1);
        // These variables stay set for the rest of the process; later code in the same run sees
        // them.
        setenv("XDG_RUNTIME_DIR", (m_root / "runtime").c_str(), 1);
        setenv("XDG_CACHE_HOME", (m_root / "cache").c_str(), 1);
        // GLib keeps the configuration folder it saw first; it stays put.
        setenv("XDG_CONFIG_HOME", config().c_str(), 1);
    }
    // Only the folders are removed; the environment still names them afterwards.
    ~DocumentsSetting() override { fs::remove_all(m_root); }

    fs::path home() const { return m_root / "home"; }
    // The configuration sits inside home/Stuff, so a case can name a documents folder that holds
    // it.
    fs::path config() const { return m_root / "home/Stuff/config"; }
    fs::path outside() const { return m_root / "outside"; }

    // Places the data folder and names `documents` as the documents folder
    // in the configuration's user-dirs.dirs.
    void configure(const fs::path& data, const std::string& documents) const
    {
        setenv("XDG_DATA_HOME", data.c_str(), 1);
        std::ofstream(config() / "user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"" << documents << "\"\n";
        // Without this reload GLib would answer the documents folder it cached from an earlier
        // case.
        g_reload_user_special_dirs_cache();
    }

private:
    fs::path m_root;
};

}  // namespace

TEST_F(DocumentsSetting, only_a_folder_below_home_that_holds_none_of_our_folders_is_used)
{
    quenlow::testing::UsualUmask usual;
    const fs::path data = home() / ".local/share";
    fs::create_directories(home() / "论文");
    fs::create_directories(home() / "Work");
    fs::create_directories(outside());
    struct Case {
        const char* name;
        fs::path data;
        std::string documents;
        fs::path expected;
    };
    // For example, a trailing slash still names home itself. Work holds the data folder at
    // Work/data, so naming Work is refused.
    const std::vector<Case> cases = {
        {"a documents folder of its own", data, (home() / "论文").string(), home() / "论文"},
        {"switched off: the home folder", data, home().string(), home() / "Documents"},
        {"the home folder with a trailing slash", data, home().string() + "/", home() / "Documents"},
        {"a folder holding the configuration", data, (home() / "Stuff").string(), home() / "Documents"},
        {"a folder holding the data", home() / "Work/data", (home() / "Work").string(), home() / "Documents"},
        {"a folder outside the home", data, outside().string(), home() / "Documents"},
        {"a folder that does not exist", data, (home() / "missing").string(), home() / "Documents"},
    };
    for (const auto& c : cases) {
        // Removing the fallback before each case lets the fallback be made anew, so its mode can
        // be checked afresh.
        fs::remove_all(home() / "Documents");
        configure(c.data, c.documents);
        auto folders = config::resolve_folders();
        ASSERT_TRUE(folders) << c.name << ": " << folders.error();
        EXPECT_EQ(folders->documents, c.expected) << c.name;
        EXPECT_TRUE(fs::is_directory(folders->documents)) << c.name;
        if (c.expected == home() / "Documents") {
            // The mode is checked only for the fallback, because a configured folder is made by
            // the test itself.
            EXPECT_EQ(mode_of(c.expected), 0700U) << c.name;
        }
    }
}

using ConfigurationFolder = quenlow::testing::BridgeTest;

// Whatever the documents folder is, the key file and everything else of the
// configuration folder stay out of reach of every file command.
TEST_F(ConfigurationFolder, is_denied_to_every_file_command_even_inside_an_allowed_folder)
{
    auto key_file = folders.app_config / "master-key";
    put(key_file, "secret key");
    // The documents folder becomes the whole test root, so the configuration folder lies inside an
    // allowed folder.
    folders.documents = root();
    folders.temp = config::TempFolder::existing(folders.app_config.parent_path());

    auto forbidden = [](const fs::path& path) { return bridge::forbidden_path(path.string()); };
    // The second path runs through a "sub" folder that does not exist and back out. The error
    // still names the path as it was given.
    for (const auto& path : {key_file, folders.app_config / "sub/../master-key"}) {
        for (const char* cmd : {"plugin:fs|read_text_file", "plugin:fs|exists", "plugin:fs|stat"}) {
            auto outcome = call(cmd, {{"path", path.string()}});
            EXPECT_FALSE(outcome.ok) << cmd;
            EXPECT_EQ(outcome.error, forbidden(path)) << cmd;
        }
    }
    auto listed = call("plugin:fs|read_dir", {{"path", folders.app_config.string()}});
    EXPECT_EQ(listed.error, forbidden(folders.app_config));
    auto made = call("plugin:fs|mkdir", {{"path", (folders.app_config / "autostart").string()}});
    EXPECT_EQ(made.error, forbidden(folders.app_config / "autostart"));
    auto written = write("plugin:fs|write_text_file",
                         quenlow::testing::encode_uri_component(key_file.string()), "replaced");
    EXPECT_EQ(written.error, forbidden(key_file));
    // Writing an installer into the configuration folder is refused as well.
    auto bytes = write_installer(folders.app_config / "Quenlow_1.0.0_setup.exe", "x");
    EXPECT_FALSE(bytes.ok);
    // The key file still holds its content, so none of the refused commands touched it.
    EXPECT_EQ(read(key_file), "secret key");

    // The rest of the documents folder is still the student's.
    auto beside = root() / "home/Documents/notes.md";
    ASSERT_TRUE(write("plugin:fs|write_text_file", quenlow::testing::encode_uri_component(beside.string()), "笔记").ok);
    auto back = call("plugin:fs|read_text_file", {{"path", beside.string()}});
    EXPECT_TRUE(back.ok) << back.error;
}
