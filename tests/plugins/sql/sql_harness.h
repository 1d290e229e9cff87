#pragma once

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bridge/plugin.h"
#include "plugins/sql/sql_plugin.h"

namespace quenlow::tests {

// The SQL plugin over a private temporary folder that stands in for the
// application's data folder. Commands go through the plugin's own handlers.
class SqlHarness : public ::testing::Test {
protected:
    SqlHarness()
        : m_root(make_root()),
          m_folders{.app_data = m_root / "data"},
          m_env{m_folders, m_workers, m_desktop, m_window},
          m_plugin(plugins::make_sql_plugin(m_env))
    {
        std::filesystem::create_directories(m_folders.app_data);
    }
    ~SqlHarness() override
    {
        m_plugin.commands.clear();  // closes every connection before the files go
        std::filesystem::remove_all(m_root);
    }

    // Sends one command and waits for its answer.
    bridge::Outcome call(const std::string& command, bridge::Json args)
    {
        return send(command, std::move(args)).get();
    }

    // Sends one command without waiting; the future holds its answer.
    std::future<bridge::Outcome> send(const std::string& command, bridge::Json args)
    {
        auto promise = std::make_shared<std::promise<bridge::Outcome>>();
        auto answer = promise->get_future();
        bridge::Request request{.cmd = "plugin:sql|" + command, .args = std::move(args)};
        m_plugin.commands.at(command)(std::move(request),
                                      [promise](bridge::Outcome outcome) { promise->set_value(std::move(outcome)); });
        return answer;
    }

    std::string load(const std::filesystem::path& file)
    {
        auto outcome = call("load", {{"db", "sqlite:" + file.string()}});
        EXPECT_TRUE(outcome.ok) << outcome.error;
        return outcome.value.is_string() ? outcome.value.get<std::string>() : std::string();
    }

    bridge::Outcome select(const std::string& db, const std::string& sql, bridge::Json values = bridge::Json::array())
    {
        return call("select", {{"db", db}, {"query", sql}, {"values", std::move(values)}});
    }

    bridge::Outcome execute(const std::string& db, const std::string& sql, bridge::Json values = bridge::Json::array())
    {
        return call("execute", {{"db", db}, {"query", sql}, {"values", std::move(values)}});
    }

    // Runs a statement that must succeed.
    void must(const std::string& db, const std::string& sql, bridge::Json values = bridge::Json::array())
    {
        auto outcome = execute(db, sql, std::move(values));
        ASSERT_TRUE(outcome.ok) << sql << ": " << outcome.error;
    }

    const std::filesystem::path& data() const { return m_folders.app_data; }
    const std::filesystem::path& root() const { return m_root; }

private:
    struct NoDesktop : bridge::Desktop {
        void show_message(const std::string&, const std::string&, const std::string&) override {}
        bool open_uri(const std::string&, std::string&) override { return false; }
        void exit(int) override {}
        void choose_files(const bridge::FileDialogOptions&, std::function<void(std::vector<std::string>)>) override {}
    };
    struct NoWindow : bridge::WindowControl {
        bridge::WindowState state() override { return {}; }
        void minimize() override {}
        void toggle_maximize() override {}
        void hide() override {}
        void start_dragging() override {}
    };

    static std::filesystem::path make_root()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "quenlow-sql-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("cannot make a temporary folder");
        return pattern;
    }

    std::filesystem::path m_root;
    config::Folders m_folders;
    bridge::WorkerPool m_workers{1};
    NoDesktop m_desktop;
    NoWindow m_window;
    plugins::PluginEnv m_env;
    bridge::Plugin m_plugin;
};

}  // namespace quenlow::tests
