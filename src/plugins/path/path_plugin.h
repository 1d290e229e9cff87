#pragma once

#include "bridge/plugin.h"
#include "plugins/plugin_env.h"

namespace quenlow::plugins {

// The base-folder numbers the page asks `resolve_directory` for.
enum class BaseDirectory {
    document = 6,
    temp = 12,
    app_data = 14,
};

bridge::Plugin make_path_plugin(const PluginEnv& env);

}  // namespace quenlow::plugins
