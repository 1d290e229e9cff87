#pragma once

#include <memory>

#include "bridge/plugin.h"
#include "bridge/result.h"
#include "plugins/http/http_client.h"
#include "plugins/plugin_env.h"

namespace quenlow::plugins {

// The http commands `fetch`, `fetch_send`, `fetch_read_body`, `fetch_cancel`
// and `fetch_cancel_body`, over a client with the default limits and the
// trust anchors of the environment; fails when the client cannot be made.
bridge::Result<bridge::Plugin> make_http_plugin(const PluginEnv& env);

// The same commands over a given client (tests choose short limits).
bridge::Plugin make_http_plugin(const std::shared_ptr<http::HttpClient>& client);

}  // namespace quenlow::plugins
