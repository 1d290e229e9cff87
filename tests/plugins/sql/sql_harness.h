#pragma once

#include <future>
#include <memory>
#include <string>

#include "bridge/bridge_fixture.h"

namespace quenlow::tests {

// The SQL commands through the real router, gate and plugins, over a private
// set of folders. send() does not wait, so that several commands can be in
// flight at once.
class SqlHarness : public testing::BridgeTest {
protected:
    std::future<bridge::Outcome> send(const std::string& command, bridge::Json args)
    {
        auto promise = std::make_shared<std::promise<bridge::Outcome>>();
        auto answer = promise->get_future();
        router.dispatch({.cmd = "plugin:sql|" + command, .args = std::move(args), .origin = config::k_app_origin},
                        [promise](bridge::Outcome outcome) { promise->set_value(std::move(outcome)); });
        return answer;
    }

    bridge::Outcome call(const std::string& command, bridge::Json args) { return send(command, std::move(args)).get(); }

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

    const std::filesystem::path& data() const { return folders.app_data; }
};

}  // namespace quenlow::tests
