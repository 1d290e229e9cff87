#pragma once

#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <string>

#include "bridge/router.h"
#include "bridge/worker_pool.h"
#include "plugins/http/http_plugin.h"

namespace quenlow::test {

// The http plugin driven the way the bridge drives it: through a router that
// admits every request, each command's handler is called on this (the
// "main") thread and answers from the client's threads.
class HttpSession {
public:
    explicit HttpSession(plugins::http::HttpOptions options);

    std::future<bridge::Outcome> start(const std::string& command, bridge::Json args, bridge::Bytes body = {});
    bridge::Outcome call(const std::string& command, bridge::Json args, bridge::Bytes body = {});

    // fetch then fetch_send; returns fetch_send's outcome.
    bridge::Outcome send(const std::string& method, const std::string& url, bridge::Json headers = bridge::Json::array(),
                         bridge::Json data = nullptr);

    struct Body {
        bridge::Bytes data;
        int reads = 0;
        std::optional<std::string> error;
    };
    Body read_all(std::uint64_t response_id);

    std::size_t live_transfers() const { return m_client->live_transfers(); }
    void page_gone() const { m_plugin.page_gone(); }

private:
    bridge::WorkerPool m_workers{2};
    std::shared_ptr<plugins::http::HttpClient> m_client;
    bridge::Plugin m_plugin;
    bridge::Router m_router;
};

// Waits at most this long for any one answer, so that a fault shows as a
// failed test rather than a hung one.
inline constexpr std::chrono::seconds k_answer_limit{10};

}  // namespace quenlow::test
