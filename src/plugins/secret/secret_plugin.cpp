#include "plugins/secret/secret_plugin.h"

#include <memory>

#include "bridge/args.h"
#include "bridge/base64.h"
#include "bridge/command_error.h"
#include "bridge/worker_pool.h"
#include "plugins/secret/secret_store.h"

namespace quenlow::plugins {

namespace {

using bridge::Outcome;
using bridge::Request;

constexpr std::chrono::milliseconds k_keyring_limit{5000};

bridge::Bytes data_arg(const Request& request)
{
    auto bytes = bridge::base64_decode(bridge::text_arg(request.args, "data"));
    if (!bytes)
        bridge::fail(bridge::ErrorKind::invalid, "data must be Base64");
    return std::move(*bytes);
}

// The protected or opened bytes as Base64; the store's failure fails the command.
Outcome encoded(bridge::Result<bridge::Bytes> bytes)
{
    return Outcome::success(bridge::base64_encode(bridge::checked(std::move(bytes))));
}

}  // namespace

bridge::Plugin make_secret_plugin(const PluginEnv& env)
{
    return make_secret_plugin(env, k_keyring_limit);
}

bridge::Plugin make_secret_plugin(const PluginEnv& env, std::chrono::milliseconds keyring_limit)
{
    auto store = std::make_shared<secret::SecretStore>(env.folders.app_config, keyring_limit);
    // The store's first use may wait for the keyring up to its limit with the
    // store's lock held: a thread of its own keeps that wait off the pool the
    // other plugins share.
    auto worker = std::make_shared<bridge::WorkerPool>(1);
    auto on_own_worker = [worker](std::function<Outcome(const Request&)> body) -> bridge::Handler {
        return [worker, handler = bridge::on_worker(*worker, std::move(body))](Request request, bridge::Reply reply) {
            handler(std::move(request), std::move(reply));
        };
    };
    using bridge::Thread;
    return {"secret",
            {
                {"protect", Thread::own, on_own_worker([store](const Request& request) {
                     return encoded(store->protect(data_arg(request)));
                 })},
                {"unprotect", Thread::own, on_own_worker([store](const Request& request) {
                     return encoded(store->unprotect(data_arg(request)));
                 })},
            }};
}

}  // namespace quenlow::plugins
