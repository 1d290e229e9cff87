#pragma once

#include <string>
#include <vector>

#include "bridge/router.h"
#include "plugins/plugin_env.h"

namespace quenlow::app {

// The seven plugins in their registration order.
std::vector<bridge::Plugin> make_app_plugins(const plugins::PluginEnv& env);

// Registers the seven plugins in order (sql, fs, http, dialog, shell,
// process, autostart), then the shell's core groups and the secret storage.
// Throws std::runtime_error when a plugin name is registered twice.
void register_plugins(bridge::Router& router, const plugins::PluginEnv& env);

}  // namespace quenlow::app
