/*
 * Builds the bridge plugin named "http", which routes five page commands onto one shared
 * HttpClient. `fetch` parses its request into a fetch spec and hands it to the client. The other
 * four commands carry only a request id, taken from the "rid" argument, and call the matching
 * client method through a member pointer. Every handler and the closing callback, which cancels
 * all transfers, capture the same client pointer.
 */
#include "plugins/http/http_plugin.h"

#include <optional>

#include "bridge/args.h"

namespace quenlow::plugins {

namespace {

using bridge::Reply;
using bridge::Request;
using http::HttpClient;

using IdCommand = void (HttpClient::*)(std::uint64_t, Reply);

std::uint64_t read_id(const Request& request)
{
    const bridge::Json* id = bridge::find_arg(request.args, "rid");
    if (!id || id->is_null())
        bridge::fail(bridge::ErrorKind::invalid, "missing argument rid");
    // Only an unsigned number passes, so the get below never converts text, a negative number or
    // any other kind.
    if (!id->is_number_unsigned())
        bridge::fail(bridge::ErrorKind::invalid, "rid must be a request id");
    return id->get<std::uint64_t>();
}

bridge::Handler id_command(std::shared_ptr<HttpClient> client, IdCommand command)
{
    // The client pointer is moved into the lambda, so each handler built here keeps its own share
    // of the client alive.
    return [client = std::move(client), command](const Request& request, Reply reply) {
        ((*client).*command)(read_id(request), std::move(reply));
    };
}

}  // namespace

bridge::Result<bridge::Plugin> make_http_plugin(const PluginEnv& env)
{
    auto client = HttpClient::create(http::HttpOptions::from_environment(), env.workers);
    if (!client)
        return bridge::Error{client.error()};
    return make_http_plugin(*client);
}

bridge::Plugin make_http_plugin(const std::shared_ptr<HttpClient>& client)
{
    using bridge::Thread;
    auto fetch = [client](Request request, const Reply& reply) {
        client->fetch(bridge::checked(http::parse_fetch_spec(request)), reply);
    };
    return {"http",
            {
                {"fetch", Thread::own, fetch},
                {"fetch_send", Thread::own, id_command(client, &HttpClient::send)},
                {"fetch_read_body", Thread::own, id_command(client, &HttpClient::read_body)},
                {"fetch_cancel", Thread::own, id_command(client, &HttpClient::cancel)},
                {"fetch_cancel_body", Thread::own, id_command(client, &HttpClient::cancel_body)},
            },
            // Nobody is left to read what the old page asked for.
            [client] { client->cancel_all(); }};
}

}  // namespace quenlow::plugins
