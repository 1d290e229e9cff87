#pragma once

#include <chrono>

#include "bridge/plugin.h"
#include "plugins/plugin_env.h"

namespace quenlow::plugins {

// Per-user secret storage: `protect` and `unprotect` {data: Base64}, each
// answering Base64. Both run on a worker thread (the Secret Service may take
// a moment to answer).
bridge::Plugin make_secret_plugin(const PluginEnv& env);

// The same, waiting at most `keyring_limit` for the Secret Service.
bridge::Plugin make_secret_plugin(const PluginEnv& env, std::chrono::milliseconds keyring_limit);

}  // namespace quenlow::plugins
