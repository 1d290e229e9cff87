#pragma once

#include <vector>

#include "bridge/plugin.h"
#include "plugins/plugin_env.h"

namespace quenlow::plugins {

// The shell's own command groups (app, path, window, ...), registered after
// the seven plugins.
std::vector<bridge::Plugin> make_core_plugins(const PluginEnv& env);

}  // namespace quenlow::plugins
