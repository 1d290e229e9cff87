#pragma once

#include "bridge/plugin.h"
#include "plugins/plugin_env.h"

namespace quenlow::plugins {

// Opens links and the verified installer with the desktop's default handler.
// The page reaches it as the plugin "shell" (`plugin:shell|open`).
bridge::Plugin make_opener_plugin(const PluginEnv& env);

}  // namespace quenlow::plugins
