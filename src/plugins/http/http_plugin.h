#pragma once

#include "bridge/plugin.h"
#include "plugins/plugin_env.h"

namespace quenlow::plugins {

bridge::Plugin make_http_plugin(const PluginEnv& env);

}  // namespace quenlow::plugins
