/*
 * Drives the http plugin the way the bridge would, using a worker pool, client and router that the
 * session owns, and turns each command's asynchronous answer into a future or a bounded wait.
 * start builds and dispatches a request, call waits on start's future for at most k_answer_limit,
 * and send and read_all chain calls into the fetch, fetch_send and fetch_read_body sequence. The
 * member initializers depend on declaration order: m_workers must exist before the client and
 * router that take it, and m_plugin before the router registers it.
 */
#include "plugins/http/http_session.h"

#include <stdexcept>

namespace quenlow::test {

using bridge::Json;
using bridge::Outcome;

// The router's policy callback returns a default-constructed Result<void> for every request, so
// the outcomes come from the plugin's own checks.
HttpSession::HttpSession(plugins::http::HttpOptions options)
    : m_client(plugins::http::HttpClient::create(std::move(options), m_workers).value()),
      m_plugin(plugins::make_http_plugin(m_client)),
      m_router([](const bridge::Request&) { return bridge::Result<void>(); }, m_workers)
{
    m_router.register_plugin(m_plugin);
}

std::future<Outcome> HttpSession::start(const std::string& command, Json args, bridge::Bytes body)
{
    // The promise is shared so that the completion callback, which can run on a client thread
    // after start has returned, keeps it alive.
    auto promise = std::make_shared<std::promise<Outcome>>();
    auto future = promise->get_future();
    bridge::Request request{.cmd = "plugin:http|" + command, .args = std::move(args), .body = std::move(body)};
    // An unknown command throws here, before dispatch, so a misspelt name fails the test at once
    // instead of waiting out the answer limit.
    if (!bridge::find_command(m_plugin, command))
        throw std::out_of_range("test: no http command " + command);
    m_router.dispatch(std::move(request),
                      [promise](Outcome outcome) { promise->set_value(std::move(outcome)); });
    return future;
}

Outcome HttpSession::call(const std::string& command, Json args, bridge::Bytes body)
{
    auto future = start(command, std::move(args), std::move(body));
    // A late answer can still fill the promise after this returns, because the callback holds its
    // own reference to it.
    if (future.wait_for(k_answer_limit) != std::future_status::ready)
        return Outcome::failure(bridge::ErrorKind::failed, "test: no answer to " + command + " in time");
    return future.get();
}

Outcome HttpSession::send(const std::string& method, const std::string& url, Json headers, Json data)
{
    // fetch's value is the request id that fetch_send takes as rid. A failed fetch is returned
    // unchanged and nothing is sent.
    Outcome made = call("fetch", {{"clientConfig", {{"method", method}, {"url", url}, {"headers", headers}, {"data", data}}}});
    if (!made.ok)
        return made;
    return call("fetch_send", {{"rid", made.value}});
}

HttpSession::Body HttpSession::read_all(std::uint64_t response_id)
{
    Body body;
    // Bounded: a body that never ends fails the test instead of hanging it.
    for (int i = 0; i < 100'000; ++i) {
        Outcome chunk = call("fetch_read_body", {{"rid", response_id}});
        body.reads++;
        if (!chunk.ok) {
            body.error = chunk.error;
            return body;
        }
        const auto& bytes = chunk.value.get_binary();
        if (bytes.empty()) {
            body.error = "empty answer without a flag byte";
            return body;
        }
        // The last byte of each chunk is a flag. A flag of 1 ends the body, and any other flag
        // means the bytes before it are data. For example, {'h','i',0} appends "hi", then {1}
        // returns with reads equal to 2.
        if (bytes.back() == 1)
            return body;
        body.data.insert(body.data.end(), bytes.begin(), bytes.end() - 1);
    }
    body.error = "the body did not end";
    return body;
}

}  // namespace quenlow::test
