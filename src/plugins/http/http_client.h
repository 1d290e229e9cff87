#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "bridge/message.h"
#include "bridge/result.h"
#include "bridge/worker_pool.h"
#include "plugins/http/fetch_spec.h"
#include "plugins/http/http_options.h"
#include "plugins/http/transfer.h"

namespace quenlow::plugins::http {

// The HTTP client behind the five http commands. All transfers run on one
// loop thread that drives a curl multi handle; the methods below may be
// called from any thread and answer through the reply they are given.
//
// Ids: `fetch` answers a request id. `fetch_send` takes it and answers the
// response head with a new response id; `fetch_read_body` and
// `fetch_cancel_body` take that response id. `fetch_cancel` takes either id
// and stops the whole transfer.
class HttpClient {
public:
    // Fails when curl cannot give the client its handles.
    static bridge::Result<std::shared_ptr<HttpClient>> create(HttpOptions options, bridge::WorkerPool& workers);
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    void fetch(FetchSpec spec, const bridge::Reply& reply);
    void send(std::uint64_t request_id, bridge::Reply reply);
    void read_body(std::uint64_t response_id, bridge::Reply reply);
    void cancel(std::uint64_t id, bridge::Reply reply);
    void cancel_body(std::uint64_t response_id, bridge::Reply reply);
    // Stops every transfer: the page that asked for them went away.
    void cancel_all();

    // How many transfers are alive (made and not yet freed); for tests.
    std::size_t live_transfers() const { return m_live.load(); }

private:
    HttpClient(HttpOptions options, bridge::WorkerPool& workers, MultiHandle multi, ShareHandle share);

    void post(std::function<void()> job);
    void run();
    void start_hop(Transfer& transfer);
    void add_hop(std::uint64_t request_id, const std::string& proxy);
    void finish_hop(Transfer& transfer, CURLcode code);
    void follow_redirect(Transfer& transfer);
    void fail(Transfer& transfer, bridge::ErrorKind kind, const std::string& error);
    void erase(Transfer& transfer, const std::string& reason);
    bool serve_reads(Transfer& transfer) const;
    void resume_if_drained(Transfer& transfer) const;
    void check_timers();
    bool on_head(Transfer& transfer);
    Transfer* find_request(std::uint64_t id);
    Transfer* find_response(std::uint64_t id);
    std::string describe(Transfer& transfer, CURLcode code) const;

    std::weak_ptr<HttpClient> m_self;
    const HttpOptions m_options;
    bridge::WorkerPool& m_workers;
    HopContext m_context;
    MultiHandle m_multi;
    ShareHandle m_share;
    std::atomic<std::uint64_t> m_next_id{1};
    std::atomic<std::size_t> m_live{0};

    // Loop-thread state.
    std::map<std::uint64_t, std::unique_ptr<Transfer>> m_transfers;  // by request id
    std::map<std::uint64_t, std::uint64_t> m_responses;              // response id -> request id

    std::mutex m_mutex;
    std::deque<std::function<void()>> m_jobs;
    bool m_stopping = false;
    std::thread m_loop;
};

}  // namespace quenlow::plugins::http
