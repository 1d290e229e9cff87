#pragma once

#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "test_signing_key.h"
#include "bridge/router.h"
#include "config/origin.h"
#include "config/permission_set.h"
#include "plugins/register_plugins.h"

namespace quenlow::testing {

// Records what the plugins asked of the desktop.
class RecordingDesktop : public bridge::Desktop {
public:
    void show_message(const std::string& title, const std::string& text, const std::string& kind) override
    {
        messages.push_back({title, text, kind});
    }
    bridge::Result<void> open_uri(const std::string& uri) override
    {
        if (open_error)
            return bridge::Error{*open_error};
        opened.push_back(uri);
        return {};
    }
    void exit(int code) override { exits.push_back(code); }
    void choose_files(const bridge::FileDialogOptions& options,
                      std::function<void(bridge::FileChoice)> done) override
    {
        dialogs.push_back(options);
        done(dialog_answer);
    }
    bridge::Result<void> restart() override
    {
        ++restarts;
        return {};
    }

    std::vector<std::vector<std::string>> messages;
    std::vector<std::string> opened;
    std::optional<std::string> open_error;  // set: open_uri fails with it
    std::vector<int> exits;
    std::vector<bridge::FileDialogOptions> dialogs;
    std::vector<std::string> dialog_answer;
    int restarts = 0;
};

class RecordingWindow : public bridge::WindowControl {
public:
    bridge::WindowState state() override { return current; }
    void minimize() override { actions.push_back("minimize"); }
    void toggle_maximize() override
    {
        current.maximized = !current.maximized;
        actions.push_back("toggle_maximize");
    }
    void hide() override { actions.push_back("hide"); }
    void start_dragging() override { actions.push_back("start_dragging"); }
    void set_close_to_tray(bool on) override { to_tray = on; }
    bool close_to_tray() override { return to_tray; }

    bridge::WindowState current;
    bool to_tray = true;
    std::vector<std::string> actions;
};

// The permission bits of a file or folder.
inline unsigned mode_of(const std::filesystem::path& path)
{
    struct stat info {};
    stat(path.c_str(), &info);
    return info.st_mode & 0777U;
}

// The usual file mode mask (022) while it lives, so that a test of the modes
// the program sets does not pass only because its caller's mask is strict.
class UsualUmask {
public:
    UsualUmask() : m_previous(umask(022)) {}
    ~UsualUmask() { umask(m_previous); }
    UsualUmask(const UsualUmask&) = delete;
    UsualUmask& operator=(const UsualUmask&) = delete;

private:
    mode_t m_previous;
};

// A private set of the program's folders under a fresh temporary folder, and
// the real router with the real gate and every plugin registered.
class BridgeTest : public ::testing::Test {
protected:
    BridgeTest()
        : m_root(make_root()),
          folders{m_root / "data/com.quenlow.app", m_root / "config/com.quenlow.app",
                  m_root / "cache/com.quenlow.app", m_root / "home/Documents",
                  config::TempFolder::existing(m_root / "runtime/quenlow")},
          router(config::make_permission_gate(folders), workers)
    {
        for (const auto& folder : {folders.app_data, folders.app_config, folders.app_cache, folders.documents,
                                   temp()})
            std::filesystem::create_directories(folder);
        std::filesystem::create_directories(outside());
        if (auto registered = plugins::register_all_plugins(router, {folders, workers, desktop, window}); !registered)
            throw std::runtime_error(registered.error());
    }
    ~BridgeTest() override { std::filesystem::remove_all(m_root); }

    // A folder beside the scopes, standing for the rest of the disk.
    std::filesystem::path outside() const { return m_root / "outside"; }
    const std::filesystem::path& root() const { return m_root; }
    // The private temporary folder, which the fixture made.
    std::filesystem::path temp() const { return folders.temp.get().value(); }

    bridge::Outcome call(bridge::Request request)
    {
        if (request.origin.empty())
            request.origin = config::k_app_origin;
        std::promise<bridge::Outcome> answer;
        auto future = answer.get_future();
        router.dispatch(std::move(request), [&answer](bridge::Outcome outcome) { answer.set_value(std::move(outcome)); });
        return future.get();
    }

    bridge::Outcome call(const std::string& cmd, bridge::Json args = bridge::Json::object())
    {
        return call(bridge::Request{.cmd = cmd, .args = std::move(args)});
    }

    // write_text_file / write_file as the page sends them: the path encoded
    // in a header, the content as the body.
    bridge::Outcome write(const std::string& cmd, const std::string& encoded_path, const std::string& content)
    {
        return call(bridge::Request{.cmd = cmd,
                                    .headers = {{"path", encoded_path}, {"options", "{}"}},
                                    .body = {content.begin(), content.end()}});
    }

    // A downloaded installer written as the updater writes it: through
    // write_file, with the test signing key's signature of its bytes.
    bridge::Outcome write_installer(const std::filesystem::path& path, const std::string& content)
    {
        std::string signature = TestSigningKey::installed().sign(content);
        return call(bridge::Request{.cmd = "plugin:fs|write_file",
                                    .headers = {{"path", path.string()}, {"options", "{}"}, {"signature", signature}},
                                    .body = {content.begin(), content.end()}});
    }

    static std::string read(const std::filesystem::path& path)
    {
        std::ifstream file(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }
    static void put(const std::filesystem::path& path, const std::string& content)
    {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << content;
    }

private:
    static std::filesystem::path make_root()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "quenlow-test-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("cannot make a test folder");
        return std::filesystem::canonical(pattern);
    }

    std::filesystem::path m_root;

protected:
    config::Folders folders;
    bridge::WorkerPool workers{2};
    RecordingDesktop desktop;
    RecordingWindow window;
    bridge::Router router;
};

std::string encode_uri_component(const std::string& text);

}  // namespace quenlow::testing
